#pragma once
// The IP network diagnostics page: the counters of the device's IP
// diagnostics module.

#include <QWidget>

class QLabel;
class TFormRd;

class IpDiagPage : public QWidget {
    Q_OBJECT
public:
    explicit IpDiagPage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Label91; // real-time mode caption

    // "Continue": the poll loop refreshes the diagnostics again.
    void ContinueButton3Click();

private:
    TFormRd& rd_;
};
