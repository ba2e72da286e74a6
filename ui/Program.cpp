/*
 * Checks the arguments, creates and shows the main window, starts a tour when --tour names a
 * folder, and returns the event loop's exit code.
 */
#include "Program.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "platform/Seams.h"
#include "ui/Base1.h"
#include "ui/Tour.h"

int runProgram(QApplication& app)
{
    QApplication::setApplicationName("RQ-6203");
    const QStringList args = QApplication::arguments();
    const qsizetype tourAt = args.indexOf("--tour");
    // indexOf gives -1 without --tour, and position 0 is the program; --tour as the last argument
    // names no folder, so the program ends with code 2 before any window exists.
    if (tourAt > 0 && tourAt + 1 >= args.size()) {
        std::fprintf(stderr, "rq6203: --tour needs a folder\n");
        return 2;
    }
    installQtSeams();
    TFormR FormR;
    FormR.FormCreate();
    FormR.show();
    std::unique_ptr<Tour> tour;
    if (tourAt > 0) {
        tour = std::make_unique<Tour>(FormR, args[tourAt + 1]);
        QTimer::singleShot(0, tour.get(), &Tour::start);
    }
    return app.exec();
}
