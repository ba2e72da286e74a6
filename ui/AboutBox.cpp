#include "AboutBox.h"

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox");
    setWindowTitle("About RQ-6203 Software");
    setFixedSize(403, 129);
}
