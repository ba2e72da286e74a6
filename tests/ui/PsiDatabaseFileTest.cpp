// PSI analyzer data base files (.dat) through the menu: the capture loaded
// from a file selects its input, builds the data base and shows it; wrong
// files and failed writes are reported, nothing half-done is kept.

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <fstream>

#include "WindowFixture.h"
#include "analysis/ChannelDb.h"
#include "analysis/PsiBuilders.h"
#include "analysis/PsiConfigPage.h"
#include "analysis/TablePacketPage.h"
#include "analysis/TableSectionPage.h"
#include "analysis/PsiDatabaseFile.h"
#include "device/Frames.h"
#include "widgets/Palette.h"

using namespace build;

namespace {

const char* const kLoad = "Load PSI Analyzer Data Base from ... (*.dat)";
const char* const kSave = "Save PSI Analyzer Data Base as ... (*.dat)";

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class PsiDatabaseFileTest : public WindowTest {
protected:
    QString status() const { return w->FormRd->ComLab->text(); }
    void SetUp() override
    {
        WindowTest::SetUp();
        // The data base entries of the file menu belong to the PSI analyzer pages.
        w->selectPage(0x10006);
    }
    QColor lamp(QLabel* l) const { return l->palette().color(QPalette::Window); }
    void trigger(const char* caption)
    {
        QAction* a = w->menuEntry(caption);
        ASSERT_TRUE(a) << caption;
        a->trigger();
    }
    // Writes a 1 MB capture of input 3 as a file and loads it through the menu.
    Bytes loadCapture(const char* name)
    {
        Bytes image = fullCapture(2).image();
        image.resize(static_cast<size_t>(kPsiDatabaseFileSize), 0);
        const std::string file = dir.file(name);
        writeFile(file, image);
        dialogs->files = {file};
        trigger(kLoad);
        return image;
    }
    testutil::TempDir dir;
};

} // namespace

TEST_F(PsiDatabaseFileTest, LoadedCaptureSelectsItsInputAndShowsTheTableOnThePage)
{
    // A capture of input 8: byte 0 of the first record is 0x47 (0x47 AND 63 = 7).
    Capture capture = fullCapture(4);
    Bytes image = capture.image();
    image.resize(static_cast<size_t>(kPsiDatabaseFileSize), 0);
    image[0] = 0x47;
    const std::string file = dir.file("input8.dat");
    writeFile(file, image);

    w->selectPage(0x30006);
    QTest::mouseClick(w->TabSheet14->ViewPATButton8, Qt::LeftButton);
    dialogs->files = {file};
    trigger(kLoad);

    ASSERT_EQ(dialogs->fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs->fileDialogs[0].title, "Load PSI Analyzer Data Base as ... (SDRAM data)");
    EXPECT_EQ(dialogs->fileDialogs[0].filter, "PSI Analyzer Data Base (*.dat)|*.dat|All files (*.*)|*.*");
    EXPECT_EQ(dialogs->fileDialogs[0].defaultExt, "dat");
    EXPECT_EQ(dialogs->fileDialogs[0].startDir, w->BaseFolder + "/PSI_anal/");
    EXPECT_EQ(kx().Channel, 8);
    EXPECT_EQ(kx().ChannelMask, 1ULL << 7);
    EXPECT_EQ(w->TabSheet12->ConfigChButton6->text(), "Load Channel 8 Configuration");
    for (QLabel* l : {w->TabSheet12->Panel64, w->TabSheet13->Panel55, w->TabSheet14->Panel25})
        EXPECT_EQ(lamp(l), tColor(0xC02020)) << l->objectName().toStdString();
    // The PAT shown before is shown again from the loaded capture: its TS id is 0x0203.
    const QString memo = w->TabSheet14->Memo9->toPlainText();
    EXPECT_TRUE(memo.contains("0x0203")) << memo.toStdString();
    EXPECT_FALSE(memo.contains("Section not found"));
    // The data base of input 8 was built: one body whose Rep. Id is the input.
    EXPECT_EQ(CheckChannelDatabase(kx().mFR), "");
    EXPECT_EQ(kx().mFR.u32le(chdb::kFullHeaderSize + chdb::kRepIdAt), 8u);
    EXPECT_EQ(kx().mFR.u32le(0), static_cast<uint32_t>(kx().mFR.size()));

    // Shown from another page, the table memo asks for a table; the packet
    // page shown names the time base of the packets it shows.
    w->selectPage(0x20006);
    dialogs->files = {file};
    trigger(kLoad);
    EXPECT_EQ(w->TabSheet14->Memo9->toPlainText(), " New Data Base found !\n \n Select a Table !\n ");
    EXPECT_TRUE(status().startsWith("Time Base (Time = 0 ms): ")) << status().toStdString();
}

