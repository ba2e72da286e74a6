// "Load Settings" as the operator picks it, over the three files it reads
// from the program folder, any bytes each (the input in three parts, see
// FileParts.h): "Settings/RQ6203a.ini" (the controls, the device names),
// "IPconPGM/Connect.ini" and "Settings/PSIconfd/PSIconf.dat". Whatever they
// hold, the load returns on the start page; the controls show what the
// settings file says, inside their bounds, and the device names are the
// file's; the list and the capture words are what their loaders take; a
// file that is refused keeps what the window showed and held.
// The largest files the program meets: a settings file with the 256
// addresses its drop-down list takes and the device names (8413 bytes), the
// list of all 64 inputs as the program writes it (5720 bytes) and the whole
// PSIconf.dat (32768 bytes), with the two separators.
// max_len: 46917
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FileParts.h"
#include "MainWindow.h"
#include "analysis/PsiConfigFile.h"
#include "analysis/SampleCapturePage.h"
#include "analysis/TablePacketPage.h"
#include "device/ConfigPage.h"
#include "device/DeviceSettingsPage.h"
#include "device/IpConnectionList.h"
#include "device/SettingsFile.h"
#include "measure/ArrivalTimePage.h"
#include "measure/PcrPage.h"
#include "platform/IniFile.h"

