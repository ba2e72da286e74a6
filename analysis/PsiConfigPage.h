#pragma once
// The PSI analyzer configuration page: the capture configuration of the
// chosen input and the TS tree of its tables.

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;
class TFormRd;

class PsiConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit PsiConfigPage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel64; // lamp of the PSI reads
    QPushButton* RefreshPSIButton6; // reads the input's PSI capture
    QPushButton* ConfigChButton6;
    QTreeWidget* TreeView1; // TS tree
    QLabel* Label7;         // help caption

    // The configuration button names the input it loads.
    void showChannel(int channel);

private:
    TFormRd& rd_;
};
