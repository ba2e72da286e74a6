// The Help, Tools and About menus: the help document in the chosen language,
// the outside programs of the monitoring desk, the About box.

#include <QAction>
#include <QStandardPaths>
#include <vector>

#include "platform/Seams.h"
#include "ui/AboutBox.h"
#include "ui/Base1.h"

namespace {

struct OutsideTool {
    const char* entry;                  // menu entry
    const char* product;                // the program's name for the operator
    std::vector<const char*> programs;  // names it goes by on the PATH
    bool namesProgram;                  // "not found" says which names were looked for
};

const OutsideTool kOfflineAnalyzer{"RQ-6418B Transport Stream Analyzer", "RQ-6418B Transport Stream Analyzer",
                                   {"rq6418b"}, false};
const OutsideTool kWireshark{"Wireshark - Ethernet Analyzer", "Wireshark", {"wireshark"}, true};
const OutsideTool kVlc{"VLC Media Player", "VLC Media Player", {"vlc"}, true};
const OutsideTool kTsReader{"TS Reader Lite", "TS Reader Lite", {"tsreaderlite", "TSReaderLite"}, true};

std::string runningText(const OutsideTool& tool) { return std::string(tool.product) + " software is running."; }

// The operator learns what to install, or put on the PATH: the names the program looked for.
std::string notFoundText(const OutsideTool& tool)
{
    std::string text = tool.product;
    if (tool.namesProgram) {
        text += " (";
        for (size_t i = 0; i < tool.programs.size(); ++i)
            text += (i ? " or " : "") + std::string(tool.programs[i]);
        text += ")";
    }
    return text + " software not found !";
}

const char* const kMakerPage = "https://www.norvatelix.com/";

// The tool's program as the PATH finds it; empty when it is not installed.
std::string findTool(const OutsideTool& tool)
{
    for (const char* name : tool.programs) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path.toStdString();
    }
    return {};
}

void startTool(TFormRd& rd, const OutsideTool& tool)
{
    const std::string program = findTool(tool);
    rd.setStatus(!program.empty() && shellOpen(program) ? runningText(tool) : notFoundText(tool));
}

} // namespace

void TFormR::connectHelpAndTools()
{
    connect(menuEntry("English"), &QAction::triggered, this, &TFormR::English1Click);
    connect(menuEntry("Hungarian"), &QAction::triggered, this, &TFormR::Hungarian1Click);
    connect(menuEntry("RQ-6203"), &QAction::triggered, this, &TFormR::RQ6xxx1Click);
    connect(menuEntry("RQ-6203 Real-Time TS Analyzer"), &QAction::triggered, this,
            &TFormR::RQ6203_RealTimeTSanalyzer1Click);
    connect(menuEntry("Norvatelix Ltd."), &QAction::triggered, this, &TFormR::NorvatelixLtd1Click);
    connect(menuEntry(kOfflineAnalyzer.entry), &QAction::triggered, this,
            &TFormR::RQ6418BTransportStreamAnalyzer1Click);
    connect(menuEntry(kWireshark.entry), &QAction::triggered, this, &TFormR::WiresharkEthernetAnalyzer1Click);
    connect(menuEntry(kVlc.entry), &QAction::triggered, this, &TFormR::VLCMediaPlayer1Click);
    connect(menuEntry(kTsReader.entry), &QAction::triggered, this, &TFormR::TSReaderLite1Click);
}

void TFormR::English1Click()
{
    menuEntry("English")->setChecked(true);
    menuEntry("Hungarian")->setChecked(false);
}

void TFormR::Hungarian1Click()
{
    menuEntry("Hungarian")->setChecked(true);
    menuEntry("English")->setChecked(false);
}

void TFormR::RQ6xxx1Click()
{
    const char* document = menuEntry("English")->isChecked() ? "6203Help_a.pdf" : "6203Help_m.pdf";
    if (shellOpen(BaseFolder + "/Help/" + document))
        FormRd->setStatus("");
    else
        FormRd->setStatus("Cannot open: 6203Help_ .pdf !");
}

void TFormR::RQ6203_RealTimeTSanalyzer1Click()
{
    AboutBox->show();
    setEnabled(false);
}

void TFormR::NorvatelixLtd1Click() { shellOpen(kMakerPage); }

void TFormR::RQ6418BTransportStreamAnalyzer1Click() { startTool(*FormRd, kOfflineAnalyzer); }
void TFormR::WiresharkEthernetAnalyzer1Click() { startTool(*FormRd, kWireshark); }
void TFormR::VLCMediaPlayer1Click() { startTool(*FormRd, kVlc); }
void TFormR::TSReaderLite1Click() { startTool(*FormRd, kTsReader); }
