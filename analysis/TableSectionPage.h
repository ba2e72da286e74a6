#pragma once
// The table section analyzer page: the report of the table chosen on the
// page, decoded from the PSI capture last read, in the table memo.

#include <QWidget>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFormRd;

class TableSectionPage : public QWidget {
    Q_OBJECT
public:
    explicit TableSectionPage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel25; // lamp of the PSI reads
    QPlainTextEdit* Memo9; // table report
    QLabel* Label3;        // "PSI Analyzer"
    int tableShown = 1;    // Label3.Tag: code of the table shown
    QPushButton* ViewPATButton8;
    QPushButton* ViewPMTButton8;
    QPushButton* ViewCATButton8;

    void ViewPATButton8Click();
    void ViewPMTButton8Click();
    void ViewCATButton8Click();
    // Shows the table of tableShown again (a new capture was read).
    void showTableAgain();
    void SaveTableReportastxt1Click();

private:
    // Runs one table report into the memo; a report that fails on damaged data
    // leaves the lines it wrote and names the table in the status line.
    template <class Report> void showReport(int code, const char* errorText, Report report);
    TFormRd& rd_;
};
