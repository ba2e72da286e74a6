#pragma once
// The PCR analyzer page: repetition, accuracy and jitter of the program clock
// references of the chosen input.

#include <QWidget>

class TFormRd;

class PcrPage : public QWidget {
    Q_OBJECT
public:
    explicit PcrPage(TFormRd& rd, QWidget* parent = nullptr);

private:
    TFormRd& rd_;
};
