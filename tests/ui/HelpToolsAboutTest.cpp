// The Help, Tools and About menus: what reaches the desktop's shell, what the
// status line says, and how the About box holds and gives back the window.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "WindowFixture.h"
#include "ui/AboutBox.h"

namespace {

// Records what the program asks the shell to open and answers as told.
struct ShellRecorder {
    std::vector<std::string> opened;
    bool answer = true;
    ShellRecorder()
    {
        installShellOpen([this](const std::string& t) {
            opened.push_back(t);
            return answer;
        });
    }
    ~ShellRecorder() { installShellOpen([](const std::string&) { return false; }); }
};

void writeProgram(const std::filesystem::path& path)
{
    testutil::writeFile(path.string(), "#!/bin/sh\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

} // namespace

TEST_F(WindowTest, HelpOpensTheDocumentOfTheCheckedLanguage)
{
    struct Case {
        const char* name;
        std::vector<const char*> picks; // menu entries triggered in turn; "none" unchecks both
        bool opens;
        const char* document;
        const char* status;
    };
    const Case cases[] = {
        {"English", {"English"}, true, "6203Help_a.pdf", ""},
        {"Hungarian after English", {"English", "Hungarian"}, true, "6203Help_m.pdf", ""},
        {"English picked twice stays English", {"English", "English"}, true, "6203Help_a.pdf", ""},
        {"neither checked", {"none"}, true, "6203Help_m.pdf", ""},
        {"document missing", {"English"}, false, "6203Help_a.pdf", "Cannot open: 6203Help_ .pdf !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellRecorder shell;
        shell.answer = c.opens;
        for (const char* pick : c.picks)
            if (std::string(pick) == "none") {
                w->menuEntry("English")->setChecked(false);
                w->menuEntry("Hungarian")->setChecked(false);
            } else {
                w->menuEntry(pick)->trigger();
            }
        w->FormRd->setStatus("before");
        w->menuEntry("RQ-6203")->trigger();
        ASSERT_EQ(shell.opened.size(), 1u);
        EXPECT_EQ(shell.opened[0], w->BaseFolder + "/Help/" + c.document);
        EXPECT_EQ(w->FormRd->ComLab->text().toStdString(), c.status);
        EXPECT_FALSE(w->menuEntry("English")->isChecked() && w->menuEntry("Hungarian")->isChecked());
    }
    ShellRecorder shell;
    w->menuEntry("Norvatelix Ltd.")->trigger();
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0].rfind("https://", 0), 0u) << "the maker's web page";
    EXPECT_EQ(w->FormRd->ComLab->text().toStdString(), "Cannot open: 6203Help_ .pdf !") << "no status message";
}

TEST_F(WindowTest, ToolsStartTheProgramFoundOnThePathOrSayItIsMissing)
{
    struct Case {
        const char* entry;
        const char* installed; // program file on the PATH, nullptr: none
        bool starts;
        const char* status;
    };
    const Case cases[] = {
        {"VLC Media Player", "vlc", true, "VLC Media Player software is running."},
        {"VLC Media Player", nullptr, true, "VLC Media Player (vlc.exe) software not found !"},
        {"Wireshark - Ethernet Analyzer", "wireshark", true, "Wireshark software is running."},
        {"Wireshark - Ethernet Analyzer", "wireshark", false, "Wireshark (Wireshark.exe) software not found !"},
        {"TS Reader Lite", "TSReaderLite", true, "TS Reader Lite software is running."},
        {"TS Reader Lite", nullptr, true, "TS Reader Lite (TSReaderLite.exe) software not found !"},
        {"RQ-6418B Transport Stream Analyzer", "rq6418b", true,
         "RQ-6418B Transport Stream Analyzer software is running."},
        {"RQ-6418B Transport Stream Analyzer", nullptr, true,
         "RQ-6418B Transport Stream Analyzer software not found !"},
    };
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.installed ? " installed" : " missing"));
        testutil::TempDir bin;
        if (c.installed)
            writeProgram(bin.path() / c.installed);
        qputenv("PATH", QByteArray::fromStdString(bin.path().string()));
        ShellRecorder shell;
        shell.answer = c.starts;
        w->menuEntry(c.entry)->trigger();
        EXPECT_EQ(w->FormRd->ComLab->text().toStdString(), c.status);
        if (c.installed)
            EXPECT_EQ(shell.opened, std::vector<std::string>{(bin.path() / c.installed).string()});
        else
            EXPECT_TRUE(shell.opened.empty());
    }
    qputenv("PATH", path);
}

TEST_F(WindowTest, AboutBoxHoldsTheWindowUntilItClosesAnyWay)
{
    struct Case {
        const char* name;
        std::function<void(TAboutBox*)> close;
    };
    const Case cases[] = {
        {"OK", [](TAboutBox* a) { QTest::mouseClick(a->OKButton, Qt::LeftButton); }},
        {"frame button", [](TAboutBox* a) { a->close(); }},
        {"Escape", [](TAboutBox* a) { QTest::keyClick(a, Qt::Key_Escape); }},
    };
    TAboutBox* about = w->AboutBox;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->menuEntry("RQ-6203 Real-Time TS Analyzer")->trigger();
        EXPECT_TRUE(about->isVisible());
        EXPECT_FALSE(w->isEnabled());
        EXPECT_TRUE(about->isEnabled()) << "the box itself answers the operator";
        c.close(about);
        EXPECT_FALSE(about->isVisible());
        EXPECT_TRUE(w->isEnabled());
    }
}

TEST_F(WindowTest, DoubleClickOnTheVersionEntersDevelopingModeOnce)
{
    choose("Configuration");
    const int startTab = w->PageControl1->indexOf(w->sheet(7));
    ASSERT_FALSE(w->PageControl1->isTabVisible(startTab));
    EXPECT_FALSE(w->DevelopingMode);
    EXPECT_EQ(w->AboutBox->Version->text(), "Version Number :    V 1.0 Beta  (under development)");
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        QTest::mouseDClick(w->AboutBox->Version, Qt::LeftButton);
        EXPECT_TRUE(w->DevelopingMode);
        EXPECT_EQ(w->AboutBox->Version->text(), "Version Number :    V 1.01 - Developing Mode");
        EXPECT_TRUE(w->PageControl1->isTabVisible(startTab));
    }
}
