#pragma once
// The one-touch device configurator page: the configuration sequence that
// programs the device step by step.

#include <QWidget>

class QLabel;
class TFormRd;

class OneTouchPage : public QWidget {
    Q_OBJECT
public:
    explicit OneTouchPage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel81; // lamp of the step "Load IP Connection List"

private:
    TFormRd& rd_;
};
