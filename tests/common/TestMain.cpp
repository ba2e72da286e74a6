#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "TestUtil.h"

int main(int argc, char** argv)
{
    // gtest_discover_tests runs this program at build time, where no display exists.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The current folder is the program folder of every window a test builds.
    testutil::writeTestSettings(std::filesystem::current_path());
    // No test reaches past the loopback, whatever the program is told.
    testutil::installLoopbackGuard();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
