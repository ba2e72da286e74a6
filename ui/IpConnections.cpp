// The IP connection list on the configuration page: the editor text, the
// list files, the download to the device and the read-back with its
// comparison against the actual list.
#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "Base1.h"
#include "device/ConfigPage.h"
#include "device/Frames.h"
#include "device/OneTouchPage.h"
#include "device/WaitCodes.h"
#include "platform/Seams.h"
#include "ui/InputStrip.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {

// Editor colours (0xBBGGRR).
constexpr uint32_t kMemoList = 0xC6D5D7;
constexpr uint32_t kMemoEdited = 0x80D0D0;
constexpr uint32_t kMemoReadOnly = 0x80B0FF;
constexpr uint32_t kMemoError = 0x2060FF;
constexpr uint32_t kMemoFromDevice = 0xA0A0F0;

constexpr uint32_t kLampSending = 0xA0B0B0;
constexpr uint32_t kLampAnswer = 0x20B040;
constexpr uint32_t kLampStepDone = 0x108020;

// The one-touch configuration's step that downloads the list without asking.
constexpr uint32_t kOneTouchListStep = 0x2000F;
constexpr uint32_t kOneTouchNextStep = 0x3000F;

const char* const kListFilter = "IP Connection List files (*.ini)|*.ini|All files (*.*)|*.*";

// A typed character in the editor, as opposed to text set by the program.
class TypedKeys : public QObject {
public:
    TypedKeys(QObject* parent, std::function<void()> onKey) : QObject(parent), onKey_(std::move(onKey)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(e)->text().isEmpty())
            onKey_();
        return false;
    }

private:
    std::function<void()> onKey_;
};

std::vector<std::string> memoLines(const QPlainTextEdit* memo)
{
    std::vector<std::string> lines;
    for (const QString& l : memo->toPlainText().split('\n'))
        lines.push_back(l.toLatin1().toStdString());
    return lines;
}

// The same lines as the operator sees them (UTF-8), for quoting what was typed.
std::vector<std::string> typedLines(const QPlainTextEdit* memo)
{
    std::vector<std::string> lines;
    for (const QString& l : memo->toPlainText().split('\n'))
        lines.push_back(l.toStdString());
    return lines;
}

void setMemoLines(QPlainTextEdit* memo, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text.append(l).append("\n");
    if (!text.empty())
        text.pop_back();
    QSignalBlocker block(memo);
    memo->setPlainText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

// Replaces one line of the editor's text; nothing when the editor is shorter.
void setMemoLine(QPlainTextEdit* memo, size_t index, const std::string& line)
{
    std::vector<std::string> lines = memoLines(memo);
    if (index >= lines.size())
        return;
    lines[index] = line;
    setMemoLines(memo, lines);
}

void storeTable(MemStream& s, const IpConnTable& table)
{
    s.setSize(static_cast<int64_t>(table.size()));
    std::copy(table.begin(), table.end(), s.data());
}

IpConnTable tableOf(const MemStream& s)
{
    return ipConnTableOf(std::span<const uint8_t>(s.data(), static_cast<size_t>(s.size())));
}

} // namespace

void TFormR::connectIpConnections()
{
    ConfigPage* c = TabSheet1;
    connect(menuEntry("Save IP Connection List as ... (*.ini)"), &QAction::triggered, this,
            &TFormR::SaveIPConnectionListas1Click);
    connect(menuEntry("Load IP Connection List from ... (*.ini)"), &QAction::triggered, this,
            &TFormR::LoadIPConnectionListfrom1Click);
    connect(menuEntry("IP Connection List"), &QAction::triggered, this, &TFormR::IPConnectionList2Click);
    connect(c->IPconReadOnlyCheckBox2, &QCheckBox::clicked, this, &TFormR::IPconReadOnlyCheckBox2Click);
    connect(c->CompileIPconnectionListButton, &QPushButton::clicked, this,
            &TFormR::CompileIPconnectionListButtonClick);
    connect(c->LoadIPConnectionListButton, &QPushButton::clicked, this, &TFormR::LoadIPConnectionListButtonClick);
    c->Memo1->installEventFilter(new TypedKeys(this, [this] { Memo1KeyPress(); }));

    AnswerProcessor& p = FormRd->processor;
    p.registerStep(wcIpConnListLoaded, [this] { ipConnListLoadedAnswer(); });
    p.registerStep(wcIpConnList, [this] { ipConnListAnswer(); });
    p.registerStep(wcIpConnListCompare, [this] { ipConnListCompareAnswer(); });

    // The list goes back to the program folder when the operator saves on closing.
    saveIpConnectionListHook = [this](const std::string& fileName) {
        const ListFileResult r = SaveIPConnectionList(fileName, tableOf(FormRd->KXnet.IPConnTable), theClock().now());
        FormRd->setStatus(r.status, r.ok ? TFormRd::StatusSource::Action : TFormRd::StatusSource::Failure);
        return r.ok;
    };
}

