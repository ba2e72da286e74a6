#pragma once
// The input stream data rate analyzer page: the chosen input's data rate over
// time and its history file.

#include <QWidget>

class QToolButton;
class SpeedButtonGroup;
class TFormRd;

class InputDataRatePage : public QWidget {
    Q_OBJECT
public:
    explicit InputDataRatePage(TFormRd& rd, QWidget* parent = nullptr);

    QToolButton* ContinueSButton2;
    QToolButton* StopSButton2;
    SpeedButtonGroup* ModeButtons2;

    // The mode speed buttons: whichever is down sets what the poll loop does on this page.
    void InputDRButtons2Click();

private:
    TFormRd& rd_;
};
