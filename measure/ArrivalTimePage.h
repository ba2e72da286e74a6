#pragma once
// The TS packet arrival time analyzer page: reads the chosen input's ring of
// arrival records at the sampling time, keeps the arrival times in the data
// base (saved as numbered files when full, if asked), and shows a window of
// it as a tick diagram, a chart of the packet distances and a list.

#include <QWidget>
#include <optional>
#include <string>

#include "measure/ArrivalTime.h"

class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineSeries;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QToolButton;
class QValueAxis;
class SpeedButtonGroup;
class TFormRd;

class ArrivalTimePage : public QWidget {
    Q_OBJECT
public:
    explicit ArrivalTimePage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel76; // lamp of the arrival time reads
    QToolButton* RealTimeSButton7;
    QToolButton* ContinueSButton7;
    QToolButton* StopSButton7;
    QPushButton* EraseArSDRAMButton7;
    QCheckBox* CheckBox8;  // save full data bases to files
    QCheckBox* CheckBox10; // list the arrival times
    QComboBox* ComboBox1;  // span
    QComboBox* ComboBox3;  // packet step
    QLabel* Label67;       // sampling time
    QScrollBar* ScrollBar3; // sampling time
    QPushButton* ClearARfileButton7;
    QPushButton* LoadARfileButton7;
    QWidget* DiagramPanel;
    QLabel* Image8;         // arrival time diagram
    QScrollBar* ScrollBar2; // window position
    QChartView* Chart1;
    QLineSeries* Series5;
    QValueAxis* LeftAxis1;
    QValueAxis* BottomAxis1;
    QPlainTextEdit* Memo2;

    // Poll interval of a sampling-time position: 1.. seconds, or 100..800 ms below 1.
    static int samplingIntervalMs(int position);

    void RealTimeSButton7Click();
    void ScrollBar2Change();
    void ScrollBar3Change();
    void CheckBox8Click();
    void CheckBox10Click();
    void ClearARfileButton7Click();
    void EraseArSDRAMButton7Click();
    void SavePacketArrivalTimesastxt1Click();
    void LoadPacketArrivalTimefromATxxxdat1Click();
    void SavePacketArrivalTimeDataBaseasdat1Click();

    // Reads the page's choices and draws the window of the data base.
    void ShowArrivalTimeDiagram();
    // Takes the new records of the ring image into the data base: the new end
    // position, −1 when the data base is full, nothing when the read was not whole.
    std::optional<int64_t> AccumulateArrivalTimes();

    // Answer steps.
    void arrivalTimeAnswer();
    void eraseAnswer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pressStop();
    void saveFullDataBase();
    void paintDiagram();
    void showChart(const arrival::Diagram& d);

    TFormRd& rd_;
    SpeedButtonGroup* speed_;
    std::optional<arrival::Diagram> shown_; // what Image8 shows
    bool writingNote_ = false;              // Image8 says the data goes to files
};
