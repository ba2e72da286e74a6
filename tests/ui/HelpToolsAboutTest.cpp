// The Help, Tools and About menus: what reaches the desktop's shell, what the
// status line says, and how the About box holds and gives back the window.
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "WindowFixture.h"
#include "ui/AboutBox.h"

namespace {

// Records what the program asks the shell to open and answers as told.
struct ShellRecorder {
    std::vector<std::string> opened;
    explicit ShellRecorder(bool answer)
    {
        installShellOpen([this, answer](const std::string& t) { return opened.push_back(t), answer; });
    }
    ~ShellRecorder() { installShellOpen([](const std::string&) { return false; }); }
};

std::string status(TFormR& w) { return w.FormRd->ComLab->text().toStdString(); }

} // namespace

TEST_F(WindowTest, HelpOpensTheDocumentOfTheCheckedLanguage)
{
    // picks: entries triggered in turn, "" unchecks both languages.
    struct Case { std::vector<const char*> picks; bool opens; const char* document; const char* status; };
    const Case cases[] = {
        {{"English"}, true, "6203Help_a.pdf", ""},
        {{"English", "Hungarian"}, true, "6203Help_m.pdf", ""},
        {{"English", "English"}, true, "6203Help_a.pdf", ""},
        {{""}, true, "6203Help_m.pdf", ""},
        {{"English"}, false, "6203Help_a.pdf", "Cannot open: 6203Help_ .pdf !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document + std::string(c.opens ? "" : " missing"));
        ShellRecorder shell(c.opens);
        for (const char* pick : c.picks)
            if (*pick)
                w->menuEntry(pick)->trigger();
            else
                w->menuEntry("English")->setChecked(false), w->menuEntry("Hungarian")->setChecked(false);
        w->FormRd->setStatus("before");
        w->menuEntry("RQ-6203")->trigger();
        EXPECT_EQ(shell.opened, std::vector<std::string>{w->BaseFolder + "/Help/" + c.document});
        EXPECT_EQ(status(*w), c.status);
        EXPECT_FALSE(w->menuEntry("English")->isChecked() && w->menuEntry("Hungarian")->isChecked());
    }
    ShellRecorder web(true);
    w->menuEntry("Norvatelix Ltd.")->trigger();
    EXPECT_TRUE(web.opened.size() == 1 && web.opened[0].rfind("https://", 0) == 0) << "the maker's web page";
    EXPECT_EQ(status(*w), "Cannot open: 6203Help_ .pdf !") << "no status message";
}

TEST_F(WindowTest, ToolsStartTheProgramFoundOnThePathOrSayItIsMissing)
{
    // installed: the program file on the PATH, "" none.
    struct Case { const char* entry; const char* installed; bool starts; const char* status; };
    const Case cases[] = {
        {"VLC Media Player", "vlc", true, "VLC Media Player software is running."},
        {"VLC Media Player", "", true, "VLC Media Player (vlc) software not found !"},
        {"Wireshark - Ethernet Analyzer", "wireshark", true, "Wireshark software is running."},
        {"Wireshark - Ethernet Analyzer", "wireshark", false, "Wireshark (wireshark) software not found !"},
        {"TS Reader Lite", "TSReaderLite", true, "TS Reader Lite software is running."},
        {"TS Reader Lite", "", true, "TS Reader Lite (tsreaderlite or TSReaderLite) software not found !"},
        {"RQ-6418B Transport Stream Analyzer", "rq6418b", true, "RQ-6418B Transport Stream Analyzer software is running."},
        {"RQ-6418B Transport Stream Analyzer", "", true, "RQ-6418B Transport Stream Analyzer software not found !"},
    };
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.installed);
        testutil::TempDir bin;
        std::vector<std::string> expected;
        if (*c.installed) {
            expected.push_back(bin.file(c.installed));
            testutil::writeFile(expected[0], "#!/bin/sh\n");
            std::filesystem::permissions(expected[0], std::filesystem::perms::owner_all);
        }
        qputenv("PATH", QByteArray::fromStdString(bin.path().string()));
        ShellRecorder shell(c.starts);
        w->menuEntry(c.entry)->trigger();
        EXPECT_EQ(status(*w), c.status);
        EXPECT_EQ(shell.opened, expected);
    }
    qputenv("PATH", path);
}

TEST_F(WindowTest, AboutBoxHoldsTheWindowUntilItClosesAnyWay)
{
    const std::function<void(TAboutBox*)> closers[] = {
        [](TAboutBox* a) { QTest::mouseClick(a->OKButton, Qt::LeftButton); },
        [](TAboutBox* a) { a->close(); }, // the frame's close button
        [](TAboutBox* a) { QTest::keyClick(a, Qt::Key_Escape); },
    };
    for (size_t i = 0; i < std::size(closers); ++i) {
        SCOPED_TRACE(i);
        w->menuEntry("RQ-6203 Real-Time TS Analyzer")->trigger();
        EXPECT_TRUE(w->AboutBox->isVisible() && w->AboutBox->isEnabled());
        EXPECT_FALSE(w->isEnabled());
        EXPECT_EQ(w->AboutBox->frameGeometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
        closers[i](w->AboutBox);
        EXPECT_FALSE(w->AboutBox->isVisible());
        EXPECT_TRUE(w->isEnabled());
    }
}

TEST_F(WindowTest, DoubleClickOnTheVersionEntersDevelopingModeOnce)
{
    w->show();
    const int width = w->width();
    choose("Configuration");
    const int startTab = w->PageControl1->indexOf(w->sheet(7));
    ASSERT_FALSE(w->PageControl1->isTabVisible(startTab) || w->DevelopingMode);
    for (int click = 1; click <= 2; ++click) {
        QTest::mouseDClick(w->AboutBox->Version, Qt::LeftButton);
        EXPECT_TRUE(w->DevelopingMode && w->PageControl1->isTabVisible(startTab)) << click;
        EXPECT_EQ(w->AboutBox->Version->text(), "Version Number :    V 1.01 - Developing Mode");
        choose("Measuring Platform"); // the start page with its developer panel
        QCoreApplication::processEvents();
        EXPECT_EQ(w->width(), width) << click;
    }
}
