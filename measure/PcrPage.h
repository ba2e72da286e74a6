#pragma once
// The PCR analyzer page: repetition, accuracy and jitter of the program clock
// references of the chosen input.

#include <QWidget>

class QLabel;
class TFormRd;

class PcrPage : public QWidget {
    Q_OBJECT
public:
    explicit PcrPage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel2; // lamp of the PCR reads (hidden until the page is built)

private:
    TFormRd& rd_;
};
