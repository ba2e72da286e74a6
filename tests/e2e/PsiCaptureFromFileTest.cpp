/*
 * Compares PSI reports built from a device capture of two_programs.ts with ffprobe's JSON of the
 * same stream. The simulated device serves the file on input 1. The test reads the PSI memory
 * area, then takes and unpacks the capture into KXnet. It builds the PAT, PMT and SDT reports from
 * their slots of the capture and looks for the expected lines. The take must succeed before the
 * unpack and the reports, which read what it stored. Finally the table page's view buttons must
 * show the same capture.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "SimHarness.h"
#include "analysis/Pat.h"
#include "analysis/Pmt.h"
#include "analysis/PsiCapture.h"
#include "analysis/PsiDatabaseFile.h"
#include "analysis/PsiConfig.h"
#include "analysis/Sdt.h"
#include "analysis/TableSectionPage.h"
#include "device/Frames.h"
#include "device/Routines.h"
#include "sim/PsiCaptureModel.h"
#include "ui/Base1.h"

using namespace e2e;

namespace {

const std::string kData = std::string(RQ_SOURCE_DIR) + "/tests/data/";

struct Program {
    int number, pmtPid, pcrPid;
    std::vector<std::pair<int, int>> streams; // PID, stream type
    std::string name, provider;
};

// What ffprobe saw in the stream ffmpeg made.
std::vector<Program> ffprobePrograms()
{
    QFile f(QString::fromStdString(kData + "two_programs.ffprobe.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<Program> out;
    for (const QJsonValue& p : QJsonDocument::fromJson(f.readAll()).object()["programs"].toArray()) {
        // Number, PMT PID, PCR PID, name and provider come from ffprobe's program entry; the
        // streams are filled in below.
        Program prog{p["program_id"].toInt(), p["pmt_pid"].toInt(), p["pcr_pid"].toInt(), {},
                     p["tags"]["service_name"].toString().toStdString(),
                     p["tags"]["service_provider"].toString().toStdString()};
        for (const QJsonValue& s : p["streams"].toArray())
            prog.streams.emplace_back(s["id"].toString().toInt(nullptr, 16), s["codec_tag"].toString().toInt(nullptr, 16));
        out.push_back(prog);
    }
    return out;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& want)
{
    return std::find(lines.begin(), lines.end(), want) != lines.end();
}

// Formats a value as the reports do: decimal, a tab and a space, then "0x" and HexDigits. So
// 0x0123 gives "291\t 0x" followed by its four hex digits.
std::string decHex(int v, int digits) { return std::to_string(v) + "\t 0x" + HexDigits(static_cast<uint64_t>(v), digits); }

} // namespace

struct CaptureFromFile : WindowAndDevice {};

TEST_F(CaptureFromFile, ReportsShowWhatFfprobeSees)
{
    const auto programs = ffprobePrograms();
    ASSERT_EQ(programs.size(), 2u);

    std::string error;
    auto model = sim::makeTsStreamModel({{1, kData + "two_programs.ts"}}, {}, &error);
    ASSERT_TRUE(model) << error;
    device.setStreamModel(std::move(model));
    startBoth();
    rd->KXnet.Channel = 1;
    int done = 0;
    // Counts finished exchanges, so the test can wait for the single SDRAM read.
    QObject::connect(&rd->link, &Link::exchangeDone, [&] { ++done; });
    ASSERT_TRUE(rd->link.StartSDRAMRead(mm::psiData(1), mm::psiDataPages, rd->KXnet.IPaddress));
    ASSERT_TRUE(testutil::waitUntil([&] { return done == 1; }, 20000));
    // 1024 in SdramIndex shows the whole area arrived before the capture is taken.
    ASSERT_EQ(rd->KXnet.SdramIndex, 1024);
    ASSERT_TRUE(TakePsiCaptureRead(rd->KXnet));
    UnpackPsiSample(rd->KXnet);

    TKXnet& k = rd->KXnet;
    std::vector<std::string> pat;
    // The PAT comes from the first slot; the PMTs are read from slots 8 to 10 and the SDT from
    // slot 3 below.
    PatReport(k, pat, 0, psi::kSlotBytes);
    EXPECT_TRUE(hasLine(pat, " Number of Section(s) \t\t1 (Section(s) is (are) in the Sample - OK)"));
    EXPECT_TRUE(hasLine(pat, " Transport Stream Identifier \t\t" + decHex(0x0123, 4)));
    for (size_t i = 0; i < programs.size(); ++i) {
        const Program& p = programs[i];
        // Program rows are numbered from 1 in ffprobe's order.
        EXPECT_TRUE(hasLine(pat, " " + std::to_string(i + 1) + "\t" + decHex(p.number, 4) + "\t\t" + decHex(p.pmtPid, 4)))
            << p.number;
    }
    PsiConfRow row{};
    // The PMT PID list built from the first 8192 capture bytes must hold one entry per program.
    EXPECT_EQ(BuildPmtPidList(row, {k.PsiCapture.data(), 8192}, k.ExtendedPsiMode), 2);

    std::vector<std::string> pmt;
    PmtReport(k, pmt, 8 * psi::kSlotBytes, 10 * psi::kSlotBytes);
    for (const Program& p : programs) {
        EXPECT_TRUE(hasLine(pmt, " Service (Program) Identifier \t\t" + decHex(p.number, 4))) << p.number;
        EXPECT_TRUE(hasLine(pmt, " PCR PID \t\t\t" + decHex(p.pcrPid, 4))) << p.number;
        for (const auto& [pid, type] : p.streams) {
            EXPECT_TRUE(hasLine(pmt, " Elementary Stream PID \t\t" + decHex(pid, 4))) << pid;
            bool typeShown = false;
            for (const auto& line : pmt)
                typeShown |= line.rfind(" #", 0) == 0 &&
                             line.find(" Stream Type \t\t\t" + std::to_string(type) + "\t 0x" + HexDigits(type, 2)) !=
                                 std::string::npos;
            EXPECT_TRUE(typeShown) << type;
        }
    }

    // The SDT names every service with the name and provider given to ffmpeg.
    std::vector<std::string> sdt;
    SdtReport(k, sdt, 3 * psi::kSlotBytes, 4 * psi::kSlotBytes);
    EXPECT_TRUE(hasLine(sdt, " Transport Stream Identifier \t\t" + decHex(0x0123, 4)));
    EXPECT_TRUE(hasLine(sdt, " Original Network Identifier \t\t" + decHex(0x2222, 4)));
    for (const Program& p : programs) {
        ASSERT_FALSE(p.name.empty());
        // The pointer difference gives the service's 1-based index in ffprobe's order.
        const auto service = std::find(sdt.begin(), sdt.end(), " #" + std::to_string(&p - programs.data() + 1) +
                                                                   " Service Identifier \t\t" + decHex(p.number, 4));
        ASSERT_NE(service, sdt.end()) << p.number;
        // The next " #" line ends this service's lines, so provider and name are matched only
        // within that service.
        const auto next = std::find_if(service + 1, sdt.end(), [](const std::string& l) { return l.rfind(" #", 0) == 0; });
        EXPECT_NE(std::find(service, next, "\tService Provider Name    \t\t" + p.provider), next) << p.number;
        EXPECT_NE(std::find(service, next, "\tService Name \t\t\t" + p.name), next) << p.number;
    }

    // The page shows the same reports of the capture.
    TableSectionPage* page = w->TabSheet14;
    page->ViewPMTButton8Click();
    const QString memo = page->Memo9->toPlainText();
    // PMT 2 is shown and PMT 3 is not, so exactly two PMTs appear.
    EXPECT_TRUE(memo.contains("\t\t\t<<<<< PMT - 2 >>>>>"));
    EXPECT_FALSE(memo.contains("<<<<< PMT - 3 >>>>>"));
    EXPECT_EQ(rd->ComLab->text(), "Comment:");
    page->ViewPATButton8Click();
    EXPECT_TRUE(page->Memo9->toPlainText().startsWith("\t\t\tPAT - Program Association Table Analyzer\n"));
    EXPECT_EQ(page->tableShown, 1);
}
