// The operator's settings file and the start-up loads of the program folder.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <array>
#include <filesystem>

#include "analysis/PsiConfig.h"
#include "analysis/PsiConfigFile.h"
#include "analysis/SampleCapturePage.h"
#include "analysis/TablePacketPage.h"
#include "device/ConfigPage.h"
#include "device/DeviceSettingsPage.h"
#include "device/SettingsFile.h"
#include "measure/AlarmLimits.h"
#include "measure/AlarmReportPage.h"
#include "measure/AlarmSettingsPage.h"
#include "measure/ArrivalTimePage.h"
#include "measure/PcrPage.h"
#include "platform/IniFile.h"
#include "platform/Seams.h"
#include "ui/Base1.h"
#include "ui/QuickHelpPage.h"

namespace {

template <class W, class V> void setQuietly(W* widget, void (W::*set)(V), V value)
{
    QSignalBlocker block(widget);
    (widget->*set)(value);
}

void setChecked(QAbstractButton* box, bool on) { setQuietly<QAbstractButton, bool>(box, &QAbstractButton::setChecked, on); }
void setChecked(QAction* entry, bool on) { setQuietly<QAction, bool>(entry, &QAction::setChecked, on); }

std::string joined(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& t : texts)
        if (!t.empty())
            out += (out.empty() ? "" : "   ") + t;
    return out;
}

// The scale buttons of the PCR page by their number in the file: 0 "Auto" .. 6 "500 ms".
std::array<QRadioButton*, 7> pcrScaleButtons(const PcrPage* p)
{
    return {p->AutoRB8, p->PCR500RB8, p->PCR5000RB8, p->PCR50000RB8, p->PCR500000RB8, p->PCR5msRB8, p->PCR500msRB8};
}

// The measured-value buttons of the PCR page with their number in the file.
std::array<std::pair<int, QRadioButton*>, 3> pcrModeButtons(const PcrPage* p)
{
    return {{{1, p->RadioButton6}, {2, p->RadioButton7}, {4, p->RadioButton8}}};
}

std::string text(const QLineEdit* edit) { return edit->text().toLatin1().toStdString(); }

} // namespace

void TFormR::connectSettings()
{
    terminate = [] { QCoreApplication::exit(0); };
    connect(menuEntry("Load Settings"), &QAction::triggered, this, &TFormR::LoadSettings1Click);
    connect(menuEntry("Save Settings"), &QAction::triggered, this, &TFormR::SaveSettings1Click);
    connect(menuEntry("Save Settings and Exit"), &QAction::triggered, this, &TFormR::SaveSettingsandExit1Click);
    connect(menuEntry("Exit"), &QAction::triggered, this, &TFormR::Exit1Click);
    saveSettingsHook = [this](const std::string& fileName) { return SaveSettingsToIni(fileName); };

    std::vector<std::function<StatusNote()>>& loads = FormRd->startupLoads;
    loads.push_back([this] {
        // Every input starts with the default capture words; "PSIconf.dat" replaces what it holds.
        DefaultPsiConfig(FormRd->KXnet, 1, 64);
        return LoadSettingsFromIni(FormRd->KXnet.SettingsFile);
    });
    loads.push_back([this] { return loadProgramIpConnectionList(true); });
    loads.push_back([this] { return TabSheet15->loadStartLimits(); });
    loads.push_back([this] {
        if (CheckBox9->isChecked() && !settingsRefusedAtStart_)
            TabSheet1->QueryButtonClick();
        return std::string();
    });
}

StatusNote TFormR::LoadSettingsFromIni(const std::string& fileName)
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    kx.MeasRunning = false;
    const IniFile ini(fileName);
    std::string refused = ini.refusalText("Cannot open  ", "settings file");
    // A file without a section would give every value its default: once
    // settings are shown, that is no reason to replace them.
    if (refused.empty() && settingsShown_ && ini.readOutcome() == FileRead::Read && !ini.hasSections())
        refused = fileName + " holds no settings";
    std::vector<std::string> failed;
    StatusNote corrected;
    if (refused.empty()) {
        const SettingsRead read = ReadSettings(ini);
        showSettings(read.values);
        if (!read.unusable.empty())
            failed.push_back(unusableText(fileName, read.unusable));
        corrected = correctionsNote(read.corrections);
        // The device names of the status answer come from the same file.
        rd.LoadDeviceNames();
    } else {
        // A file that cannot be read as settings replaces nothing that is
        // shown; before the first load the window takes the defaults, as for
        // a missing file.
        failed.push_back((settingsShown_ ? "Settings kept:  " : "Defaults kept:  ") + refused);
        if (!settingsShown_) {
            settingsRefusedAtStart_ = true;
            showSettings(SettingsValues{});
        }
    }
    kx.SettingsLoadError = failed.empty() ? 0 : 1;

    kx.PageIndex = 0;
    ShowPage();
    rd.poll.restart(1000);

    const std::string psiConf = PsiConfDatFile(kx.ProgramDir);
    if (LoadPsiConfDat(psiConf, kx.PsiConfTable) == PsiConfDatLoad::Refused)
        failed.push_back("Cannot open  " + psiConf);
    TabSheet19->fillQuickHelp();
    StatusNote said = joined(failed);
    said.append(corrected);
    return said;
}

