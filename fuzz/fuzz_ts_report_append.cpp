// The step of a multi-channel TS report run that appends the channel data
// base built from the device's answers for one input to the report, entered
// through the answer processor with the run under way: the first byte is
// how many inputs' bodies the report holds already (0..63), the rest the
// channel data base (full header and body) of the input. The run goes on
// with the next input whatever the body; a body appended lies behind the
// others with its rounded size and its position, the report's words agree
// with it, and a sound channel data base keeps the report loadable; a body
// refused leaves the report as it was and the panel says so.
// Input 1's channel data base of the shipped simulator with its PID records.
// max_len: 106497
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MainWindow.h"
#include "analysis/ChannelDb.h"
#include "analysis/TsReportFile.h"
#include "analysis/TsReportPage.h"
#include "device/WaitCodes.h"
#include "widgets/Palette.h"

namespace {

void check(bool sound)
{
    if (!sound)
        __builtin_trap();
}

constexpr int kInputs = 64;

// The run started as the operator starts it, no input checked; with the
// link closed the query that opens it is not sent, so the run waits for the
// steps the harness runs. Beside it the report as it stands after 0..63
// inputs, each body the smallest a channel data base has.
const std::array<MemStream, kInputs>& startRun(HarnessWindow& h)
{
    static std::array<MemStream, kInputs> reports;
    h.w.TabSheet16->Button18->click();
    h.dialogs.file = h.folder + "/report.srp";
    h.w.TabSheet16->CreateTSreportButton->click();
    h.dialogs.file.clear();
    reports[0] = h.kx.mFrep;
    MemStream db(chdb::kFullHeaderSize + chdb::kPointerTableEnd), part;
    for (int n = 1; n < kInputs; ++n) {
        reports[static_cast<size_t>(n)] = reports[static_cast<size_t>(n - 1)];
        db.putU32le(0, static_cast<uint32_t>(db.size()));
        check(AppendTsReportBody(reports[static_cast<size_t>(n)], db, part));
    }
    check(CheckTsReport(reports[kInputs - 1]).empty());
    return reports;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    HarnessWindow& h = harnessWindow();
    static const std::array<MemStream, kInputs>& reports = startRun(h);
    TKXnet& k = h.kx;
    const int held = data[0] % kInputs;
    const MemStream& before = reports[static_cast<size_t>(held)];
    k.mFrep = before;
    k.ReportChannel = held + 1;
    k.mFR = MemStream();
    k.mFR.write(data + 1, static_cast<int64_t>(size - 1));
    const MemStream channel = k.mFR;
    k.WaitCode = k.datasize = wcTsReportAll3;

    h.rd.AnswerTimerTimer();

    // The run goes on with the next input.
    check(k.WaitCode == wcTsReportAll && h.rd.AnswerTimer->isActive() && k.ReportChannel == held + 2);
    h.rd.AnswerTimer->stop();
    const QColor panel = lampColor(h.w.TabSheet16->Panel96);
    if (k.mFrep.size() == before.size()) {
        check(panel == tColor(0x2040FF) && k.mFrep.bytes(0, k.mFrep.size()) == before.bytes(0, before.size()));
        return 0;
    }
    check(panel == tColor(0x10C010));
    const int64_t body = channel.u32le(0) - chdb::kFullHeaderSize;
    const int64_t rounded = (body + 1023) / 1024 * 1024;
    const std::vector<int64_t> starts = TsReportBodyStarts(k.mFrep);
    check(starts.size() == static_cast<size_t>(held + 1) && starts.back() == before.size() &&
          k.mFrep.size() == before.size() + rounded && k.mFrep.u32le(0) == k.mFrep.size() &&
          k.mFrep.u32le(before.size()) == rounded && k.mFrep.u32le(before.size() + chdb::kRepIdAt) == static_cast<uint32_t>(held + 1));
    // The body's bytes are the channel's, behind its size word and around its position.
    check(k.mFrep.bytes(before.size() + 4, 8) == channel.bytes(chdb::kFullHeaderSize + 4, 8) &&
          k.mFrep.bytes(before.size() + 16, body - 16) == channel.bytes(chdb::kFullHeaderSize + 16, body - 16));
    check(!CheckChannelDatabase(channel).empty() || CheckTsReport(k.mFrep).empty());
    return 0;
}
