// "Load Stored Data from ..." of the arrival time page through its button:
// any bytes as the packet arrival time data base file the operator chooses,
// shown at a span, packet step, list choice and window position its last
// bytes choose; a file taken is then shown once more at the last window of
// another span. A file taken replaces the data base whole; a file refused
// (not a data base, longer than one) changes nothing shown and is named in
// the status line.
// A file one byte longer than a data base.
// max_len: 2097153
#include <QCheckBox>
#include <QComboBox>
#include <QLineSeries>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "LoadWindow.h"
#include "measure/ArrivalTimePage.h"

namespace {

void check(bool sound)
{
    if (!sound)
        __builtin_trap();
}

// What the page shows of the data base and the data base itself.
struct Shown {
    std::vector<uint8_t> dataBase;
    std::vector<QString> texts;
    qint64 image;

    explicit Shown(const ArrivalTimePage& p, const TKXnet& k)
        : dataBase(k.ArrivalTimeData.bytes(0, k.ArrivalTimeData.size())), image(p.Image8->pixmap().cacheKey())
    {
        texts = {p.Memo2->toPlainText(), QString::number(p.Memo2->isHidden()), QString::number(p.Series5->count()),
                 QString("%1 %2").arg(p.ScrollBar2->value()).arg(p.ScrollBar2->maximum())};
    }
    bool operator==(const Shown& o) const { return dataBase == o.dataBase && texts == o.texts && image == o.image; }
};

// The operator's choices of span, step, list and window position. A list of
// every packet over a span of a second or more would be a memo of up to half
// a million lines, seconds to fill: such a list is asked for with every 7th
// packet or more.
void choose(ArrivalTimePage& p, int span, int step, bool list, int position)
{
    QSignalBlocker a(p.ComboBox1), b(p.ComboBox3), c(p.CheckBox10), d(p.ScrollBar2);
    span %= p.ComboBox1->count();
    step %= p.ComboBox3->count();
    p.ComboBox1->setCurrentIndex(span);
    p.ComboBox3->setCurrentIndex(step);
    p.CheckBox10->setChecked(list && (span < 3 || step > 0));
    p.ScrollBar2->setValue(position);
}

// The diagram shown: the window within its pages, the chart's first two
// points and a distance for each further packet, the list of them when chosen.
void checkShown(const ArrivalTimePage& p)
{
    check(p.ScrollBar2->value() >= 0 && p.ScrollBar2->value() <= p.ScrollBar2->maximum());
    check(p.Series5->count() >= 2 && !p.Image8->pixmap().isNull());
    if (p.CheckBox10->isChecked())
        check(!p.Memo2->isHidden() && p.Memo2->blockCount() >= 4 && p.Memo2->blockCount() <= 4 + p.Series5->count());
    else
        check(p.Memo2->isHidden());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFormR& w = loadWindow({"ArrTime"});
    ArrivalTimePage& page = *w.TabSheet2;
    TKXnet& k = w.FormRd->KXnet;
    static const std::string file = harnessFolder() + "/AT1.dat";
    if (size < 4 || !writeFile(file, data, size))
        return 0;
    const uint8_t* last = data + size - 4;
    choose(page, last[0], last[1], last[2] & 1, last[3]);
    // The load presses Stop first; the operator has pressed it before.
    if (!page.StopSButton7->isChecked())
        page.StopSButton7->click();
    const Shown before(page, k);
    w.FormRd->setStatus("before");
    chosenFile().next = file;
    page.LoadARfileButton7->click();
    const std::string status = statusLine(*w.FormRd);
    if (status != "Data Source: " + file) {
        check(status.find(file) != std::string::npos && Shown(page, k) == before);
        deliverPosted(w);
        return 0;
    }
    // The file, a data base long at most, replaces the data base whole.
    check(size <= static_cast<size_t>(arrival::kDataBaseSize) &&
          k.ArrivalTimeData.size() == static_cast<int64_t>(size) &&
          std::memcmp(k.ArrivalTimeData.data(), data, size) == 0);
    checkShown(page);
    choose(page, last[0] + 1, last[1] + 1, last[2] & 2, page.ScrollBar2->maximum());
    page.ScrollBar2Change();
    checkShown(page);
    check(k.ArrivalTimeData.size() == static_cast<int64_t>(size));
    deliverPosted(w);
    return 0;
}