StatusNote TFormR::loadProgramIpConnectionList(bool print, bool* refused)
{
    TKXnet& kx = FormRd->KXnet;
    IpConnTable table = tableOf(kx.IPConnTable);
    const ListFileResult r = LoadIPConnectionList(kx.ProgramDir + "/IPconPGM/Connect.ini", table);
    if (refused)
        *refused = !r.ok;
    FormRd->setStatus(r.status, r.ok ? TFormRd::StatusSource::Action : TFormRd::StatusSource::Failure);
    // A refused file keeps the list the program has. At start it has none
    // yet (every byte zero): it starts as with a missing file.
    if (!r.ok && std::all_of(table.begin(), table.end(), [](uint8_t b) { return b == 0; }))
        table = IpConnTableFromIni({});
    storeTable(kx.IPConnTable, table);
    if (print)
        printIpConnectionList(table);
    return r.ok ? correctionsNote(r.corrections) : StatusNote(r.status);
}

void TFormR::printIpConnectionList(const IpConnTable& table)
{
    QPlainTextEdit* memo = TabSheet1->Memo1;
    const QFontMetrics metrics(memo->font());
    setMemoLines(memo, PrintIPConnectionList(table, true, [&](const std::string& text) {
                     return metrics.horizontalAdvance(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
                 }));
    ReloadMemoLines(memo, FormRd->KXnet.MemoScratch);
}

void TFormR::setMemoColour(uint32_t bbggrr)
{
    QPlainTextEdit* memo = TabSheet1->Memo1;
    QPalette p = memo->palette();
    p.setColor(QPalette::Base, tColor(bbggrr));
    memo->setPalette(p);
}

void TFormR::redrawInputMasks()
{
    const TKXnet& kx = FormRd->KXnet;
    uint64_t selected = 0, enabled = 0, configured = 0;
    GetInputMasks(kx.IPConnTable, kx.Channel, selected, enabled, configured);
    DrawInputBar(Image10, kx.Channel, selected, enabled, configured);
}

void TFormR::SaveIPConnectionListas1Click()
{
    TFormRd& rd = *FormRd;
    rd.setStatus("");
    const std::string file =
        theDialogs().saveFile("Save IP Connection List as ...", Folders.SaveDialog2, kListFilter, "ini");
    if (file.empty())
        return;
    const ListFileResult r = SaveIPConnectionList(file, tableOf(rd.KXnet.IPConnTable), theClock().now());
    rd.setStatus(r.ok ? "IP Connection List saved as   " + file : r.status);
}

void TFormR::LoadIPConnectionListfrom1Click()
{
    TFormRd& rd = *FormRd;
    rd.setStatus("");
    const std::string file =
        theDialogs().openFile("Load IP Connection List from ...", Folders.OpenDialog2, kListFilter, "ini");
    if (file.empty())
        return;
    IpConnTable table = tableOf(rd.KXnet.IPConnTable);
    const ListFileResult r = LoadIPConnectionList(file, table);
    StatusNote said = r.status;
    said.append(correctionsNote(r.corrections));
    rd.showStatus(said, r.ok ? TFormRd::StatusSource::Action : TFormRd::StatusSource::Failure);
    if (!r.ok)
        return;
    storeTable(rd.KXnet.IPConnTable, table);
    printIpConnectionList(table);
    setMemoColour(kMemoList);
    redrawInputMasks();
}

void TFormR::Memo1KeyPress()
{
    FormRd->setStatus("Channel Program modified !");
    setMemoColour(kMemoEdited);
}

void TFormR::IPconReadOnlyCheckBox2Click()
{
    ConfigPage* c = TabSheet1;
    setMemoLine(c->Memo1, 2, c->IPconReadOnlyCheckBox2->isChecked() ? ipconn::kReadOnlyLine : ipconn::kEditableLine);
}

void TFormR::CompileIPconnectionListButtonClick()
{
    TFormRd& rd = *FormRd;
    ConfigPage* c = TabSheet1;
    if (c->IPconReadOnlyCheckBox2->isChecked()) {
        setMemoColour(kMemoReadOnly);
        rd.setStatus("Input Connection List Status: Read Only !");
        return;
    }
    rd.setStatus("Comment:");
    IpConnTable table = tableOf(rd.KXnet.IPConnTable);
    const CompileResult r = CompileIPConnectionList(memoLines(c->Memo1), table, typedLines(c->Memo1));
    switch (r.outcome) {
    case CompileOutcome::IdentifierMissing:
        setMemoLine(c->Memo1, 1, " Identifier ( IP Connection List) not found  !");
        rd.setStatus("Not found the identifier in the first line: IP Connection List !");
        setMemoColour(kMemoError);
        return;
    case CompileOutcome::RowCountWrong:
        rd.setStatus(rowCountMessage(r.rows));
        setMemoColour(kMemoError);
        return;
    case CompileOutcome::Done:
        break;
    }
    std::vector<std::string> corrections = r.corrections;
    for (std::string& c : RemoveDuplicateIPConnections(table))
        corrections.push_back(std::move(c));
    storeTable(rd.KXnet.IPConnTable, table);
    printIpConnectionList(table);
    setMemoColour(kMemoList);
    rd.KXnet.Channel = 1;
    redrawInputMasks();
    IPconReadOnlyCheckBox2Click();
    // The list no longer shows what was typed: the operator is told where and why.
    if (!corrections.empty())
        rd.showStatus(correctionsNote(corrections));
}

void TFormR::LoadIPConnectionListButtonClick()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    ConfigPage* c = TabSheet1;
    // The question comes first: a No leaves the editor with the operator's
    // edits that are not compiled yet.
    if (rd.poll.state != kOneTouchListStep &&
        theDialogs().ask("Are you sure, would you like to load new IP Connection List ?", false, 370, 160) !=
            Dialogs::Answer::Yes)
        return;
    setLampColor(c->QueryLED, tColor(kLampSending));
    const IpConnTable table = tableOf(kx.IPConnTable);
    printIpConnectionList(table);
    setMemoColour(kMemoList);
    c->Label1->setText("Comment");
    const Bytes frame = BuildIpInputCommand(kx.FrameAddress, table);
    rd.setStatus("Load IP Connection List to Device Command to " + kx.IPaddress);
    kx.Load1Wait = 2500;
    rd.sendCommand(wcIpConnListLoaded, 500, frame, TFormRd::SendKind::Load1);
}

