#pragma once
// The TS packet arrival time analyzer page: the arrival time diagram of the
// chosen input and its sampling time.

#include <QWidget>

class QLabel;
class QScrollBar;
class TFormRd;

class ArrivalTimePage : public QWidget {
    Q_OBJECT
public:
    explicit ArrivalTimePage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel76; // lamp of the arrival time reads (hidden until the page is built)
    QScrollBar* ScrollBar3; // sampling time
    QWidget* DiagramPanel;
    QLabel* Image8;         // arrival time diagram

    // Poll interval of a sampling-time position: 1.. seconds, or 100..800 ms below 1.
    static int samplingIntervalMs(int position);

private:
    TFormRd& rd_;
};
