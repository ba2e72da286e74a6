/*
 * Puts Qt behind the program's seams. A Dialogs implementation uses QMessageBox and QFileDialog, a
 * check tells whether a path is a runnable program, and a shell-open function sends web addresses,
 * programs and documents to different Qt services. Each dialog takes the active window as its
 * parent and is placed over it when there is one. installQtSeams hands the dialogs and the
 * shell-open function to Seams, replacing its silent defaults.
 */
#include "Seams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace {

QWidget* mainWindow()
{
    // The active window is null when no window of the program has focus; dialogs then have no
    // parent.
    return QApplication::activeWindow();
}

void placeOverWindow(QWidget* box, int x, int y)
{
    // (x, y) are offsets from the top-left corner of the window frame. Without an active window
    // the box keeps Qt's default place.
    if (QWidget* w = mainWindow())
        box->move(w->frameGeometry().left() + x, w->frameGeometry().top() + y);
}

// Filters come as "Text (*.ini)|*.ini" pairs: a caption, then its patterns.
QString qtFilter(const std::string& filter)
{
    // "Text (*.ini)|*.ini;*.txt" becomes "Text (*.ini *.txt)". The caption loses its own bracketed
    // part and takes the patterns, with ';' turned into blanks. Pairs are joined with ";;", and a
    // caption left without patterns is dropped.
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QString("%1 (%2)").arg(parts[i].section(" (", 0, 0), parts[i + 1].replace(';', ' '));
    // A filter without any '|' pair goes to Qt unchanged.
    if (out.isEmpty() && !filter.empty())
        out << QString::fromStdString(filter);
    return out.join(";;");
}

class QtDialogs : public Dialogs {
public:
    Answer ask(const std::string& text, bool withCancel, int x, int y) override
    {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(),
                        QString::fromStdString(keepMarksWithTheirWords(text)),
                        QMessageBox::Yes | QMessageBox::No | (withCancel ? QMessageBox::Cancel : QMessageBox::NoButton),
                        mainWindow());
        placeOverWindow(&box, x, y);
        // exec returns the button pressed; any result other than Yes or No answers Cancel.
        switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
        }
    }
    void message(const std::string& text, int x, int y) override
    {
        QMessageBox box(QMessageBox::Information, QApplication::applicationName(),
                        QString::fromStdString(keepMarksWithTheirWords(text)),
                        QMessageBox::Ok, mainWindow());
        placeOverWindow(&box, x, y);
        box.exec();
    }
    std::string openFile(const std::string& title, const std::string& startDir, const std::string& filter,
                         const std::string&) override
    {
        // Qt returns an empty string when the operator cancels, which becomes the empty result.
        return QFileDialog::getOpenFileName(mainWindow(), QString::fromStdString(title),
                                            QString::fromStdString(startDir), qtFilter(filter))
            .toStdString();
    }
    std::string saveFile(const std::string& title, const std::string& startDir, const std::string& filter,
                         const std::string& defaultExt) override
    {
        QFileDialog dlg(mainWindow(), QString::fromStdString(title), QString::fromStdString(startDir),
                        qtFilter(filter));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // Qt adds the default suffix only when the chosen name has none.
        dlg.setDefaultSuffix(QString::fromStdString(defaultExt));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return {};
        return dlg.selectedFiles().first().toStdString();
    }
};

} // namespace

bool isProgramFile(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    // Only an existing regular file with execute permission qualifies. Its first four bytes must
    // then be the ELF header, or it must start with "#!". A file that cannot be opened counts as
    // no program.
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile f(info.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    return head == "\x7f" "ELF" || head.startsWith("#!");
}

void installQtSeams()
{
    installDialogs(std::make_shared<QtDialogs>());
    installShellOpen([](const std::string& target) {
        const QString t = QString::fromStdString(target);
        // Anything containing "://" is treated as a URL and goes straight to the desktop.
        if (t.contains("://"))
            return QDesktopServices::openUrl(QUrl(t));
        // A program starts in its own folder; a document opens in the desktop's
        // viewer, which would only report a missing file after the fact.
        const QFileInfo file(t);
        if (isProgramFile(target))
            return QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath());
        // A path that is not an existing regular file gives false at once, without asking the
        // desktop.
        return file.isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
    });
}
