#include "Seams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace {

QWidget* mainWindow()
{
    return QApplication::activeWindow();
}

void placeOverWindow(QWidget* box, int x, int y)
{
    if (QWidget* w = mainWindow())
        box->move(w->frameGeometry().left() + x, w->frameGeometry().top() + y);
}

// Filters come as "Text (*.ini)|*.ini" pairs: a caption, then its patterns.
QString qtFilter(const std::string& filter)
{
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QString("%1 (%2)").arg(parts[i].section(" (", 0, 0), parts[i + 1].replace(';', ' '));
    if (out.isEmpty() && !filter.empty())
        out << QString::fromStdString(filter);
    return out.join(";;");
}

class QtDialogs : public Dialogs {
public:
    Answer ask(const std::string& text, bool withCancel, int x, int y) override
    {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), QString::fromStdString(text),
                        QMessageBox::Yes | QMessageBox::No | (withCancel ? QMessageBox::Cancel : QMessageBox::NoButton),
                        mainWindow());
        placeOverWindow(&box, x, y);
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
        QMessageBox box(QMessageBox::Information, QApplication::applicationName(), QString::fromStdString(text),
                        QMessageBox::Ok, mainWindow());
        placeOverWindow(&box, x, y);
        box.exec();
    }
    std::string openFile(const std::string& title, const std::string& startDir, const std::string& filter,
                         const std::string&) override
    {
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
        dlg.setDefaultSuffix(QString::fromStdString(defaultExt));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return {};
        return dlg.selectedFiles().first().toStdString();
    }
};

} // namespace

void installQtSeams()
{
    installDialogs(std::make_shared<QtDialogs>());
    installShellOpen([](const std::string& target) {
        QString t = QString::fromStdString(target);
        QUrl url = t.contains("://") ? QUrl(t) : QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath());
        return QDesktopServices::openUrl(url);
    });
}