namespace {

void check(bool sound)
{
    if (!sound)
        __builtin_trap();
}

// What the window shows of the settings file.
struct Shown {
    std::string project;
    std::vector<std::string> addresses;
    int channel = 0;
    uint64_t mask = 0;
    int arp = 0, igmp = 0, samplingTime = 0, span = 0, packetCutting = 0, ringBuffer = 0, pcrScale = -1;
    bool extendedPsi = false, autoQuery = false;
    uint16_t portCom = 0;
    std::array<int, 16> collectors{};
    std::string deviceName;
    bool operator==(const Shown&) const = default;
};

Shown shown(const HarnessWindow& h)
{
    const TFormR& w = h.w;
    Shown s;
    s.project = w.TabSheet1->Edit2->text().toStdString();
    for (int i = 0; i < w.TabSheet1->IPcombo->count(); ++i)
        s.addresses.push_back(w.TabSheet1->IPcombo->itemText(i).toStdString());
    s.channel = h.kx.Channel;
    s.mask = h.kx.ChannelMask;
    s.arp = w.TabSheet8->ARP_UpDown->value();
    s.igmp = w.TabSheet8->IGMP_UpDown->value();
    s.samplingTime = w.TabSheet2->ScrollBar3->value();
    s.span = w.TabSheet2->ComboBox1->currentIndex();
    s.packetCutting = w.TabSheet2->ComboBox3->currentIndex();
    s.ringBuffer = w.TabSheet9->RGroup9ItemIndex() + 1;
    const QRadioButton* scales[] = {w.TabSheet5->AutoRB8,     w.TabSheet5->PCR500RB8,    w.TabSheet5->PCR5000RB8,
                                    w.TabSheet5->PCR50000RB8, w.TabSheet5->PCR500000RB8, w.TabSheet5->PCR5msRB8,
                                    w.TabSheet5->PCR500msRB8};
    for (int i = 0; i < 7; ++i)
        if (scales[i]->isChecked())
            s.pcrScale = i;
    s.extendedPsi = w.TabSheet13->ExPSI1_CheckBox8->isChecked();
    s.autoQuery = w.CheckBox9->isChecked();
    s.portCom = static_cast<uint16_t>(h.kx.portCom);
    for (size_t c = 0; c < 4; ++c) {
        const TCollectorEntry& e = h.kx.CollectorTable[c];
        for (size_t f = 0; f < 4; ++f)
            s.collectors[4 * c + f] = std::array{e.Channel, e.SampleSize, e.Mode, e.PID}[f];
    }
    s.deviceName = h.rd.deviceNames.nameOf(6203);
    return s;
}

// What the window shows of settings read from the file.
Shown fromFile(const SettingsValues& v, const IniFile& ini)
{
    Shown s;
    // The file's text is Latin-1.
    s.project = QString::fromLatin1(" " + v.projectName).toStdString();
    for (const std::string& a : v.addressList)
        s.addresses.push_back(QString::fromLatin1("   " + a).toStdString());
    s.channel = v.selectedChannel;
    s.mask = v.channelMask;
    s.arp = v.arpTime;
    s.igmp = v.igmpTime;
    s.samplingTime = std::max(v.samplingTime, 1);
    s.span = v.span;
    s.packetCutting = v.packetCutting;
    s.ringBuffer = v.selectedRingBuffer;
    s.pcrScale = v.pcrScale;
    s.extendedPsi = v.extendedPsiMode;
    s.autoQuery = v.autoQuery;
    s.portCom = v.portCom;
    for (size_t c = 0; c < 4; ++c) {
        const TCollectorEntry& e = v.collectors[c];
        for (size_t f = 0; f < 4; ++f)
            s.collectors[4 * c + f] = std::array{e.Channel, e.SampleSize, e.Mode, e.PID}[f];
    }
    s.deviceName = ini.valueExists("Device Name", "KX-6203") ? ini.readString("Device Name", "KX-6203", "")
                                                              : "Unknown Device";
    return s;
}

// Puts a part of the input where the program folder keeps its file; a missing part removes the file.
void place(const std::string& path, const std::optional<std::span<const uint8_t>>& part)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (part)
        writeFile(path, part->data(), part->size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HarnessWindow& h = harnessWindow();
    const std::string settings = h.kx.SettingsFile, list = h.folder + "/IPconPGM/Connect.ini",
                      psiConf = PsiConfDatFile(h.folder);
    static const bool folders = [&] {
        for (const std::string& f : {list, psiConf})
            std::filesystem::create_directories(std::filesystem::path(f).parent_path());
        return true;
    }();
    (void)folders;
    const auto parts = fileParts({data, size}, 3);
    place(settings, parts[0]);
    place(list, parts[1]);
    place(psiConf, parts[2]);

    const Shown before = shown(h);
    const IpConnTable listBefore = ipConnTableOf({h.kx.IPConnTable.data(), 1024});
    const PsiConfTable psiBefore = h.kx.PsiConfTable;
    h.kx.PageIndex = 1;

    pickMenuEntry(h.w, "Load Settings");

    // The load ends on the start page with the poll timer running.
    check(h.kx.PageIndex == 0 && h.rd.poll.ReadTimer->isActive());
    h.rd.poll.ReadTimer->stop();
    const Shown after = shown(h);
    check(after.addresses.size() <= settings::kMaxAddressItems && after.channel >= 1 && after.channel <= 64 &&
          after.samplingTime >= 1 && after.samplingTime <= settings::kSamplingTimeMax && after.span >= 0 &&
          after.span <= settings::kSpanMax && after.packetCutting >= 0 &&
          after.packetCutting <= settings::kPacketCuttingMax && after.pcrScale >= 0);
    const std::string status = statusLine(h.rd);
    const IniFile ini(settings);
    if (status.find("Settings kept:") != std::string::npos)
        check(after == before);
    else
        check(after == fromFile(ReadSettings(ini).values, ini));

    // The list: what its loader takes, the list held before when it refuses the file.
    IpConnTable expected = listBefore;
    LoadIPConnectionList(list, expected);
    check(ipConnTableOf({h.kx.IPConnTable.data(), 1024}) == expected);

    // The capture words of inputs 1..64: the words the file holds, the rest as they were.
    PsiConfTable psiExpected = psiBefore;
    if (parts[2])
        PsiConfDatFromBytes(*parts[2], psiExpected);
    check(h.kx.PsiConfTable == psiExpected);
    return 0;
}
