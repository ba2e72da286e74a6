// The settings file as the operator meets it: what a load shows in the
// window, what a save writes, and the exits.

#include <QtWidgets>
#include <filesystem>
#include <utility>

#include "WindowFixture.h"
#include "analysis/PsiConfigFile.h"
#include "analysis/PsiDatabaseFile.h"
#include "analysis/SampleCapturePage.h"
#include "analysis/TablePacketPage.h"
#include "device/ConfigPage.h"
#include "device/DeviceSettingsPage.h"
#include "device/Routines.h"
#include "measure/ArrivalTimePage.h"
#include "measure/PcrPage.h"
#include "platform/FileBytes.h"
#include "platform/TextFile.h"
#include "ui/QuickHelpPage.h"

namespace {

// Drives the main window's settings load and save end to end, with the program folder and settings
// file placed in a temporary directory. Each test writes settings text, loads it through the
// window, and then checks the controls, the device state or the files a save writes. Loading
// returns a line naming each correction. Saves are tried against read-only files and a limited
// disk to check that nothing is half-written and that the window stays open. Ending the program is
// replaced by a counter so that exits can be counted.
class SettingsWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Everything the window reads or writes under the program folder then lands in the
        // temporary directory.
        kx().ProgramDir = dir.path().string();
        kx().SettingsFile = dir.file("RQ6203a.ini");
        // Ending the program only bumps this counter, so a test can check whether an exit was
        // asked for and keep running.
        w->terminate = [this] { ++terminated; };
    }
    std::string load(const std::string& text)
    {
        testutil::writeFile(kx().SettingsFile, text);
        // The returned line lists the corrections the load made, or is empty when every value was
        // used as written.
        return w->LoadSettingsFromIni(kx().SettingsFile).line;
    }
    testutil::TempDir dir;
    int terminated = 0;
};

} // namespace

TEST_F(SettingsWindow, LoadShowsEachValueInItsControl)
{
    const std::string failed =
        load("[Project]\r\nDate=2026-12-01 08:00:00\r\n[IP Address]\r\nUse RE-Rez=0\r\nUp-Down IP-4=5\r\n"
             "User Defined IP= 192.168.300.077 \r\nportCom=70000\r\n[IP Address List]\r\nNumber of Items=2\r\n"
             "IP Address 1=1.1.1.1\r\n[Network Setup]\r\nARP Repetition Time=0\r\n[TS Analyzer]\r\n"
             "Selected Channel=3\r\nSelected Inputs1=-1\r\nExtended PSI Mode=0\r\n[Settings]\r\nAuto Query=0\r\n"
             "[Arrival Time]\r\nSampling Time=30\r\nSpan=9\r\n[ES Analyzer]\r\nSelected Ring Buffer=3\r\n"
             "[PCR Analyzer]\r\nMode=$304\r\nPCR Scale=5\r\n");
    // 4464 is 70000 minus 65536, and 300 in the third IP byte is held at 255.
    EXPECT_EQ(failed, "portCom 70000 taken as 4464; User Defined IP 192.168.300.077 taken as 192.168.255.77");
    ConfigPage* c = w->TabSheet1;
    EXPECT_EQ(kx().IPaddress, "192.168.255.77");
    EXPECT_EQ(c->IPUpDown1->value(), 77);
    ASSERT_EQ(c->IPcombo->count(), 2);
    EXPECT_EQ(c->PortComLabel->text(), "Communication Port:\t4 464");
    EXPECT_EQ(w->TabSheet8->Label58->text(), "ARP Report: Switched Off");
    EXPECT_EQ(kx().Channel, 3);
    // "Selected Inputs1=-1" sets every bit of the low 32-bit word of the mask.
    EXPECT_EQ(kx().ChannelMask, 0xFFFFFFFFu);
    EXPECT_FALSE(w->TabSheet13->ExPSI1_CheckBox8->isChecked());
    EXPECT_FALSE(w->CheckBox9->isChecked());
    EXPECT_EQ(w->TabSheet2->Label67->text(), "Sampling Time: 30 s");
    EXPECT_EQ(w->TabSheet2->ComboBox1->currentIndex(), 5);
    EXPECT_EQ(w->TabSheet9->RGroup9ItemIndex(), 2);
    EXPECT_TRUE(w->TabSheet5->RadioButton8->isChecked());
    EXPECT_TRUE(w->TabSheet5->PCR5msRB8->isChecked()); // "PCR Scale" comes after "Mode"
    EXPECT_EQ(w->TabSheet5->ComboBox2Tag, 101);
    EXPECT_EQ(w->FormRd->ComLab->text(), "Date of last saving:  2026-12-01  08:00:00");
    EXPECT_EQ(w->TabSheet19->Memo12->toPlainText().split(QChar(0x0A)).size(), 31);

    // What cannot be used keeps its default, and the load goes on past it.
    std::filesystem::create_directories(dir.path() / "Settings/PSIconfd/PSIconf.dat");
    const std::string unusable = load("[Arrival Time]\r\nSpan=x\r\nPacket Cutting=3\r\n");
    EXPECT_NE(unusable.find("Cannot open  " + PsiConfDatFile(dir.path().string())), std::string::npos);
    EXPECT_NE(unusable.find("no number in  " + kx().SettingsFile + ":  Span"), std::string::npos) << unusable;
    // "Span=x" is refused, so the span keeps index 5 from the previous load, while the later
    // "Packet Cutting" is still taken.
    EXPECT_EQ(w->TabSheet2->ComboBox1->currentIndex(), 5);
    EXPECT_EQ(w->TabSheet2->ComboBox3->currentIndex(), 3);
    EXPECT_EQ(kx().SettingsLoadError, 1);

    // The fixed network of the device takes the host number of the file.
    load("[IP Address]\r\nUp-Down IP-4=5\r\n");
    // Only the host byte comes from the file; the first three bytes are the device's fixed network
    // 10.123.13.
    EXPECT_EQ(kx().IPaddress, "10.123.13.5");
}

