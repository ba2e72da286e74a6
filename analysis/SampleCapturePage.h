#pragma once
// The TS packet collector page: samples of the four packet collectors and the
// elementary stream analyzer.

#include <QWidget>

class TFormRd;

class SampleCapturePage : public QWidget {
    Q_OBJECT
public:
    explicit SampleCapturePage(TFormRd& rd, QWidget* parent = nullptr);

    // Redraws the sample's packet grid in the chosen format.
    void ESScrollBar9Change();

private:
    TFormRd& rd_;
};
