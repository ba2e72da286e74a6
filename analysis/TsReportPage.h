#pragma once
// The page that creates TS reports for the remultiplexer software.

#include <QWidget>

class TFormRd;

class TsReportPage : public QWidget {
    Q_OBJECT
public:
    explicit TsReportPage(TFormRd& rd, QWidget* parent = nullptr);

private:
    TFormRd& rd_;
};
