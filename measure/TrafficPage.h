#pragma once
// The IP network traffic page: packets per second of the protocols seen on
// the device's IP input, as horizontal bars.

#include <QString>
#include <QWidget>
#include <cstdint>

class QBarSet;
class QChartView;
class QHorizontalBarSeries;
class QValueAxis;
class QBarCategoryAxis;
class TFormRd;

class TrafficPage : public QWidget {
    Q_OBJECT
public:
    explicit TrafficPage(TFormRd& rd, QWidget* parent = nullptr);

    QChartView* Chart2;
    QHorizontalBarSeries* Series2; // one bar set per bar, first bar at the bottom
    QValueAxis* ValueAxis2;

    void clearBars();
    // Adds a bar above the others; colour is 0xBBGGRR.
    QBarSet* addBar(const QString& label, uint32_t colour, double value);
    int barCount() const;
    QBarSet* bar(int index) const;

    // "Continue": the poll loop refreshes the traffic counters again.
    void ContinueButton1Click();
    // "Stop" of the traffic, IP diagnostics and PCR pages: the shown page is no longer refreshed.
    void StopButton1Click();

private:
    TFormRd& rd_;
    QBarCategoryAxis* categoryAxis_;
};
