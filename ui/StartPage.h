#pragma once
// The start page "Measuring Platform": the picture panel, and the developer
// panel that only the developing mode may bring up.

#include <QWidget>

class QFrame;
class TFormRd;

class StartPage : public QWidget {
    Q_OBJECT
public:
    explicit StartPage(TFormRd& rd, QWidget* parent = nullptr);

    QFrame* Panel13; // picture panel
    QFrame* Panel16; // developer panel

private:
    TFormRd& rd_;
};
