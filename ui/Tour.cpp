#include "ui/Tour.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTextStream>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>

#include "device/ConfigPage.h"
#include "ui/Base1.h"

namespace {

QString pictureName(size_t index, const QString& caption)
{
    QString name = caption;
    name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
    return QString("%1_%2.png").arg(index, 2, 10, QChar('0')).arg(name);
}

} // namespace

Tour::Tour(TFormR& window, const QString& folder) : w_(window), folder_(folder)
{
    queryLimit_.setSingleShot(true);
    queryLimit_.setInterval(kQueryLimitMs);
    connect(&queryLimit_, &QTimer::timeout, this, [this] { fail("the device did not answer the status query"); });
}

void Tour::start()
{
    if (!QDir().mkpath(folder_.path()))
        return fail("cannot make the folder " + folder_.path());
    log_.setFileName(folder_.filePath("tour.txt"));
    if (!log_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return fail("cannot write " + log_.fileName());
    w_.TreeView2->setCurrentItem(findPageNode(w_.TreeView2, page::code(1, 2)));
    queryLimit_.start();
    QTimer::singleShot(0, this, &Tour::clickQueryWhenLinkFree);
}

// The query waits for the link to be free (the query at start, a poll), so the
// next status answer shown is the answer to this click. An answer that did not
// come within the device's time (a busy machine) is asked for again.
void Tour::clickQueryWhenLinkFree()
{
    if (!queryLimit_.isActive())
        return;
    if (!w_.FormRd->busy() && !w_.FormRd->commandWaiting()) {
        if (!answerShown_)
            answerShown_ = connect(w_.TabSheet1, &ConfigPage::statusAnswerShown, this, &Tour::queryAnswered);
        w_.TabSheet1->QueryButton->click();
    }
    QTimer::singleShot(100, this, &Tour::clickQueryWhenLinkFree);
}

void Tour::queryAnswered()
{
    if (!queryLimit_.isActive())
        return;
    disconnect(answerShown_);
    queryLimit_.stop();
    writeLine({"QueryButton", w_.FormRd->Panel71->text(), w_.FormRd->ComLab->text()});
    for (QTreeWidgetItemIterator it(w_.TreeView2); *it; ++it)
        nodes_.push_back(*it);
    showNode();
}

void Tour::showNode()
{
    QTreeWidgetItem* node = nodes_[next_];
    w_.TreeView2->scrollToItem(node);
    w_.TreeView2->setCurrentItem(node);
    QTimer::singleShot(kPaintMs, this, &Tour::saveNode);
}

void Tour::saveNode()
{
    const QString caption = nodes_[next_]->text(0);
    const QString path = folder_.filePath(pictureName(next_, caption));
    if (!w_.screen()->grabWindow(w_.winId()).save(path, "PNG"))
        return fail("cannot save " + path);
    writeLine({caption, w_.PageControl1->currentWidget()->objectName(), w_.FormRd->ComLab->text()});
    if (++next_ < nodes_.size())
        return showNode();
    log_.close();
    // Straight out: the close question would wait for an operator.
    QCoreApplication::exit(0);
}

void Tour::writeLine(const QStringList& fields)
{
    QTextStream(&log_) << fields.join('\t') << '\n';
    log_.flush();
}

void Tour::fail(const QString& why)
{
    std::fprintf(stderr, "rq6203 --tour: %s\n", qPrintable(why));
    QCoreApplication::exit(kFailedExitCode);
}
