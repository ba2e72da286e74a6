#pragma once
// The table packet analyzer page: the captured PSI packets as a byte grid.

#include <QWidget>

class QLabel;
class TFormRd;

class TablePacketPage : public QWidget {
    Q_OBJECT
public:
    explicit TablePacketPage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel55; // lamp of the PSI reads (hidden until the page is built)
    QLabel* Label68; // help caption of the colour packet selector

    // Redraws the packet grid in the format the format buttons choose.
    void FormatButtonsClick();

private:
    TFormRd& rd_;
};
