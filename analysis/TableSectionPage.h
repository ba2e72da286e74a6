#pragma once
// The table section analyzer page: the report of the table chosen on the
// page, in the table memo.

#include <QWidget>

class QPlainTextEdit;
class TFormRd;

class TableSectionPage : public QWidget {
    Q_OBJECT
public:
    explicit TableSectionPage(TFormRd& rd, QWidget* parent = nullptr);

    QPlainTextEdit* Memo9; // table report

private:
    TFormRd& rd_;
};