void TFormR::showSettings(const SettingsValues& s)
{
    settingsShown_ = true;
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    ConfigPage* config = TabSheet1;
    config->Edit2->setText(QString::fromLatin1(" " + s.projectName));
    rd.setStatus(savedAtText(s.savedAt));
    setChecked(menuEntry("English"), !s.hungarianHelp);
    setChecked(menuEntry("Hungarian"), s.hungarianHelp);

    setChecked(config->UseKXnetCheckBox, s.useReRez);
    setQuietly(config->IPUpDown1, &QSpinBox::setValue, s.upDownIp4);
    kx.AnalyzerIP = s.analyzerIp;
    config->Edit3->setText(QString::fromLatin1("  " + s.analyzerIp));
    kx.portCom = s.portCom;
    kx.portTS = s.portTS;
    config->PortComLabel->setText(QString::fromLatin1("Communication Port:\t" + FormatThousands(s.portCom)));
    {
        QSignalBlocker block(config->IPcombo);
        config->IPcombo->clear();
        for (const std::string& address : s.addressList)
            config->IPcombo->addItem(QString::fromLatin1("   " + address));
    }
    if (s.useReRez) {
        kx.IPaddress = "10.123.13." + std::to_string(config->IPUpDown1->value());
    } else {
        kx.IPaddress = s.userDefinedIp;
        setQuietly(config->IPUpDown1, &QSpinBox::setValue, LastOctet(s.userDefinedIp));
    }
    {
        QSignalBlocker block(config->IPcombo);
        config->IPcombo->setEditText(QString::fromLatin1(" " + kx.IPaddress));
    }

    TabSheet8->ARP_UpDown->setValue(s.arpTime);
    TabSheet8->IGMP_UpDown->setValue(s.igmpTime);

    kx.Channel = s.selectedChannel;
    kx.ChannelMask = uint64_t{1} << (s.selectedChannel - 1);
    redrawInputStrip();
    kx.ChannelMask = s.channelMask;
    redrawInputStrip();
    setExtendedPsiMode(s.extendedPsiMode);

    setChecked(CheckBox9, s.autoQuery);
    setChecked(config->CheckBox96, s.forcedMeasurements);
    setChecked(TabSheet17->CheckBox30, s.separatedCycle);
    setChecked(TabSheet17->CheckBox95, s.beep);

    kx.ArrivalFileNumber = s.arrivalFileNumber;
    ArrivalTimePage* arrival = TabSheet2;
    {
        QSignalBlocker block(arrival->ScrollBar3);
        arrival->ScrollBar3->setMaximum(std::max(s.samplingTime, 10));
        arrival->ScrollBar3->setValue(s.samplingTime);
    }
    arrival->Label67->setText(QString("Sampling Time: %1 s").arg(arrival->ScrollBar3->value()));
    setQuietly(arrival->ComboBox1, &QComboBox::setCurrentIndex, s.span);
    setQuietly(arrival->ComboBox3, &QComboBox::setCurrentIndex, s.packetCutting);

    SampleCapturePage* collectors = TabSheet9;
    std::copy(s.collectors.begin(), s.collectors.end(), kx.CollectorTable.begin());
    collectors->setRGroup9ItemIndex(s.selectedRingBuffer - 1);
    collectors->showSelectedEntry();

    PcrPage* pcr = TabSheet5;
    for (const auto& [number, button] : pcrModeButtons(pcr))
        if (number == s.pcrModeButton)
            button->setChecked(true);
    if (s.pcrModeScale >= 0)
        pcrScaleButtons(pcr)[static_cast<size_t>(s.pcrModeScale)]->setChecked(true);
    setChecked(pcr->CheckBox12, s.fullSample);
    pcr->ComboBox2Tag = s.lastPcrPid;
    pcrScaleButtons(pcr)[static_cast<size_t>(s.pcrScale)]->setChecked(true);
}

