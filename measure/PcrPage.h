#pragma once
// The PCR analyzer page: reads the chosen input's ring of PCR time records
// from the device (once or every two seconds), keeps them in the PCR data
// base and its file, lists the PIDs that carry PCRs and shows the repetition
// time, accuracy and overall jitter of the PID the operator picks, in the
// report and as a chart.

#include <QComboBox>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "measure/PcrAnalysis.h"

class QChartView;
class QCheckBox;
class QLabel;
class QLineSeries;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QValueAxis;
class TFormRd;

// A combo box that says when its list is about to drop down.
class DropDownComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override
    {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

class PcrPage : public QWidget {
    Q_OBJECT
public:
    explicit PcrPage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel2; // lamp of the PCR reads
    QPushButton* ReadPCRButton8;
    QPushButton* RealTimePCRButton8;
    QPushButton* StopPCRButton8;
    QPushButton* ErasePCRSDRAMButton8;
    QLabel* Label85; // where the data base came from
    DropDownComboBox* ComboBox2;
    int32_t ComboBox2Tag = -1; // the selected PCR PID, -1 none
    QRadioButton* RadioButton6; // repetition time
    QRadioButton* RadioButton7; // accuracy
    QRadioButton* RadioButton8; // overall jitter
    QRadioButton* AutoRB8;
    QRadioButton* PCR500RB8;
    QRadioButton* PCR5000RB8;
    QRadioButton* PCR50000RB8;
    QRadioButton* PCR500000RB8;
    QRadioButton* PCR5msRB8;
    QRadioButton* PCR500msRB8;
    QCheckBox* CheckBox12; // view full sample
    QCheckBox* CheckBox13; // time correction
    QPushButton* DrawButton8;
    QPushButton* ClearButton8;
    QSpinBox* UpDown1; // moves the chart's bottom axis
    int UpDown1Tag = 0;
    QPushButton* SavePCRReportAsButton8;
    QPlainTextEdit* Memo10; // the PCR report
    QLabel* Label88;        // what the chart shows
    QChartView* Chart3;
    QLineSeries* Series6;
    QValueAxis* LeftAxis3;
    QValueAxis* BottomAxis3;
    bool OpenDialog5Tag = false; // the data base was loaded from a file
    int dataChannel = 0;         // the input whose ring the data base holds (0: none read yet)

    // The mode word from the controls: what is drawn and the error axis scale.
    int modeWord() const;

    void ReadPCRButton8Click();
    void RealTimePCRButton8Click();
    void StopPCRButton8Click();
    void ErasePCRSDRAMButton8Click();
    void ComboBox2DropDown();
    void ComboBox2Click(int itemIndex);
    // A key typed into the PID box; Enter takes the number typed.
    void ComboBox2KeyPress(int key);
    void PCRmodeChange();
    void AutoRB8Click();
    void DrawButton8Click();
    void UpDown1Click(int position);
    void ClearButton8Click();
    void SavePCRReportAsButton8Click();
    void SavePCRDataBaseas1Click();
    void LoadPCRDataBasefrom1Click();

    // Copies the ring image of the input read into the data base and saves it
    // as PCR/PCRdata.dat; false (status line says why) when the read was not whole.
    bool SavePcrData(int channel);
    // Rebuilds the report into KXnet.ReportLines2 and the memo, and the chart.
    // realTimeRead: the report follows a read of the real-time mode; its
    // status text then never wipes one that an operator's action wrote.
    void PcrReport(bool realTimeRead = false);

    // Answer steps.
    void pcrDataAnswer();
    void deviceTimeAnswer();
    void eraseAnswer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startRingRead();
    void showChart(const pcr::PcrAnalysis& analysis, uint16_t pid);
    void fillWork(const pcr::PcrReport& report);
    std::string addressText(int channel) const;
    std::string userName(int channel) const;

    TFormRd& rd_;
    std::string dataTime_; // when the data base was read or loaded, as the report shows it
};