void TFormR::ipConnListLoadedAnswer()
{
    TFormRd& rd = *FormRd;
    const TKXnet& kx = rd.KXnet;
    ConfigPage* c = TabSheet1;
    // The device confirms the list with its status page; anything else confirms nothing.
    if (!isFullStatusAnswer(kx.AnswerStream.data(), static_cast<size_t>(kx.AnswerSize.load()))) {
        c->Label1->setText("False Answer received !");
        rd.setStatus("IP Connection List not confirmed by the Device: answer not received !");
        if (rd.poll.state == kOneTouchListStep)
            oneTouchFalseAnswer(wcIpConnListLoaded);
        return;
    }
    c->Label1->setText("Device Answer received");
    setLampColor(c->QueryLED, tColor(kLampAnswer));
    rd.setStatus("IP Connection List successfully programmed.");
    if (rd.poll.state == kOneTouchListStep) {
        rd.poll.state = kOneTouchNextStep;
        setLampColor(TabSheet20->Panel81, tColor(kLampStepDone));
        rd.poll.restart(1000);
    }
}

void TFormR::IPConnectionList2Click()
{
    TFormRd& rd = *FormRd;
    if (theDialogs().ask("Are you sure, would you like to read back IP Connection List program from Device?", false,
                         375, 315) != Dialogs::Answer::Yes) {
        rd.setStatus("");
        return;
    }
    rd.setStatus("Readback IP Connection List from Device Command to " + rd.KXnet.IPaddress);
    rd.sendCommand(wcIpConnList, 500, buildStatusRequest(rd.KXnet.FrameAddress, apStatus));
}

void TFormR::ipConnListAnswer()
{
    FormRd->sendCommand(wcIpConnListCompare, 500, buildStatusRequest(FormRd->KXnet.FrameAddress, apIpConnList));
}

void TFormR::ipConnListCompareAnswer()
{
    TFormRd& rd = *FormRd;
    TKXnet& kx = rd.KXnet;
    QPlainTextEdit* memo = TabSheet1->Memo1;
    IpConnTable device{};
    // A short or foreign answer holds no list: nothing is compared, nothing reported as equal.
    if (!readIpConnListAnswer(kx.AnswerStream.data(), static_cast<size_t>(kx.AnswerSize.load()), device)) {
        rd.setStatus("IP Connection List from Device not received !");
        return;
    }
    storeTable(kx.DeviceIPConnTable, device);
    printIpConnectionList(device);
    setMemoColour(kMemoFromDevice);
    std::vector<std::string> lines = memoLines(memo);
    for (std::string& l : ReadBackReport(DifferingInputs(tableOf(kx.IPConnTable), device)))
        lines.push_back(std::move(l));
    setMemoLines(memo, lines);
    ReloadMemoLines(memo, kx.MemoScratch);
    rd.setStatus("Read back IP Connection List process successfully completed.");
    rd.setStatus(SaveIPConnectionList(kx.ProgramDir + "/IPconPGM/ReadConn.ini", device, theClock().now()).status);
}