TEST_F(SettingsWindow, SaveWritesTheSettingsTheAlarmCodesAndTheCaptureWords)
{
    load("[IP Address]\r\nUse RE-Rez=0\r\nUser Defined IP=192.168.1.77\r\nportCom=5000\r\n");
    // Index 63 is saved under "[Channel 64]", and 0x80000001 is written as the signed 32-bit value
    // -2147483647.
    kx().AlarmCodes[63] = 0x80000001;
    kx().PsiConfTable[63][127] = 0xA1B2C3D4;
    w->TabSheet5->PCR50000RB8->setChecked(true);
    w->SaveSettings1Click();

    const std::string text = testutil::readFile(dir.file("RQ6203a.ini"));
    EXPECT_NE(text.find("User Defined IP= 192.168.1.77\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PCR Scale=3\r\n"), std::string::npos);
    const std::string limits = testutil::readFile(dir.file("TR290/Limit290.ini"));
    EXPECT_NE(limits.find("[Channel 64]\r\nAlarm Code=-2147483647\r\n"), std::string::npos) << limits;
    const std::string words = testutil::readFile(PsiConfDatFile(dir.path().string()));
    // 64 inputs times 128 words of 4 bytes gives 32768 bytes; the last byte of the last word is
    // 0xA1, its high byte, so the words are stored little-endian.
    ASSERT_EQ(words.size(), 32768u);
    EXPECT_EQ(static_cast<uint8_t>(words[32767]), 0xA1);

    // A file that cannot be written is named, and the program does not end.
    kx().SettingsFile = dir.path().string();
    w->SaveSettingsandExit1Click();
    EXPECT_EQ(w->FormRd->ComLab->text().toStdString(), "Cannot write   " + dir.path().string());
    dialogs->answers = {Dialogs::Answer::Yes};
    // With the write failing, answering "Yes" on close still keeps the window open.
    EXPECT_FALSE(w->FormCloseQuery());
    EXPECT_EQ(terminated, 0);
    kx().SettingsFile = dir.file("RQ6203a.ini");
    w->SaveSettingsandExit1Click();
    EXPECT_EQ(terminated, 1);
}

