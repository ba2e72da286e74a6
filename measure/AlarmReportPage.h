#pragma once
// The alarm report page: the error report of the TR 101 290 alarm cycles.

#include <QWidget>

class TFormRd;

class AlarmReportPage : public QWidget {
    Q_OBJECT
public:
    explicit AlarmReportPage(TFormRd& rd, QWidget* parent = nullptr);

private:
    TFormRd& rd_;
};
