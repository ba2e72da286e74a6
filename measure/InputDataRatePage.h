#pragma once
// The input stream data rate analyzer page: the chosen input's data rate over
// time with its running maximum and minimum, read once a second from the
// device's counter page, the history file Input_DR.dat with its playback and
// marker, and the report of all 64 input rates with the IP traffic figures.

#include <QWidget>
#include <cstdint>
#include <span>
#include <string>

#include "measure/DataRate.h"

class QAreaSeries;
class QCheckBox;
class QChartView;
class QGraphicsLineItem;
class QHBoxLayout;
class QLabel;
class QLineSeries;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTimer;
class QToolButton;
class QValueAxis;
class SpeedButtonGroup;
class TFormRd;
class TrafficPage;

class InputDataRatePage : public QWidget {
    Q_OBJECT
public:
    explicit InputDataRatePage(TFormRd& rd, QWidget* parent = nullptr);

    QChartView* Chart10;
    QLineSeries* Series13Line; // the points of the rate area
    QAreaSeries* Series13;     // rate
    QLineSeries* Series14;     // running maximum
    QLineSeries* Series3;      // running minimum
    QValueAxis* BottomAxis10;  // Time (sec)
    QValueAxis* LeftAxis10;    // kbit/s
    int64_t Series14Tag = 100;                      // running maximum
    int64_t Series3Tag = datarate::kMinimumAtStart; // running minimum
    QLabel* ChartTitleLabel;
    QLabel* Label12; // running maximum
    QLabel* Label60; // running minimum
    QLabel* Label61; // marker
    int Label61Tag = 0; // file view: 0 load the file on the next tick, 1 play
    QPlainTextEdit* Memo4;
    QScrollBar* ScrollBar1;
    int64_t ScrollBar1Tag = 0; // records of the loaded file
    QCheckBox* CheckBox2;      // "Save to file"
    QToolButton* DfromFileSButton2;
    QToolButton* RTanalSButton2;
    QToolButton* StopSButton2;
    QToolButton* ContinueSButton2;
    SpeedButtonGroup* ModeButtons2;
    QPushButton* ClearButton_2;
    QPushButton* ViewButton2;
    QPushButton* ClearFileButton2;
    QPushButton* ResetCountersButton2;
    QSpinBox* UpDown2; // shifts the time axis
    int UpDown2Tag = 0;
    QSpinBox* UpDown3; // shifts the rate axis
    int UpDown3Tag = 0;
    QTimer* MarkerTimer;
    QGraphicsLineItem* markerLine;

    // The traffic page, whose time label, scroll bar and bar chart this page shares.
    void attach(TrafficPage* traffic);

    // The mode speed buttons: whichever is down sets what the poll loop does on this page.
    void InputDRButtons2Click();
    void ClearButton_2Click();
    void UpDown2Click(int position);
    void UpDown3Click(int position);
    void ViewButton2Click();
    void ScrollBar1Change();
    void MarkerTimerTimer();
    // The pointer over the chart, in the chart view's coordinates.
    void Chart10MouseMove(QPoint at);
    void ClearFileButton2Click();
    void ResetCountersButton2Click();
    void LoadInputDataRateFilefrom1Click();
    void SaveInputDataRateReportastxt1Click();

    // Answer step of a counter page read in real time.
    void inputDataRateAnswer();
    // Adds the latest reading to the history and writes a full history to Input_DR.dat.
    void SaveInputDataRateHistory(const datarate::Record& record);
    // File view step of the poll loop: 0 loads KXnet.DataRateFile, 1 plots the next readings.
    void ShowInputDataRate(int mode);
    // Fills KXnet.ReportLines from KXnet.DataRateWindow and refreshes the traffic chart and labels.
    void InputTrafficReport(int mode);

    std::string historyFile() const;
    // Every point of the chart: x, the rate, the running maximum and minimum.
    const std::vector<datarate::PlayedRate>& chartPoints() const { return points_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pollStopped() const;
    void clearBothCharts();
    // The chart holds only the points within its time axis; all are kept in points_.
    void showPointsInView();
    void plotExtremes(int64_t x);
    void showExtremes();
    void setLeftMax(int64_t maximum);
    void shiftWindow(const datarate::Record& record);
    void restartHistory();
    // While "Save to file" is ticked: says once that the readings are not
    // saved when the history file is not there, and again only after it was.
    void checkHistoryFileThere();
    void setMemoLines(const std::vector<std::string>& lines);
    // The colours (0xBBGGRR) of the rate, the maximum and the minimum.
    void setSeriesColours(const uint32_t (&colours)[3]);
    void setTimeText(const QString& text);
    void startFileView(const std::string& file);
    // Opens and checks a history file before anything shown changes; false
    // (and why, in the status line) when it is refused.
    bool takeHistoryFile(const std::string& file);

    TFormRd& rd_;
    TrafficPage* traffic_ = nullptr;
    QHBoxLayout* timeRow_;
    datarate::RateBase base_;
    datarate::HistoryFile history_; // the file shown, read a step at a time
    std::vector<datarate::PlayedRate> points_; // every point of the chart
    bool playFromStart_ = false; // the file was just loaded
    int64_t readings_ = 0; // the reading count while no traffic page keeps it
    std::string shownFile_; // the file of the status text of a truncated load
    bool missingTold_ = false; // the status line said that the history file is not there
};
