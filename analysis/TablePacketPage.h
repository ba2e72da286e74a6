#pragma once
// The table packet analyzer page: the captured PSI packets as a byte grid.

#include <QWidget>

class QLabel;
class QPushButton;
class TFormRd;

class TablePacketPage : public QWidget {
    Q_OBJECT
public:
    explicit TablePacketPage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel55; // lamp of the PSI reads
    QPushButton* RefreshPSIButton7; // reads the input's PSI capture
    QLabel* Label68; // help caption of the colour packet selector

    // Redraws the packet grid in the format the format buttons choose.
    void FormatButtonsClick();

private:
    TFormRd& rd_;
};
