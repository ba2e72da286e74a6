#pragma once
// The alarm report page: the error report of the TR 101 290 alarm cycles.

#include <QWidget>

class AlarmSettingsPage;
class TFormRd;

class AlarmReportPage : public QWidget {
    Q_OBJECT
public:
    explicit AlarmReportPage(TFormRd& rd, QWidget* parent = nullptr);

    // The settings page that holds the grid, the cycle lamp and the cycle's buttons.
    void attach(AlarmSettingsPage* settings);

private:
    TFormRd& rd_;
};
