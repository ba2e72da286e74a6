// The simulator and the program as two processes, the program on a real X
// server: it queries the device, shows every page with a picture of the
// window for each and ends by itself; the simulator ends on SIGTERM.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "platform/IniFile.h"

TEST(SeparateProcesses, ProgramQueriesTheSimulatorShowsEveryPageAndBothEnd)
{
    const int pages = 23; // nodes of the navigation tree
    ASSERT_FALSE(QStandardPaths::findExecutable("xvfb-run").isEmpty()) << "xvfb-run is missing: install xvfb";
    QTemporaryDir temp;
    const QString program = temp.filePath("program"), shots = program + "/shots";
    std::filesystem::copy(RQ_SOURCE_DIR "/data", program.toStdString(), std::filesystem::copy_options::recursive);
    const QString port = QString::number(testutil::freeUdpPort());
    ASSERT_TRUE(IniFile(program.toStdString() + "/Settings/RQ6203a.ini")
                    .writeString("IP Address", "portCom", port.toStdString()));

    QProcess simulator;
    simulator.setReadChannel(QProcess::StandardError);
    simulator.start(RQ_SIMULATOR, {"--address", "127.0.0.2", "--port", port});
    ASSERT_TRUE(simulator.waitForReadyRead(30000) && simulator.readAllStandardError().contains("answering on"));

    // timeout signals its whole group: xvfb-run, the X server and the program end together.
    QProcess tour;
    tour.setWorkingDirectory(program);
    tour.setProcessChannelMode(QProcess::MergedChannels);
    tour.start("timeout", {"-k", "10", "120", "env", "-u", "QT_QPA_PLATFORM", "xvfb-run", "-a", "-s",
                           "-screen 0 1920x1200x24", RQ_PROGRAM, "--tour", shots});
    ASSERT_TRUE(tour.waitForFinished(150000));
    ASSERT_EQ(tour.exitCode(), 0) << tour.readAll().toStdString();

    const QStringList lines =
        QString::fromStdString(testutil::readFile(shots.toStdString() + "/tour.txt")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + pages);
    EXPECT_EQ(lines[0], "QueryButton\tCommunication: OK\tQuery Command to  127.0.0.2");
    EXPECT_TRUE(lines[4].startsWith("Device Communication\tTabSheet1\t"));
    EXPECT_TRUE(lines[pages].startsWith("One Touch Configuration\tTabSheet20\t"));
    const QStringList pictures = QDir(shots).entryList({"*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pictures.size(), pages);
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE(pictures[i].toStdString());
        EXPECT_TRUE(pictures[i].startsWith(QString::asprintf("%02d_", i)));
        const QImage shot(shots + "/" + pictures[i]);
        // The window: 1000 wide, its client area of 610 under the menu bar.
        EXPECT_EQ(shot.width(), 1000);
        EXPECT_TRUE(shot.height() > 610 && shot.height() < 700) << shot.height();
        EXPECT_GT(testutil::distinctColours(shot), 20);
    }

    simulator.terminate();
    ASSERT_TRUE(simulator.waitForFinished(10000));
    EXPECT_EQ(simulator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(simulator.exitCode(), 0);
}

// The README's run command keeps the program folder of the last session.
TEST(SeparateProcesses, ReadmeRunCommandKeepsTheProgramFolder)
{
    const std::string readme = testutil::readFile(RQ_SOURCE_DIR "/README.md");
    EXPECT_NE(readme.find("cmake --build build && { [ -d run ] || cp -r data run; } && (build/sim"), std::string::npos);
}
