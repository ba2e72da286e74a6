#pragma once
// The start page "Measuring Platform": the picture panel, and the developer
// panel that only the developing mode brings up: the data base streams word
// by word in a grid whose rows are coloured by the table area they hold.

#include <QWidget>

struct DatabaseDump;
class ByteGrid;
class QFrame;
class QLabel;
class QPushButton;
class TFormRd;

class StartPage : public QWidget {
    Q_OBJECT
public:
    explicit StartPage(TFormRd& rd, QWidget* parent = nullptr);

    QFrame* Panel13; // picture panel
    QFrame* Panel16; // developer panel
    QLabel* Label18; // title of the stream shown
    QLabel* Label19; // its size
    ByteGrid* TSreportStringGrid;
    QPushButton* Button3;                // "View KXnet.mFr"
    QPushButton* mSrButton;              // "View KXnet.mSr"
    QPushButton* Create_mSr_View_Button; // "New Single Report"
    QPushButton* Button1;                // "View SecRep"
    QPushButton* Button5;                // "View KXnet.mFrep"
    QPushButton* Button4;                // "Draw Tree"
    QPushButton* Button7;                // "View m290"
    QPushButton* MintasrpButton;         // "Load sample srp"

    // Shows a dump in the grid, each cell in the colour of its table area.
    void showDump(const DatabaseDump& d);
    // The developer panel in place of the picture, or the picture again.
    void showDeveloperPanel(bool on);

private:
    TFormRd& rd_;
};
