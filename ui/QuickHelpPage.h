#pragma once
// The quick help page.

#include <QWidget>

class QPlainTextEdit;
class TFormRd;

class QuickHelpPage : public QWidget {
    Q_OBJECT
public:
    explicit QuickHelpPage(TFormRd& rd, QWidget* parent = nullptr);

    QPlainTextEdit* Memo12; // the operator's first steps
    // Writes the quick help text into Memo12.
    void fillQuickHelp();

private:
    TFormRd& rd_;
};
