#pragma once
// The PSI analyzer configuration page: the capture configuration of the
// chosen input and the TS tree of its tables.

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class MemStream;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TFormRd;

class PsiConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit PsiConfigPage(TFormRd& rd, QWidget* parent = nullptr);

    QLabel* Panel64; // lamp of the PSI reads
    QPushButton* RefreshPSIButton6; // reads the input's PSI capture
    QPushButton* ConfigChButton6;          // "Load Channel n Configuration"
    QPushButton* PSIAnal1_64ConfigButton6; // "Load Ch 1...64 Configuration"
    QPushButton* ViewPSIconfigButton6;     // "View PSI Analyzer Configuration"
    QPushButton* ErasePSIdataButton7;      // "Erase PSI Analyzer Packets"
    QPlainTextEdit* Memo3;                 // configuration report
    QTreeWidget* TreeView1; // TS tree
    QLabel* Label7;         // help caption

    // The configuration button names the input it loads.
    void showChannel(int channel);
    // Shows report lines in the memo on a background colour (0xBBGGRR).
    void showReport(const std::vector<std::string>& lines, uint32_t bbggrr);

private:
    TFormRd& rd_;
};

// Fills the tree with the TS tree of the channel data base image db (full
// header at 0, body at 4096), channel being the input it was read from. The
// columns are measured in the font of the tree's window.
void TsReport(const MemStream& db, QTreeWidget* tree, int channel);