TEST_F(PsiDatabaseFileTest, FilesOfAnotherSizeAreRefusedAndNothingChanges)
{
    loadCapture("good.dat");
    ASSERT_EQ(kx().Channel, 3);
    const Bytes before = kx().mFR.bytes(0, kx().mFR.size());

    struct Case {
        const char* name;
        size_t size;
        const char* found;
    };
    for (const Case& c : {Case{"empty.dat", 0, "0 bytes"}, Case{"one_byte.dat", 1, "1 byte"},
                          Case{"short.dat", 1048575, "1 048 575 bytes"}, Case{"long.dat", 1048577, "1 048 577 bytes"},
                          Case{"two_mb.dat", 2097152, "2 097 152 bytes"}}) {
        const std::string bad = dir.file(c.name);
        Bytes bytes(c.size, 0x47);
        writeFile(bad, bytes);
        dialogs->files = {bad};
        trigger(kLoad);
        EXPECT_EQ(status().toStdString(),
                  bad + " is not a PSI Analyzer data base: " + c.found + ", 1 048 576 expected") << c.name;
        EXPECT_EQ(kx().Channel, 3) << c.name;
        EXPECT_EQ(kx().mFR.bytes(0, kx().mFR.size()), before) << c.name;
    }
    dialogs->files = {dir.file("missing.dat")};
    trigger(kLoad);
    EXPECT_EQ(status(), QString::fromStdString("Cannot open  " + dir.file("missing.dat")));

    // Cancelled: nothing is said and nothing loaded.
    trigger(kLoad);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(kx().mFR.bytes(0, kx().mFR.size()), before);
}

TEST_F(PsiDatabaseFileTest, SavingWritesTheWholeCaptureOrSaysWhyNot)
{
    // Nothing read yet: no dialog, the operator is told to read the capture first.
    trigger(kSave);
    EXPECT_TRUE(dialogs->fileDialogs.empty());
    EXPECT_TRUE(status().startsWith("No complete PSI Analyzer Data Base to save !")) << status().toStdString();

    const Bytes image = loadCapture("in.dat");

    const std::string out = dir.file("out.dat");
    const std::string nowhere = dir.file("no/such/folder/out.dat");
    dialogs->files = {out, nowhere};
    trigger(kSave);
    ASSERT_EQ(dialogs->fileDialogs.size(), 2u);
    EXPECT_EQ(dialogs->fileDialogs[1].title, "Save PSI Analyzer Data Base as ... (data from SDRAM - 1 MB)");
    EXPECT_EQ(dialogs->fileDialogs[1].startDir, w->BaseFolder + "/PSI_anal/");
    EXPECT_EQ(status(), QString::fromStdString("PSI Analyzer Data Base saved as   " + out));
    const std::string saved = testutil::readFile(out);
    ASSERT_EQ(saved.size(), 1048576u);
    EXPECT_TRUE(Bytes(saved.begin(), saved.end()) == image);

    trigger(kSave);
    EXPECT_EQ(status(), QString::fromStdString("Cannot write   " + nowhere));

    // A read that brought only part of a capture leaves the capture shown to be saved.
    kx().SdramIndex = 500;
    kx().SdramImage.seek(500 * 1024);
    dialogs->files = {out};
    trigger(kSave);
    EXPECT_EQ(status(), QString::fromStdString("PSI Analyzer Data Base saved as   " + out));
    const std::string again = testutil::readFile(out);
    EXPECT_TRUE(Bytes(again.begin(), again.end()) == image);

    // A read ended after its last page but not finished is not taken as the capture; a finished one is.
    kx().SdramStart = mm::psiData(3);
    kx().SdramImage.seek(1048576);
    kx().SdramIndex = TKXnet::kReadFailed;
    EXPECT_FALSE(TakePsiCaptureRead(kx()));
    kx().SdramIndex = 1024;
    EXPECT_TRUE(TakePsiCaptureRead(kx()));
}
