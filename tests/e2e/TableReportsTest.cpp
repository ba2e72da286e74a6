// What the operator sees on the table section analyzer page for every table
// of the simulator's built-in stream, read through the link like any capture.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "SimHarness.h"
#include "analysis/PsiCapture.h"
#include "analysis/PsiDatabaseFile.h"
#include "analysis/TableSectionPage.h"
#include "device/Frames.h"
#include "sim/PsiCaptureModel.h"
#include "sim/TsGenerator.h"
#include "ui/Base1.h"

using namespace e2e;

namespace {

// The input whose captured tables are read; it also chooses the services and the neighbour
// expected in the reports.
constexpr int kInput = 3;

struct TableReports : WindowAndDevice {
    TableSectionPage* page = nullptr;

    // Reads the whole table capture of the input from device memory through the link. The capture
    // is taken and unpacked only after the single read exchange has ended and the memory index has
    // reached 1024. The report buttons read the unpacked sample, so this order is needed before
    // any click.
    void SetUp() override
    {
        startWithBuiltInStreams();
        rd->KXnet.Channel = kInput;
        int done = 0;
        QObject::connect(&rd->link, &Link::exchangeDone, [&] { ++done; });
        ASSERT_TRUE(rd->link.StartSDRAMRead(mm::psiData(kInput), mm::psiDataPages, rd->KXnet.IPaddress));
        ASSERT_TRUE(testutil::waitUntil([&] { return done == 1; }, 30000));
        ASSERT_EQ(rd->KXnet.SdramIndex, 1024);
        ASSERT_TRUE(TakePsiCaptureRead(rd->KXnet));
        UnpackPsiSample(rd->KXnet);
        page = w->TabSheet14;
    }

    // Clicks the button of that name and returns the memo's lines.
    QStringList click(const char* button)
    {
        auto* b = page->findChild<QPushButton*>(button);
        EXPECT_TRUE(b) << button;
        // A missing button fails the test through the expectation above and yields no lines,
        // instead of dereferencing null.
        if (!b)
            return {};
        QTest::mouseClick(b, Qt::LeftButton);
        return page->Memo9->toPlainText().split('\n');
    }
};

// Counts the lines that contain the part anywhere. The tests use it as "at least once", "exactly
// once" and "never", for example once per service in the SDT.
int countWith(const QStringList& lines, const QString& part)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); }));
}

// Four upper-case hex digits with leading zeros: 3 gives "0003" and 74 gives "004A".
QString hex4(int v) { return QString("%1").arg(v, 4, 16, QChar('0')).toUpper(); }

} // namespace

