#pragma once
// The About dialog of the program, shown from the About menu while the main
// window is disabled. A double click on the version line switches the program
// into developing mode.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // window: the main window, given back to the operator when the dialog closes.
    explicit TAboutBox(QWidget* window);

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* TypeLine;
    QPushButton* OKButton;

    void OKButtonClick();
    void About_OnClose();
    void VersionDblClick();

signals:
    // The version line was double-clicked: the program is in developing mode.
    void developingModeOn();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};
