// "View Stored Data" of the input data rate page through its handler: any
// bytes as the history file Input_DR.dat of the program folder, for an input
// the file's last byte chooses. A file taken is loaded by the first poll
// tick and played back three ticks from its start; the operator then drags
// the marker to the end, the next tick ends the playback, and the marker
// shows its report. A file refused changes nothing shown and is named in the
// status line.
// A history of 4096 readings, a second apart: 256 blocks of sixteen records.
// max_len: 4194304
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>
#include <QValueAxis>
#include <algorithm>
#include <initializer_list>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "LoadWindow.h"
#include "measure/InputDataRatePage.h"
#include "widgets/Widgets.h"

namespace {

void check(bool sound)
{
    if (!sound)
        __builtin_trap();
}

// What the page shows.
std::vector<QString> shown(const InputDataRatePage& p)
{
    const QScrollBar* bar = p.ScrollBar1;
    std::vector<QString> s = {p.ChartTitleLabel->text(), p.Label12->text(), p.Label60->text(), p.Label61->text(),
                              p.Memo4->toPlainText(),
                              QString("%1 %2 %3").arg(bar->value()).arg(bar->maximum()).arg(bar->isHidden())};
    for (const QXYSeries* x : std::initializer_list<const QXYSeries*>{p.Series13Line, p.Series14, p.Series3})
        s.push_back(QString::number(x->count()));
    for (const QValueAxis* a : {p.BottomAxis10, p.LeftAxis10})
        s.push_back(QString("%1 %2").arg(a->min()).arg(a->max()));
    for (const QToolButton* b : {p.DfromFileSButton2, p.RTanalSButton2, p.StopSButton2, p.ContinueSButton2})
        s.push_back(b->isChecked() ? "down" : "up");
    s.push_back(QString::number(p.chartPoints().size()));
    return s;
}

// One playback tick from the start of the file: up to 100 pairs of readings
// more, each a rate of at least 0 within its running maximum and minimum; a
// pair across a restart or a counter reset charts nothing.
void playStep(InputDataRatePage& page, TKXnet& k, int64_t records)
{
    const int64_t from = k.DataRatePos;
    const size_t pointsBefore = page.chartPoints().size();
    page.ShowInputDataRate(1);
    const int64_t to = k.DataRatePos;
    check(to == std::min<int64_t>(from + 100, records - 1));
    const std::vector<datarate::PlayedRate>& points = page.chartPoints();
    check(points.size() >= pointsBefore && points.size() - pointsBefore <= static_cast<size_t>(to - from));
    for (size_t i = pointsBefore; i < points.size(); ++i) {
        const datarate::PlayedRate& p = points[i];
        check(p.x > from && p.x <= to && p.rate >= 0 && p.maximum >= p.rate && p.minimum >= 0 && p.minimum <= p.rate);
    }
    // The chart holds the points of its time axis only.
    check(page.Series13Line->count() <= static_cast<int>(std::min<size_t>(points.size(), 104)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFormR& w = loadWindow({"DataRate"});
    InputDataRatePage& page = *w.TabSheet3;
    TKXnet& k = w.FormRd->KXnet;
    const std::string file = page.historyFile();
    if (!writeFile(file, data, size))
        return 0;
    k.Channel = size > 0 ? 1 + data[size - 1] % 64 : 1;
    // The operator stops what ran before, then views the stored data.
    page.ModeButtons2->putDown(page.StopSButton2);
    page.InputDRButtons2Click();
    const std::vector<QString> before = shown(page);
    w.FormRd->setStatus("before");
    page.DfromFileSButton2->click();
    const int64_t records = static_cast<int64_t>(size) / 1024;
    if (!page.DfromFileSButton2->isChecked()) {
        check(statusLine(*w.FormRd).find(file) != std::string::npos && shown(page) == before);
        deliverPosted(w);
        return 0;
    }
    check(records > 0);

    // The first tick loads the file; the marker's scroll bar counts its records.
    page.ShowInputDataRate(0);
    check(page.ScrollBar1Tag == records && page.ScrollBar1->maximum() == records / 100 * 100 + 110 &&
          page.ScrollBar1->value() == page.ScrollBar1->minimum() && page.chartPoints().size() == 1 &&
          k.DataRatePos == 0);
    for (int tick = 0; tick < 3 && k.DataRatePos < records - 1; ++tick)
        playStep(page, k, records);

    // Dragged to the end, the playback ends at the next tick and stops.
    page.ScrollBar1->setValue(static_cast<int>(std::max<int64_t>(records - 1, 1)));
    page.ShowInputDataRate(1);
    check(page.StopSButton2->isChecked() && statusLine(*w.FormRd) == "End of Data Base");

    // The marker at a place the file's first byte chooses: two records and their report.
    const int marker = static_cast<int>(1 + data[0] % std::max<int64_t>(records, 1));
    page.ScrollBar1->setValue(marker);
    page.ScrollBar1Change();
    const QString report = page.Memo4->toPlainText();
    if (records < 3)
        check(report.startsWith(" Data Base not found !"));
    else
        check(report.startsWith(" Data Rate of Input Streams") &&
              report.count(QRegularExpression("\n Input\\d+\t")) == 64);
    page.MarkerTimerTimer();
    check(page.chartPoints().size() <= static_cast<size_t>(records));
    deliverPosted(w);
    return 0;
}
