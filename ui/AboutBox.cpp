#include "AboutBox.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "widgets/Pictures.h"

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(name);
    return l;
}

} // namespace

// The dialog is a window of its own, not a child of the main window: a child
// would be disabled together with the window it stands in front of.
TAboutBox::TAboutBox(QWidget* window) : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), window_(window)
{
    setObjectName("AboutBox");
    setWindowTitle("About RQ-6203 Software");
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setPixmap(QPixmap::fromImage(pictures::programIcon()));
    ProgramIcon->setGeometry(10, 10, 32, 32);
    ProductName = makeLabel(Panel1, "ProductName",
                            "Product Name :      64-Channel   Real-Time TS Analyzer Controller");
    Version = makeLabel(Panel1, "Version", "Version Number :    V 1.0 Beta  (under development)");
    TypeLine = makeLabel(Panel1, "TypeLine", "Type:                      RQ-6203");
    // 403 x 129, wider only where the desktop's font needs it for a whole line.
    int textWidth = 325;
    for (QLabel* l : {ProductName, Version, TypeLine})
        textWidth = std::max(textWidth, l->sizeHint().width());
    const int width = 403 + textWidth - 325;
    setFixedSize(width, 129);
    Panel1->setGeometry(8, 8, width - 16, 81);
    int y = 8;
    for (QLabel* l : {ProductName, Version, TypeLine}) {
        l->setGeometry(56, y, textWidth, 20);
        y += 22;
    }
    Version->installEventFilter(this);

    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry((width - 75) / 2, 96, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::OKButtonClick()
{
    window_->setEnabled(true);
    close();
}

void TAboutBox::About_OnClose() { window_->setEnabled(true); }

void TAboutBox::VersionDblClick()
{
    Version->setText("Version Number :    V 1.01 - Developing Mode");
    emit developingModeOn();
}

void TAboutBox::closeEvent(QCloseEvent* event)
{
    About_OnClose();
    QDialog::closeEvent(event);
}

// Escape ends the dialog without a close event: the window comes back all the same.
void TAboutBox::done(int result)
{
    About_OnClose();
    QDialog::done(result);
}

// The window as the operator sees it, frame and all, stands in the middle of the screen.
void TAboutBox::showEvent(QShowEvent* event)
{
    const QRect frame = frameGeometry();
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - (frame.center() - frame.topLeft()));
    QDialog::showEvent(event);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Version && event->type() == QEvent::MouseButtonDblClick)
        VersionDblClick();
    return QDialog::eventFilter(watched, event);
}
