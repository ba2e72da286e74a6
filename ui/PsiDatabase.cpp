// The operator's road from an input to its channel data base: the capture
// read of the refresh buttons, the answer step that unpacks the capture and
// builds the data base, and the PSI analyzer data base files.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <exception>

#include "Base1.h"
#include "analysis/ChannelDbBuilder.h"
#include "analysis/PsiCapture.h"
#include "analysis/PsiConfigPage.h"
#include "analysis/PsiDatabaseFile.h"
#include "analysis/TablePacketPage.h"
#include "analysis/TableSectionPage.h"
#include "device/ConfigPage.h"
#include "device/Frames.h"
#include "device/WaitCodes.h"
#include "platform/Seams.h"
#include "platform/Text.h"
#include "ui/InputStrip.h"
#include "widgets/Palette.h"

namespace {

constexpr uint32_t kLampReading = 0xA0B0B0;
constexpr uint32_t kLampRead = 0x20A040;
constexpr uint32_t kLampFromFile = 0xC02020;

const char* const kDatFilter = "PSI Analyzer Data Base (*.dat)|*.dat|All files (*.*)|*.*";
const char* const kPartialReadText =
    "PSI Analyzer Packets not read completely !   The last PSI Data Base is kept.";

void showLines(QPlainTextEdit* memo, const char* text)
{
    QSignalBlocker block(memo);
    memo->setPlainText(QString::fromLatin1(text));
}

} // namespace

void TFormR::connectPsiDatabase()
{
    for (QPushButton* b : {TabSheet12->RefreshPSIButton6, TabSheet13->RefreshPSIButton7, TabSheet14->RefreshPSIButton8})
        connect(b, &QPushButton::clicked, this, &TFormR::RefreshPSIButton6Click);
    connect(menuEntry("Load PSI Analyzer Data Base from ... (*.dat)"), &QAction::triggered, this,
            &TFormR::LoadPSIAnalyzerDataBasefromdat1Click);
    connect(menuEntry("Save PSI Analyzer Data Base as ... (*.dat)"), &QAction::triggered, this,
            &TFormR::SavePSIAnalyzerDataBaseasdat1Click);
    FormRd->processor.registerStep(wcPsiDatabase, [this] { psiDatabaseAnswer(); });
    tsReportHook = [this](const MemStream& db, QTreeWidget* tree) { TsReport(db, tree, CaptureInput(FormRd->KXnet)); };
    connect(TabSheet13->ExPSI1_CheckBox8, &QCheckBox::clicked, this, &TFormR::ExPSI1_CheckBox8Click);
    connect(TabSheet14->ExPSI2_CheckBox8, &QCheckBox::clicked, this, &TFormR::ExPSI2_CheckBox8Click);
    connect(menuEntry("Save TS Sample as ... (*.ts)"), &QAction::triggered, TabSheet13,
            &TablePacketPage::SaveTSSampleasts1Click);
    setExtendedPsiMode(FormRd->KXnet.ExtendedPsiMode);
}

void TFormR::ExPSI1_CheckBox8Click() { setExtendedPsiMode(TabSheet13->ExPSI1_CheckBox8->isChecked()); }

void TFormR::ExPSI2_CheckBox8Click() { setExtendedPsiMode(TabSheet14->ExPSI2_CheckBox8->isChecked()); }

void TFormR::setExtendedPsiMode(bool on)
{
    // The mode also limits the PMT slots of the capture configuration (110 instead of 120).
    FormRd->KXnet.ExtendedPsiMode = on;
    TabSheet13->showExtendedMode(on);
    TabSheet14->showExtendedMode(on);
}

void TFormR::RefreshPSIButton6Click()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    const int channel = kx.Channel;
    // The capture's pages follow from the input number.
    if (!isDeviceInput(channel)) {
        rd.setStatus(notAnInputText(channel));
        return;
    }
    for (QLabel* lamp : {TabSheet14->Panel25, TabSheet13->Panel55, TabSheet12->Panel64})
        setLampColor(lamp, tColor(kLampReading));
    // The pages land in the read-back image: the capture shown and its data base
    // stay until the answer step takes a whole new capture.
    rd.setStatus("Read PSI Data Base command to  " + kx.IPaddress);
    // The read may wait for an exchange in flight: it keeps the input of the click.
    rd.startExchange(wcPsiDatabase, 200, [this, channel] {
        return FormRd->link.StartSDRAMRead(mm::psiData(channel), mm::psiDataPages, FormRd->KXnet.IPaddress);
    });
}