// Each key is written back from the control its load filled: a save repeats
// what the operator saw, the two rows setting each switch opposite ways.
TEST_F(SettingsWindow, SaveWritesBackWhatALoadShowed)
{
    // Keys missing from a loaded text are saved with the values the controls held, and
    // out-of-range values are saved as they were shown: Help=2 as 1, and Packet Cutting=9 as 4.
    struct Case { const char* name; const char* loaded; std::vector<const char*> saved; } cases[] = {
        {"all on but the extended mode",
         "[Project]\r\nHelp=2\r\n[Network Setup]\r\nIGMP Repetition Time=0\r\n[TS Analyzer]\r\nExtended PSI Mode=0\r\n"
         "[Settings]\r\nForced Measurements=1\r\n[Arrival Time]\r\nSpan=1\r\nPacket Cutting=4\r\n[PCR Analyzer]\r\nFull Sample=1\r\n",
         {"Help=1", "IGMP Repetition Time=0", "Use RE-Rez=1", "Extended PSI Mode=0", "Auto Query=1",
          "Forced Measurements=1", "Separated Cycle=1", "Beep=1", "Span=1", "Packet Cutting=4", "Full Sample=1"}},
        {"all off but the extended mode",
         "[Project]\r\nHelp=0\r\n[IP Address]\r\nUse RE-Rez=0\r\n[Settings]\r\nAuto Query=0\r\nSeparated Cycle=0\r\n"
         "Beep=0\r\n[Arrival Time]\r\nSpan=3\r\nPacket Cutting=9\r\n",
         {"Help=0", "Use RE-Rez=0", "Extended PSI Mode=1", "Auto Query=0", "Forced Measurements=0",
          "Separated Cycle=0", "Beep=0", "Span=3", "Packet Cutting=4", "Full Sample=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.loaded);
        // The file is removed so the save cannot leave loaded lines standing; each expected line
        // must come from the save.
        std::filesystem::remove(kx().SettingsFile);
        w->SaveSettings1Click();
        const std::string text = testutil::readFile(kx().SettingsFile);
        for (const char* line : c.saved)
            EXPECT_NE(text.find("\n" + std::string(line) + "\r\n"), std::string::npos) << line;
    }
}

// A file that does not read as settings replaces nothing shown (at start the
// defaults) until a save writes the settings shown in its place, whole; on a
// full disk the file stays as it was and the window open. A UTF-8 mark hides
// no section and goes with the next save.
TEST_F(SettingsWindow, AFileThatIsNoSettingsFileKeepsWhatIsShownUntilASave)
{
    const std::string file = kx().SettingsFile;
    // The destructor lifts the disk limit even when an assertion leaves the loop early.
    struct DiskLimit { ~DiskLimit() { limitDiskSpaceForTests(-1); } } lifted;
    // A UTF-16 text, a text with a NUL byte and a key outside any section must all be refused as
    // settings files.
    for (const std::string& bytes : {std::string("\xFF\xFE[\0P\0]\0", 8), std::string("[P]\n\0", 5), std::string("Help=1")}) {
        load("[IP Address]\r\nUse RE-Rez=0\r\nUser Defined IP=1.2.3.4\r\n");
        EXPECT_EQ(load(bytes), "Settings kept:  " + file + " is not a settings file");
        EXPECT_EQ(kx().IPaddress + std::to_string(kx().SettingsLoadError), "1.2.3.41");
        // A disk limit of zero makes every write fail, so closing must keep the window open and
        // leave the refused file byte for byte.
        limitDiskSpaceForTests(0);
        dialogs->answers = {Dialogs::Answer::Yes};
        EXPECT_FALSE(w->FormCloseQuery());
        EXPECT_TRUE(testutil::readFile(file) == bytes);
        limitDiskSpaceForTests(-1);
        w->SaveSettingsandExit1Click();
        // The exchange checks for one exit and resets the counter for the next case.
        EXPECT_EQ(std::exchange(terminated, 0), 1);
        EXPECT_EQ(w->LoadSettingsFromIni(file).line + kx().IPaddress, "1.2.3.4") << "what was saved loads back";
    }
    testutil::writeFile(file, "Help=1");
    TFormR fresh;
    // A window that has never loaded anything reports its defaults as kept, not earlier settings.
    EXPECT_EQ(fresh.LoadSettingsFromIni(file).line, "Defaults kept:  " + file + " is not a settings file");
    EXPECT_EQ(fresh.FormRd->KXnet.IPaddress, "10.123.13.101");
    load("\xEF\xBB\xBF[Project]\r\nHelp=0\r\n");
    w->SaveSettings1Click();
    // rfind returns 0 only if "[Project]" appears once and at the very start, so the UTF-8 mark is
    // gone and the section is still read.
    EXPECT_EQ(testutil::readFile(file).rfind("[Project]"), 0u);
}

// A load or a compile names its first corrections in the status line and
// every one in the line's tool tip.
TEST_F(SettingsWindow, ToolTipNamesEveryCorrection)
{
    std::filesystem::create_directories(dir.path() / "IPconPGM");
    const std::string list = dir.file("IPconPGM/Connect.ini");
    // Each key here holds a value that must be corrected, so loading the list reports several
    // corrections.
    testutil::writeFile(list, "[IP Connection List]\r\nPort Number-1=70000\r\nPort Number-2=-1\r\n"
                              "Port Number-3=99999999999\r\nStream Type-4=9\r\n");
    testutil::writeFile(kx().SettingsFile, "[IP Address]\r\nUse RE-Rez=0\r\nUser Defined IP=127.0.0.5\r\n"
                                           "Analyzer IP=abc\r\nportCom=70000\r\n");
    const auto compile = [this] {
        ConfigPage* c = w->TabSheet1;
        QStringList rows = c->Memo1->toPlainText().split('\n');
        // Rows 10 to 12 hold inputs 5 to 7; each gets an address or port that has to be corrected.
        rows[10] = " 5  300.1.2.3  5000 M>";
        rows[11] = " 6  10.1.2.3  -7 U>";
        rows[12] = " 7  1a0.1.2.3  5000 U>";
        c->Memo1->setPlainText(rows.join('\n'));
        c->IPconReadOnlyCheckBox2->setChecked(false);
        w->CompileIPconnectionListButtonClick();
    };
    // The line names the first correction; the last one is in the tool tip only.
    struct Case { const char* name; std::function<void()> act; const char* last; } cases[] = {
        {"Load Settings", [this] { w->LoadSettings1Click(); }, "Input 4: Type 9 taken as Disabled"},
        {"list from a file", [&] { dialogs->files = {list}; w->LoadIPConnectionListfrom1Click(); },
         "Input 4: Type 9 taken as Disabled"},
        {"compile", compile, "Input 7: IP Address 1a0.1.2.3 taken as 10.1.2.3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        const QLabel* line = w->FormRd->ComLab;
        // Only the first correction fits on the line; the rest are counted as "more correction".
        EXPECT_TRUE(line->text().contains("more correction")) << line->text().toStdString();
        EXPECT_TRUE(line->toolTip().contains(c.last)) << line->toolTip().toStdString();
    }
    w->FormRd->poll.ReadTimer->stop();
}

// Whole-file saves name a read-only file and leave it as it was.
TEST_F(SettingsWindow, SavesLeaveAReadOnlyFileAsItWas)
{
    // A zero-filled stream of the database file's size gives the database writers something to
    // write.
    const MemStream db(kPsiDatabaseFileSize);
    const auto said = [this] { return w->FormRd->ComLab->text().toStdString(); };
    // The same settings save is checked twice, once with the PSI configuration file read-only and
    // once with the settings file read-only.
    const auto settings = [&](auto&) { return w->SaveSettings1Click(), said(); };
    const std::pair<std::string, std::function<std::string(const std::string&)>> cases[] = {
        {PsiConfDatFile(dir.path().string()), settings}, {kx().SettingsFile, settings},
        {dir.file("psi.ini"), [&](auto&) { return w->SavePSIConfigurationasini1Click(), said(); }},
        {dir.file("db.dat"), [&](auto& f) {
             // A writer that reports success makes this "", which fails the check, so all four
             // must refuse the read-only file.
             return writeTextLines(f, {}) || ClearFile(f) || db.saveToFile(f) || SavePsiDatabaseFile(f, db) ? "" : cannotWriteText(f);
         }},
        // Closing with "Yes": the settings are written, the list is not, and the window stays open.
        {(w->BaseFolder = dir.path().string()) + "/IPconPGM/Connect.ini", [&](auto& f) {
             dialogs->answers = {Dialogs::Answer::Yes};
             // The close's status text is turned into cannotWriteText form so that every case is
             // compared the same way.
             return w->FormCloseQuery() ? "closed" : said() == "Cannot write  " + f + "  file !" ? cannotWriteText(f) : said();
         }}};
    for (const char* sub : {"Settings/PSIconfd", "IPconPGM"})
        std::filesystem::create_directories(dir.path() / sub);
    for (const auto& [file, save] : cases) {
        SCOPED_TRACE(file);
        testutil::writeFile(file, "; old\r\n");
        // 0444 makes the file read-only; 0644 afterwards lets later cases and the directory's
        // removal write to it again.
        std::filesystem::permissions(file, std::filesystem::perms(0444));
        dialogs->files = {file};
        EXPECT_EQ(save(file), cannotWriteText(file));
        EXPECT_EQ(testutil::readFile(file), "; old\r\n");
        std::filesystem::permissions(file, std::filesystem::perms(0644));
    }
    // Closing with "Yes" on a disk that takes the settings but not the list.
    const std::string list = cases[4].first;
    dialogs->answers = {Dialogs::Answer::Yes};
    // With write access back, "Yes" writes everything and the close goes ahead.
    ASSERT_TRUE(w->FormCloseQuery());
    testutil::writeFile(list, "; old\r\n");
    struct DiskLimit { ~DiskLimit() { limitDiskSpaceForTests(-1); } } lifted;
    int64_t settingsBytes = 0;
    for (const std::string& f : {kx().SettingsFile, kx().ProgramDir + "/TR290/Limit290.ini", cases[0].first})
        settingsBytes += static_cast<int64_t>(std::filesystem::file_size(f));
    // The limit is the current size of the three settings files, so they can be rewritten but the
    // connection list cannot.
    limitDiskSpaceForTests(settingsBytes);
    dialogs->answers = {Dialogs::Answer::Yes};
    EXPECT_FALSE(w->FormCloseQuery());
    EXPECT_EQ(said(), "Cannot write  " + list + "  file !");
    // The list that failed to fit keeps its old contents, and the window stays open.
    EXPECT_EQ(testutil::readFile(list), "; old\r\n");
}
