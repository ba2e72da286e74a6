// The simulator and the program as two processes, the program on a real X
// server: it queries the device, shows every page of its tree with a picture
// of the window for each, and ends by itself; the simulator ends on SIGTERM.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

#include "TestUtil.h"
#include "platform/IniFile.h"

namespace {

constexpr int kStartLimitMs = 30000;
constexpr int kProgramLimitMs = 120000;
constexpr int kPages = 23; // nodes of the navigation tree

int distinctColours(const QImage& img)
{
    std::set<QRgb> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            colours.insert(img.pixel(x, y));
    return static_cast<int>(colours.size());
}

bool simulatorListening(QProcess& simulator)
{
    simulator.setReadChannel(QProcess::StandardError);
    QByteArray said;
    while (!said.contains("answering on") && simulator.waitForReadyRead(kStartLimitMs))
        said += simulator.readAllStandardError();
    return said.contains("answering on");
}

// xvfb-run, its X server and the program in a group of their own, so one
// signal ends them all when the program outlives its limit.
bool runUnderXvfb(QProcess& p, const QString& xvfbRun, const QStringList& command)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start(xvfbRun, QStringList{"-a", "-s", "-screen 0 1920x1200x24"} + command);
    if (p.waitForFinished(kProgramLimitMs))
        return true;
    if (p.processId() > 0)
        ::kill(-static_cast<pid_t>(p.processId()), SIGTERM);
    p.waitForFinished(10000);
    return false;
}

} // namespace

TEST(SeparateProcesses, ProgramQueriesTheSimulatorShowsEveryPageAndBothEnd)
{
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is missing: install the package xvfb";
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString program = temp.filePath("program"), shots = temp.filePath("program/shots");
    std::filesystem::copy(RQ_SOURCE_DIR "/data", program.toStdString(), std::filesystem::copy_options::recursive);
    const uint16_t port = testutil::freeUdpPort();
    ASSERT_TRUE(IniFile(program.toStdString() + "/Settings/RQ6203a.ini").writeInteger("IP Address", "portCom", port));

    QProcess simulator;
    simulator.start(RQ_SIMULATOR, {"--address", "127.0.0.2", "--port", QString::number(port)});
    ASSERT_TRUE(simulatorListening(simulator));

    QProcess tour;
    tour.setWorkingDirectory(program);
    const bool ended = runUnderXvfb(tour, xvfbRun, {RQ_PROGRAM, "--tour", shots});
    const std::string said = tour.readAll().toStdString();
    ASSERT_TRUE(ended) << said;
    EXPECT_EQ(tour.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(tour.exitCode(), 0) << said;

    const QStringList lines = QString::fromStdString(testutil::readFile(shots.toStdString() + "/tour.txt"))
                                  .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + kPages) << said;
    EXPECT_EQ(lines[0], "QueryButton\tCommunication: OK\tQuery Command to  127.0.0.2");
    std::set<QString> captions;
    for (const QString& line : lines.mid(1))
        captions.insert(line.section('\t', 0, 0));
    EXPECT_EQ(captions.size(), size_t{kPages});
    EXPECT_TRUE(lines[4].startsWith("Device Communication\tTabSheet1\t"));
    EXPECT_TRUE(lines[6].startsWith("Device Settings\tTabSheet8\t"));
    EXPECT_TRUE(lines[kPages].startsWith("One Touch Configuration\tTabSheet20\t"));

    const QStringList pictures = QDir(shots).entryList({"*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pictures.size(), kPages);
    for (int i = 0; i < kPages; ++i) {
        SCOPED_TRACE(pictures[i].toStdString());
        EXPECT_TRUE(pictures[i].startsWith(QString("%1_").arg(i, 2, 10, QChar('0'))));
        const QImage shot(QDir(shots).filePath(pictures[i]));
        ASSERT_FALSE(shot.isNull());
        // The window: its client area with the menu bar above it.
        EXPECT_EQ(shot.width(), 1000);
        EXPECT_GT(shot.height(), 610);
        EXPECT_LT(shot.height(), 700);
        EXPECT_GT(distinctColours(shot), 20);
    }

    simulator.terminate();
    ASSERT_TRUE(simulator.waitForFinished(10000));
    EXPECT_EQ(simulator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(simulator.exitCode(), 0);
}