void TFormR::psiDatabaseAnswer()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    auto colourLamps = [this](uint32_t colour) {
        for (QLabel* lamp : {TabSheet12->Panel64, TabSheet13->Panel55, TabSheet14->Panel25})
            setLampColor(lamp, tColor(colour));
    };
    const bool fromFile = kx.datasize == wcPsiDatabase;
    if (!fromFile && !TakePsiCaptureRead(kx)) {
        rd.setStatus(kPartialReadText);
        return;
    }
    colourLamps(kLampRead);
    UnpackPsiSample(kx);

    if (fromFile) {
        // A capture loaded from a file selects the input it was read from.
        colourLamps(kLampFromFile);
        const int input = InputOfPsiCapture(kx.PsiCapture);
        kx.PsiCaptureInput = input;
        Image10Tag = input;
        kx.Channel = input;
        kx.ChannelMask = inputBit(input);
        redrawInputStrip();
        TabSheet12->showChannel(input);
        showLines(TabSheet14->Memo9, " \n Refresh the Data Base !");
        TabSheet12->TreeView1->clear();
    }

    // The input the capture was read from, whichever input was chosen meanwhile.
    const int channel = CaptureInput(kx);
    BuildChannelDatabase(kx, channel, "Channel " + std::to_string(channel),
                         utf8ToLatin1(TabSheet1->Edit2->text().toStdString()));
    if (tsReportHook) {
        try {
            tsReportHook(kx.mFR, TabSheet12->TreeView1);
        } catch (const std::exception&) {
            rd.setStatus("Error found in the TS !");
        }
    }
    TabSheet13->FormatButtonsClick();

    if (PageControl1->currentWidget() != TabSheet14)
        showLines(TabSheet14->Memo9, " New Data Base found !\n \n Select a Table !\n ");
    else
        TabSheet14->showTableAgain();
}

void TFormR::LoadPSIAnalyzerDataBasefromdat1Click()
{
    TFormRd& rd = *FormRd;
    rd.setStatus("");
    const std::string file =
        theDialogs().openFile("Load PSI Analyzer Data Base as ... (SDRAM data)", Folders.OpenDialog9, kDatFilter, "dat");
    if (file.empty())
        return;
    // An exchange in flight ends in the answer step the file runs too: the file waits until the link is free.
    rd.runCommand([this, file] {
        TFormRd& rd = *FormRd;
        TKXnet& kx = rd.KXnet;
        if (const std::string refused = LoadPsiDatabaseFile(file, kx.PsiCapture); !refused.empty()) {
            rd.setStatus(refused, TFormRd::StatusSource::Failure);
            return;
        }
        rd.setStatus("Load PSI Analyzer Data Base from   " + file);
        kx.datasize = wcPsiDatabase;
        kx.WaitCode = wcPsiDatabase;
        rd.AnswerTimerTimer();
    });
}

void TFormR::SavePSIAnalyzerDataBaseasdat1Click()
{
    TFormRd& rd = *FormRd;
    rd.setStatus("");
    // Only a whole capture makes a file that loads again; a read in flight may still bring one.
    const char* const noCapture = "No complete PSI Analyzer Data Base to save !   Refresh PSI Analyzer Packets first.";
    if (!rd.busy() && !HoldsCompletePsiCapture(rd.KXnet)) {
        rd.setStatus(noCapture);
        return;
    }
    const std::string file = theDialogs().saveFile("Save PSI Analyzer Data Base as ... (data from SDRAM - 1 MB)",
                                                   Folders.SaveDialog9, kDatFilter, "dat");
    if (file.empty())
        return;
    // The capture held once the exchange in flight has ended is saved.
    rd.runCommand([this, file, noCapture] {
        TFormRd& rd = *FormRd;
        if (!HoldsCompletePsiCapture(rd.KXnet))
            rd.setStatus(noCapture);
        else if (!SavePsiDatabaseFile(file, rd.KXnet.PsiCapture))
            rd.setStatus("Cannot write   " + file);
        else
            rd.setStatus("PSI Analyzer Data Base saved as   " + file);
    });
}