TEST_F(TableReports, EveryTableOfTheStreamShowsOnThePage)
{
    const auto own = sim::TsGenerator::servicesOf(kInput);
    // The other-TS tables must describe this neighbour; for example, the other SDT lists its radio
    // service and not "Sim Radio 3".
    const int neighbour = sim::TsGenerator::neighbourOf(kInput);
    const QString ch = QString("Channel   %1").arg(kInput);
    struct Case {
        const char* button;
        int code;
        QString title;
        QStringList lines;      // each shown exactly as given
        QStringList parts;      // each found within some line
        QStringList absent;     // never found
    };
    // For input 3 this is "3\t 0x0003", the decimal and hex forms as the reports print them.
    const QString tsid = QString::number(kInput) + "\t 0x" + hex4(kInput);
    // The code of each case is the value the page keeps in tableShown after its button is clicked.
    const Case cases[] = {
        {"ViewSDTButton8", 3, "\t\t\tSDT - Service Description Table Analyzer",
         {" Number of Section(s) \t\t2 (Section(s) is (are) in the Sample - OK)",
          " Table Identifier \t\t\t66\t 0x42\tSDT - Actual TS", " Transport Stream Identifier \t\t" + tsid,
          "\tService Name \t\t\tSim Caf\u00e9 3", "\tService Name \t\t\tSim Radio 3"},
         {" SDT Repetition Time \t\t", "   Correct"},
         {"CRC Error", "Section damaged"}},
        {"ViewNITButton8", 4, "\t\t\tNIT - Network Information Table Analyzer",
         {" Table Identifier \t\t\t64\t 0x40\tNIT - Actual Network", "\tNetwork Name    \t\tSim Terrestrial",
          " Network Identifier \t\t\t12289\t 0x3001"},
         {" #1 Transport Stream Identifier \t" + tsid, " NIT Repetition Time \t\t", "   Correct"},
         {"CRC Error", "Section damaged"}},
        {"ViewBATButton8", 7, "\t\t\tBAT - Bouquet Association Table Analyzer",
         {" Table Identifier \t\t\t74\t 0x4A\tBAT - Bouquet Assiciation Section", "\tBouquet Name \t\tSim Bouquet"},
         {" BAT Repetition Time \t\t", "   Correct"},
         {"CRC Error", "Section damaged"}},
        {"ViewTDT_TOTButton8", 6, "\tTDT - Time and Date Table Analyzer < and > Time Offset Table - TOT Analyzer",
         {" Number of Sections \t\t\t"},
         {" Number of TDT in the sample \t", " Number of TOT in the sample \t", "\tCountry Code \t\tDEU", " Year \t\t\t\t",
          "   Correct"},
         {"CRC Error", "Data Error"}},
        {"ViewEITButton8", 8, "\t\t\t           EIT - Section Analyzer",
         {},
         {"Table Id: h4E", "   OK"},
         {"CRC Error"}},
        {"ViewMIPButton8", 10, "\t\t\tMIP - Mega frame Initialization Packet Analyzer",
         {" Packet Identifier - PID \t\t21\t  0x0015", "\tConstellation \t\t10 - 64QAM", "\tCode Rate  \t\t1 - 2/3",
          "\tGuard Interval    \t\t3 - 1/4", "\tTransmission Mode   \t1 - 8k", "\tBandwidth  \t\t1 - 8 MHz",
          "\tStream Priority \t\t1 - High or Non-hierarchical", " Adaptation Field Control \t\t01 - OK (SFN)"},
         {" Number of MIPs \t\t\t", "   Correct"},
         {"CRC Error"}},
        {"ViewNITotherButton8", 11, "\t\t\tNIT - Network Information Table Analyzer",
         {" Table Identifier \t\t\t65\t 0x41\tNIT - Other Network"},
         {"\tNetwork Name    \t\tSim "},
         {"CRC Error", "Sim Terrestrial"}},
        {"ViewSDTotherButton8", 12, "\t\t\tSDT - Service Description Table Analyzer",
         {" Table Identifier \t\t\t70\t 0x46\tSDT - Other TS",
          QString("\tService Name \t\t\tSim Radio %1").arg(neighbour)},
         {" SDT Repetition Time \t\t"},
         {"CRC Error", "Sim Radio 3"}},
        {"ViewEITotherButton8", 9, "\t\t\tEIT - Event Information Table Analyzer",
         {},
         {"\tOther TS, present/following event information", "\t#1  Event Identifier \t\t"},
         {"Actual TS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const QStringList memo = click(c.button);
        // More than three lines rules out an empty or one-line memo before the per-line checks.
        ASSERT_GT(memo.size(), 3);
        EXPECT_EQ(page->tableShown, c.code);
        EXPECT_EQ(rd->ComLab->text(), "Comment:");
        EXPECT_TRUE(memo.contains(c.title)) << memo.mid(0, 4).join('|').toStdString();
        // Every report names the channel it was captured on.
        EXPECT_TRUE(countWith(memo, ch) >= 1);
        for (const QString& l : c.lines)
            EXPECT_TRUE(memo.contains(l)) << l.toStdString();
        for (const QString& p : c.parts)
            EXPECT_GE(countWith(memo, p), 1) << p.toStdString();
        for (const QString& a : c.absent)
            EXPECT_EQ(countWith(memo, a), 0) << a.toStdString();
        // Every report ends with the comment line, matching the status label checked above.
        EXPECT_EQ(memo.last(), " Comment:");
    }

    // The SDT of this input lists all its services across its two sections, once each.
    const QStringList sdt = click("ViewSDTButton8");
    // The SDT of this input has two sections, so a service listed twice or missed would point to
    // the sections being joined wrongly.
    for (const auto& s : own)
        EXPECT_EQ(countWith(sdt, QString(" Service Identifier \t\t%1\t 0x%2").arg(s.serviceId).arg(hex4(s.serviceId))), 1)
            << s.serviceId;
    EXPECT_EQ(countWith(sdt, " SDT Repetition Time"), 1);

    // The other tables are kept in their own list: the actual SDT is still there.
    EXPECT_EQ(rd->KXnet.ReportLines.front(), "\t\t\tSDT - Service Description Table Analyzer");
    click("ViewSDTotherButton8");
    EXPECT_EQ(rd->KXnet.ReportLines.front(), "\t\t\tSDT - Service Description Table Analyzer");
    EXPECT_EQ(rd->KXnet.ReportLines2.front(), "\t\t\tSDT - Service Description Table Analyzer");

    // A new capture shows the same table again.
    page->tableShown = 10;
    page->Memo9->clear();
    page->showTableAgain();
    EXPECT_TRUE(page->Memo9->toPlainText().startsWith("\t\t\tMIP - Mega frame Initialization Packet Analyzer"));

    // The discontinuity table has no capture: the page says so and keeps the table shown.
    EXPECT_FALSE(page->ViewDITButton8->isVisibleTo(page));
    page->ViewDITButton8Click();
    EXPECT_EQ(page->Memo9->toPlainText(), " \n Under development.\n ");
    // The shown table is not switched, so a later showTableAgain still redraws the MIP.
    EXPECT_EQ(page->tableShown, 10);
}
