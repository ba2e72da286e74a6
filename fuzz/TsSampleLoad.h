#pragma once
// "Load Collected TS Packets from ... (*.ts)" through its handler: any bytes
// as the .ts file the operator chooses and as its stamp file (.tst) beside it.
// A file taken becomes the sample of the "File" entry, cut to its first 8 MB,
// with the stamps that fit it; the grid shows it from its start and from its
// end. A file refused changes nothing shown and is named in the status line.
// Input: the stamp file's length n (3 bytes, big-endian; 0xFFFFFF: no stamp
// file), its n bytes, then the .ts file.
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "LoadWindow.h"
#include "analysis/SampleCapturePage.h"
#include "analysis/TsSample.h"
#include "device/Routines.h"
#include "widgets/ByteGrid.h"

namespace {

using namespace tssample;

constexpr size_t kNoStampFile = 0xFFFFFF;

void check(bool sound)
{
    if (!sound)
        __builtin_trap();
}

bool sameBytes(const MemStream& m, const uint8_t* data, size_t size)
{
    return m.size() == static_cast<int64_t>(size) && (size == 0 || std::memcmp(m.data(), data, size) == 0);
}

// The texts of the page's edits, labels and grid cells.
std::vector<QString> textsOf(const SampleCapturePage& p)
{
    std::vector<QString> texts = {p.Edit13->text(), p.Edit15->text(), p.Edit16->text(), p.Label74->text(),
                                  p.Label75->text()};
    const ByteGridModel* cells = p.EGrid->cells();
    for (int r = 0; r < cells->rowCount(); ++r)
        for (int c = 0; c < cells->columnCount(); ++c)
            texts.push_back(cells->text(r, c));
    return texts;
}

// What the page shows of the sample and of its "File" entry. Taken afresh at
// every input into storage kept from the last one (the sample is up to 8 MB).
struct Shown {
    std::vector<uint8_t> sample, stamps;
    TCollectorEntry entry;
    int item = 0, scrollValue = 0, scrollMax = 0;
    std::vector<QString> texts;

    void take(const SampleCapturePage& p, const TKXnet& k)
    {
        sample.assign(k.TsSample.data(), k.TsSample.data() + k.TsSample.size());
        stamps.assign(k.TsSampleTimes.data(), k.TsSampleTimes.data() + k.TsSampleTimes.size());
        entry = k.CollectorTable[kFileEntry];
        item = p.RGroup9ItemIndex();
        scrollValue = p.ESScrollBar9->value();
        scrollMax = p.ESScrollBar9->maximum();
        texts = textsOf(p);
    }
    // Whether the page still shows what was taken.
    bool same(const SampleCapturePage& p, const TKXnet& k) const
    {
        const TCollectorEntry& e = k.CollectorTable[kFileEntry];
        return sameBytes(k.TsSample, sample.data(), sample.size()) &&
               sameBytes(k.TsSampleTimes, stamps.data(), stamps.size()) && entry.Channel == e.Channel &&
               entry.SampleSize == e.SampleSize && entry.Mode == e.Mode && entry.PID == e.PID &&
               item == p.RGroup9ItemIndex() && scrollValue == p.ESScrollBar9->value() &&
               scrollMax == p.ESScrollBar9->maximum() && texts == textsOf(p);
    }
};

} // namespace

// One input of the ts_sample_load harnesses.
inline int tsSampleLoadInput(const uint8_t* data, size_t size)
{
    TFormR& w = loadWindow({"TSsample"});
    SampleCapturePage& page = *w.TabSheet9;
    TKXnet& k = w.FormRd->KXnet;
    static const std::string file = harnessFolder() + "/chosen.ts";
    if (size < 3)
        return 0;
    const size_t header = size_t{data[0]} << 16 | size_t{data[1]} << 8 | data[2];
    const bool withStamps = header != kNoStampFile;
    const size_t stampBytes = withStamps ? std::min(header, size - 3) : 0;
    const uint8_t* ts = data + 3 + stampBytes;
    const size_t tsBytes = size - 3 - stampBytes;
    std::error_code gone;
    std::filesystem::remove(file + "t", gone);
    if (!writeFile(file, ts, tsBytes) || (withStamps && !writeFile(file + "t", data + 3, stampBytes)))
        return 0;

    static Shown before;
    before.take(page, k);
    w.FormRd->setStatus("before");
    chosenFile().next = file;
    page.LoadCollectedPacketsfromts1Click();
    const std::string status = statusLine(*w.FormRd);
    const std::string taken = "Collected TS Packets from  " + file + "      File Size: " +
                              FormatThousands(static_cast<int64_t>(tsBytes)) + " Bytes";
    if (status != taken) {
        check(status.find(file) != std::string::npos && before.same(page, k));
        deliverPosted(w);
        return 0;
    }
    // The sample is the file's first 8 MB, on disk as Sample5.ts too; the
    // stamps are the stamp file's when it fits the longest sample, else none.
    const size_t cut = std::min<size_t>(tsBytes, kMaxLoadBytes);
    check(sameBytes(k.TsSample, ts, cut) && std::filesystem::file_size(sampleFile(k.ProgramDir, 5)) == cut);
    const TCollectorEntry& e = k.CollectorTable[kFileEntry];
    check(e.SampleSize == static_cast<int>(cut / kPacketSize) && e.Mode == 0);
    if (withStamps && stampBytes <= static_cast<size_t>(kMaxStampBytes))
        check(sameBytes(k.TsSampleTimes, data + 3, stampBytes));
    else
        check(k.TsSampleTimes.size() == kStampStreamBytes &&
              std::all_of(k.TsSampleTimes.data(), k.TsSampleTimes.data() + kStampStreamBytes,
                          [](uint8_t b) { return b == 0; }));
    check(std::filesystem::file_size(sampleFile(k.ProgramDir, 5) + "t") == static_cast<size_t>(k.TsSampleTimes.size()));
    check(page.RGroup9ItemIndex() == kFileEntry && !page.ReadSampleButton9->isEnabled() &&
          page.Edit15->text() == " TS from File");
    // 22 packets a screen: the scroll bar ends at the last screen.
    const int64_t packets = static_cast<int64_t>(cut / kPacketSize);
    check(page.ESScrollBar9->maximum() == (packets >= 23 ? packets - 22 : 1));
    // The operator scrolls to the end: the last whole packet is in the last
    // row that shows one; then he clicks its PID.
    page.ESScrollBar9->setValue(page.ESScrollBar9->maximum());
    const int64_t row = packets - page.ESScrollBar9->value();
    const ByteGridModel* cells = page.EGrid->cells();
    if (row >= 1)
        check(row <= 22 && cells->text(static_cast<int>(row), 0) == QString(" %1").arg(packets) &&
              (row == 22 || cells->text(static_cast<int>(row) + 1, 0).isEmpty()));
    page.EGridSelectCell(4, static_cast<int>(std::max<int64_t>(row, 1)));
    deliverPosted(w);
    return 0;
}
