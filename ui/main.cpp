#include <QApplication>

#include "platform/Seams.h"
#include "ui/Base1.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("RQ-6203");
    installQtSeams();
    TFormR FormR;
    FormR.FormCreate();
    FormR.show();
    return app.exec();
}
