#pragma once
// Serves the test that runs the program and the simulator as separate
// processes: with "--tour FOLDER" the program queries the device, then shows
// every page of the navigation tree, saves the X server's picture of the
// window for each page as FOLDER/NN_<node>.png, writes what it saw to
// FOLDER/tour.txt and ends with exit code 0 (3 with the reason on stderr
// when a step fails).

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <vector>

class TFormR;
class QTreeWidgetItem;

class Tour : public QObject {
public:
    static constexpr int kQueryLimitMs = 30000;
    static constexpr int kPaintMs = 300;
    static constexpr int kFailedExitCode = 3;

    Tour(TFormR& window, const QString& folder);
    // The first step, run from the event loop.
    void start();

private:
    void clickQueryWhenLinkFree();
    void queryAnswered();
    void showNode();
    void saveNode();
    void writeLine(const QStringList& fields);
    void fail(const QString& why);

    TFormR& w_;
    QDir folder_;
    QFile log_;
    QTimer queryLimit_;
    QMetaObject::Connection answerShown_;
    std::vector<QTreeWidgetItem*> nodes_;
    size_t next_ = 0;
};
