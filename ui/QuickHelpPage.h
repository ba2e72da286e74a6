#pragma once
// The quick help page.

#include <QWidget>

class TFormRd;

class QuickHelpPage : public QWidget {
    Q_OBJECT
public:
    explicit QuickHelpPage(TFormRd& rd, QWidget* parent = nullptr);

private:
    TFormRd& rd_;
};
