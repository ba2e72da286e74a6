#include <QApplication>

#include "ui/Program.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return runProgram(app);
}
