#include "QuickHelpPage.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "widgets/Widgets.h"

namespace {

const char* const kQuickHelp[] = {
    "       Quick Help",
    " ",
    " 1.   Connect your PC to the Device Control Input.",
    " 2.   Select the Configuration menu and click Query to check the communication with the device.",
    " 3.   If the check-box <Send Query automatically at Start> is checked, the software sends out this Query "
    "command automatically.",
    " 4.   Set the Device Timer if needed.",
    " ",
    " 5.   Create and load IP Connection List if you have not done this earlier.",
    " ",
    " 6.   Select the IP Network Data Traffic Analyzer page to see the data traffic at the IP Input.",
    " 7.   Select the Input Data Rate Analyzer page to see the data rates of the 64 inputs.",
    " 8.   Select the IP Network Diagnostics page to see the special data at the IP Inputs",
    " ",
    " 9.   Use the PID Analyzer to see the parameters by PIDs.",
    " 10.  Use the PSI Analyzer to see the tables.",
    " 11.     Configure the PSI analyzer and click <Refresh PSI Analyzer Packets> to draw the TS Tree.",
    " 12.     Use the Table Packet Analyzer page to see the TS packets of the tables.",
    " 13.     Use the Table Section Analyzer page to see the contents of the Tables.",
    " 14.  The Arrival Time Analyzer permits you to see the data traffic of the IP Packets and TS Packets.",
    " 15.  The PCR Analyzer displays the PCR Repetition Time, the PCR Accuracy and the PCR Overall Jitter.",
    " 16.  The TS Analyzer can write into file a smaller or bigger sample from the TS or from the selected "
    "Elementary Stream.",
    " 17.  Make an Alarm Settings program to analyze your system in real-time mode.",
    " 18.  The Alarm Report shows you the errors in your system.",
    " ",
    " 19.  The TS Analyzer can produce TS Reports about your input streams for being used with the Norvatelix "
    "Remultiplexer software.",
    " ",
    " 20.  You do not like to make the configuration!",
    " 21.  Use One Touch Device Configurator page to make the configuration in one step!",
    " 22.     The most important basic data: the IP Connection List - write it manually or load it from file.",
    " ",
    " ",
};

} // namespace

QuickHelpPage::QuickHelpPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Memo12(named(new QPlainTextEdit(this), "Memo12")), rd_(rd)
{
    setObjectName("TabSheet19");
    addBackdrop(this, "Image24");
    Memo12->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Memo12, 1);
}

void QuickHelpPage::fillQuickHelp()
{
    Memo12->clear();
    QStringList lines;
    for (const char* line : kQuickHelp)
        lines << QString::fromLatin1(line);
    Memo12->setPlainText(lines.join('\n'));
}