bool TFormR::SaveSettingsToIni(const std::string& fileName)
{
    TFormRd& rd = *FormRd;
    const TKXnet& kx = rd.KXnet;
    const ConfigPage* config = TabSheet1;
    SettingsValues s;
    s.projectName = text(config->Edit2);
    s.hungarianHelp = menuEntry("Hungarian")->isChecked();
    s.useReRez = config->UseKXnetCheckBox->isChecked();
    s.upDownIp4 = config->IPUpDown1->value();
    s.analyzerIp = kx.AnalyzerIP;
    s.userDefinedIp = config->IPcombo->currentText().toLatin1().toStdString();
    s.arpTime = TabSheet8->ARP_UpDown->value();
    s.igmpTime = TabSheet8->IGMP_UpDown->value();
    s.selectedChannel = kx.Channel;
    s.channelMask = kx.ChannelMask;
    s.extendedPsiMode = TabSheet13->ExPSI1_CheckBox8->isChecked();
    s.autoQuery = CheckBox9->isChecked();
    s.forcedMeasurements = config->CheckBox96->isChecked();
    s.separatedCycle = TabSheet17->CheckBox30->isChecked();
    s.beep = TabSheet17->CheckBox95->isChecked();
    s.arrivalFileNumber = kx.ArrivalFileNumber;
    s.samplingTime = TabSheet2->ScrollBar3->value();
    s.span = TabSheet2->ComboBox1->currentIndex();
    s.packetCutting = TabSheet2->ComboBox3->currentIndex();
    std::copy_n(kx.CollectorTable.begin(), s.collectors.size(), s.collectors.begin());
    s.selectedRingBuffer = TabSheet9->RGroup9ItemIndex() + 1;
    const PcrPage* pcr = TabSheet5;
    s.pcrModeButton = 0;
    for (const auto& [number, button] : pcrModeButtons(pcr))
        if (button->isChecked())
            s.pcrModeButton = number;
    s.pcrScale = 0;
    const auto scales = pcrScaleButtons(pcr);
    for (size_t i = 0; i < scales.size(); ++i)
        if (scales[i]->isChecked())
            s.pcrScale = static_cast<int>(i);
    s.fullSample = pcr->CheckBox12->isChecked();
    s.lastPcrPid = pcr->ComboBox2Tag;

    // A program folder without the folders of these files gets them.
    for (const std::string& file : {fileName, kx.ProgramDir + "/TR290/x", PsiConfDatFile(kx.ProgramDir)}) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    }
    // A file that does not read as settings was named when it was refused;
    // asked to save, the program writes the settings shown in its place.
    IniFile ini(fileName);
    if (!ini.refusalText("Cannot open  ", "settings file").empty())
        ini.startAfresh();
    if (!ini.ok() || !WriteSettings(ini, s, theClock().now())) {
        rd.setStatus("Cannot write   " + fileName);
        return false;
    }
    const std::string limits = kx.ProgramDir + "/TR290/Limit290.ini";
    IniFile limitsIni(limits);
    if (!tr290::writeAlarmCodes(limitsIni, kx.AlarmCodes)) {
        rd.setStatus("Cannot write   " + limits);
        return false;
    }
    const std::string psiConf = PsiConfDatFile(kx.ProgramDir);
    if (!SavePsiConfDat(psiConf, kx.PsiConfTable)) {
        rd.setStatus("Cannot write   " + psiConf);
        return false;
    }
    rd.setStatus("Settings saved as  " + fileName);
    return true;
}

void TFormR::LoadSettings1Click()
{
    // The device address changes only while no exchange is open.
    FormRd->runCommand([this] {
        TKXnet& kx = FormRd->KXnet;
        StatusNote said = LoadSettingsFromIni(kx.SettingsFile);
        // A list file that cannot be read keeps the list the program holds.
        const MemStream list = kx.IPConnTable;
        bool listRefused = false;
        said.append(loadProgramIpConnectionList(false, &listRefused));
        if (listRefused)
            kx.IPConnTable = list;
        if (!said.empty())
            FormRd->showStatus(said, TFormRd::StatusSource::Failure);
    });
}

void TFormR::SaveSettings1Click() { SaveSettingsToIni(FormRd->KXnet.SettingsFile); }

void TFormR::SaveSettingsandExit1Click()
{
    // Settings that could not be written are not lost by ending the program.
    if (SaveSettingsToIni(FormRd->KXnet.SettingsFile))
        terminate();
}

void TFormR::Exit1Click() { terminate(); }
