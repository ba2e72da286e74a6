#pragma once
// The table section analyzer page: the report of the table chosen on the
// page, decoded from the PSI capture last read, in the table memo.

#include <QWidget>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFormRd;
struct TKXnet;

class TableSectionPage : public QWidget {
    Q_OBJECT
public:
    explicit TableSectionPage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel25; // lamp of the PSI reads
    QPushButton* RefreshPSIButton8; // reads the input's PSI capture
    QPushButton* Button10; // "Erase PSI Analyzer Packets" of the input
    QPlainTextEdit* Memo9; // table report
    QLabel* Label3;        // "PSI Analyzer"
    int tableShown = 1;    // Label3.Tag: code of the table shown
    QPushButton* ViewPATButton8;
    QPushButton* ViewPMTButton8;
    QPushButton* ViewCATButton8;
    QPushButton* ViewSDTButton8;
    QPushButton* ViewNITButton8;
    QPushButton* ViewTDT_TOTButton8;
    QPushButton* ViewBATButton8;
    QPushButton* ViewEITButton8;
    QPushButton* ViewMIPButton8;
    // Buttons of the tables of other networks and transport streams.
    QWidget* Panel24;
    QPushButton* ViewNITotherButton8;
    QPushButton* ViewSDTotherButton8;
    QPushButton* ViewEITotherButton8;
    QPushButton* ViewDITButton8; // not shown: the device has no DIT capture
    QCheckBox* ExPSI2_CheckBox8; // "Extended PSI Analyzer Mode"

    void ViewPATButton8Click();
    void ViewPMTButton8Click();
    void ViewSDTButton8Click();
    void ViewNITButton8Click();
    void ViewCATButton8Click();
    void ViewTDT_TOTButton8Click();
    void ViewBATButton8Click();
    void ViewEITButton8Click();
    void ViewEITotherButton8Click();
    void ViewMIPButton8Click();
    void ViewNITotherButton8Click();
    void ViewSDTotherButton8Click();
    void ViewDITButton8Click();
    // Shows the table of tableShown again (a new capture was read).
    void showTableAgain();
    void SaveTableReportastxt1Click();
    // The extended mode as the check box shows it, without running its handler.
    void showExtendedMode(bool on);

private:
    // Runs one table report into the memo; a report that fails on damaged data
    // leaves the lines it wrote and names the table in the status line.
    using Report = void (*)(TKXnet&, std::vector<std::string>&, int64_t, int64_t);
    struct TableRun {
        Report report;
        int slot;          // capture slot of the table
        bool otherTables;  // into the list of the other networks' tables
    };
    void showReport(int code, const char* errorText, std::initializer_list<TableRun> runs);
    template <class Run> void showReportWith(int code, bool otherTables, Run run);
    TFormRd& rd_;
};
