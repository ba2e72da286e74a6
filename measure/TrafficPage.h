#pragma once
// The IP network traffic page: packets per second of the protocols seen on
// the device's IP input, as horizontal bars, with the error counters and the
// IP and ASI input data rates, once a second from the device's counter page.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "measure/CounterPage.h"

class QBarSet;
class QGraphicsSimpleTextItem;
class QChartView;
class QHorizontalBarSeries;
class QLabel;
class QPushButton;
class QScrollBar;
class QValueAxis;
class QBarCategoryAxis;
class QGridLayout;
class TFormRd;

class TrafficPage : public QWidget {
    Q_OBJECT
public:
    explicit TrafficPage(TFormRd& rd, QWidget* parent = nullptr);

    QChartView* Chart2;
    QHorizontalBarSeries* Series2; // one bar set per bar, first bar at the bottom
    QValueAxis* ValueAxis2;        // the bottom axis: packets per second
    int64_t Series2Tag = 0;        // the largest Input Packets rate seen
    QLabel* Label52; // IP input data rate
    QLabel* Label53; // RX errors
    QLabel* Label54; // CRC errors
    QLabel* Label55; // ASI inputs data rate
    QLabel* TimeLabel2; // shown on this page and on the input data rate page, wherever the page shown is
    int64_t TimeLabel2Tag = 0; // seconds, advanced by the input data rate answers
    QLabel* Label90;           // real-time mode caption
    QScrollBar* ScrollBar4;    // scrolls the input data rate history
    QPushButton* StopButton1;
    QPushButton* ContinueButton1;
    QPushButton* ClearButton1;
    QPushButton* ResetCountersButton1;

    struct Bar {
        QString label;
        uint32_t colour; // 0xRRGGBB
        double value;
    };
    // Shows these bars, the first at the bottom. The bar sets stay and take
    // the new labels, colours and values: only a change in their number adds
    // or removes sets, which lays out the legend and the bars anew.
    void setBars(const std::vector<Bar>& bars);
    int barCount() const;
    QBarSet* bar(int index) const;
    // The figure written on a bar, its value in digit groups; none past the last bar.
    QGraphicsSimpleTextItem* barText(int index) const;

    // "Continue": the poll loop refreshes the traffic counters again.
    void ContinueButton1Click();
    // "Stop" of the traffic, IP diagnostics and PCR pages: the shown page is no longer refreshed.
    void StopButton1Click();
    void ClearButton1Click();
    void ResetCountersButton1Click();
    void ScrollBar4Change();
    // The input data rate history scroll that ScrollBar4 drives (set by that page).
    std::function<void(int)> historyScroll;

    // Answer step of a counter page read by the poll loop.
    void trafficAnswer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Keeps the bottom axis at least 10 wide, whatever the rates.
    void setAxisMax(double max);
    // Puts each bar's figure inside the bar, at its base.
    void placeBarTexts();

    TFormRd& rd_;
    QBarCategoryAxis* categoryAxis_;
    QGridLayout* figures_;
    // The bars' figures, one a bar, written by the page: the chart's own
    // labels would write large rates with an exponent.
    std::vector<QGraphicsSimpleTextItem*> barTexts_;
    // The previous traffic reading, which the next one is compared with.
    counters::Counts kept_;
};
