/*
 * Drives the device's TS packet collectors and shows a captured sample. A radio group picks one of
 * four collectors or a loaded file, and that entry of KXnet.CollectorTable feeds the three edits,
 * the mode buttons and the packet grid. Each command goes out through rd_.sendCommand with a wait
 * code, and the step registered for that code in the constructor carries it on. Reading a sample
 * runs wcSample → wcSample2 → wcSample3: stop, SDRAM read, unpack into TsSample and TsSampleTimes,
 * then save to the collector's sample file and reshow from it. The grid shows kRows packets from
 * the scroll-bar position, in one of three formats, with time columns and PID-based row colours.
 */
#include "SampleCapturePage.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "analysis/PacketGrid.h"
#include "analysis/TsSample.h"
#include "device/FormRd.h"
#include "device/StatusAnswer.h"
#include "device/WaitCodes.h"
#include "platform/Seams.h"
#include "widgets/ByteGrid.h"
#include "widgets/DialogFolders.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {

using namespace packetgrid;
using namespace tssample;

// Row 0 holds the headings, so the grid has one row more than the kRows packet rows.
constexpr int kGridRows = kRows + 1; // row 0: headings
constexpr uint32_t kSampleGridColour = 0xCFE2E7;
constexpr uint32_t kSampleSelectedColour = 0x5CADFF;
constexpr uint32_t kEditColour = 0xC0D0D0;
constexpr uint32_t kEditChangedColour = 0x00FFFF;
constexpr uint32_t kLampBusy = 0xC0D0D0;
constexpr uint32_t kLampDone = 0x20B040;
constexpr uint32_t kLampReading = 0x20A040;
constexpr uint32_t kLampErasing = 0x10FFFF;
// selectedPidTag keeps the PID in its low 13 bits (masked with 0x1FFF when colouring). This bit
// switches row colouring on.
constexpr int kColouringOn = 0x10000;
constexpr int kColouringNoPid = 0x11FFE; // a click on column 2: colouring on, no PID marked
constexpr int kTimeMinWidth = 44;
constexpr int kArrivalMinWidth = 90;
constexpr const char* kTsFilter = "TS files (*.ts)|*.ts|All files (*.*)|*.*";

// Right-aligns a number by prefixing spaces, rounding the count up so the result is at least
// pixels wide. Example: 44 px wanted, text 30 px, space 4 px gives 14 missing, so 4 blanks. The
// space width is at least 1 so the division can never be by zero.
QString padToWidth(const QString& text, int pixels, const QFontMetrics& metrics)
{
    const int missing = pixels - metrics.horizontalAdvance(text);
    const int blank = std::max(1, metrics.horizontalAdvance(QLatin1Char(' ')));
    const int blanks = missing > 0 ? (missing + blank - 1) / blank : 0;
    return QString(blanks, QLatin1Char(' ')) + text;
}

// Each packet has an 8-byte little-endian stamp at packet × 8, and the loop runs from the last
// byte so that byte 7 ends up most significant. Past the end of the stream fewer bytes come back,
// and none gives 0.
uint64_t stampAt(const MemStream& times, int64_t packet)
{
    const std::vector<uint8_t> b = times.bytes(packet * 8, 8);
    uint64_t v = 0;
    for (size_t i = b.size(); i-- > 0;)
        v = v << 8 | b[i];
    return v;
}

// Replaces only the low byte of the mode and keeps the higher bits. Example: 0x0203 with value 2
// becomes 0x0202.
void setLowByte(int& mode, int value) { mode = (mode & ~0xFF) | value; }

// A label as wide as the longest text it shows; a longer one is cut at its
// edge instead of widening the page.
QLabel* makeInfoLabel(QWidget* parent, const char* name, const char* text, const char* longest)
{
    auto* l = named(new QLabel(text, parent), name);
    // The fixed width is that of the longest expected text plus an 8 px margin.
    l->setFixedWidth(l->fontMetrics().horizontalAdvance(QLatin1String(longest)) + 8);
    return l;
}

} // namespace

SampleCapturePage::SampleCapturePage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel3(makeLamp(this, "Panel3")), Memo7(named(new QPlainTextEdit(this), "Memo7")),
      ReadSettingsESButton9(makeButton(this, "ReadSettingsESButton9", "Query - Read Settings from Device")),
      RGroup9(named(new QGroupBox(" Packet Collector Selector ", this), "RGroup9")),
      RGroup9Items(new QButtonGroup(RGroup9)), Edit13(named(new QLineEdit(" 100 packets", this), "Edit13")),
      Edit15(named(new QLineEdit(this), "Edit15")), Edit16(named(new QLineEdit(this), "Edit16")),
      GroupBox1(named(new QGroupBox(" Sampling Mode ", this), "GroupBox1")),
      StartSButton9(makeSpeedButton(GroupBox1, "StartSButton9", "Start")),
      StopButton9(makeSpeedButton(GroupBox1, "StopButton9", "Stop")),
      RealTimeSButton9(makeSpeedButton(GroupBox1, "RealTimeSButton9", "Start in Ring Buffer Mode")),
      ReadSampleButton9(makeButton(this, "ReadSampleButton9", "Read Sample from Device")),
      EraseRingBButton9(makeButton(this, "EraseRingBButton9", "Erase Selected Ring Buffer")),
      Label74(makeInfoLabel(this, "Label74", "Tref:", "Tref: 2026-12-31  23:59:59")),
      Label75(makeInfoLabel(this, "Label75", "Sample Size:", "Sample Size: 8 388 608 Byte")),
      Label6(makeInfoLabel(this, "Label6", "Selected PID:", "Selected PID:")), EGrid(named(new ByteGrid(this), "EGrid")),
      ESScrollBar9(named(new QScrollBar(Qt::Vertical, this), "ESScrollBar9")),
      SpeedButton1(makeSpeedButton(this, "SpeedButton1", "Hexa")),
      SpeedButton2(makeSpeedButton(this, "SpeedButton2", "ASCII")),
      SpeedButton3(makeSpeedButton(this, "SpeedButton3", "Dec")), rd_(rd)
{
    setObjectName("TabSheet9");
    addBackdrop(this, "Image12");
    Memo7->setReadOnly(true);
    auto* items = new QHBoxLayout(RGroup9);
    items->setContentsMargins(4, 0, 4, 0);
    // Button ids 0 to 3 are collectors "1" to "4", and id 4 is "File". The id is used directly as
    // the CollectorTable index.
    for (int i = 0; i < 5; ++i) {
        auto* item = new QRadioButton(i < 4 ? QString::number(i + 1) : QStringLiteral("File"), RGroup9);
        RGroup9Items->addButton(item, i);
        items->addWidget(item);
    }
    RGroup9Items->button(0)->setChecked(true);
    connect(RGroup9Items, &QButtonGroup::idClicked, this, &SampleCapturePage::RGroup9Click);

    // The filter sends every key pressed in these edits to Edit15KeyPress, whichever edit has
    // focus.
    for (QLineEdit* e : {Edit13, Edit15, Edit16}) {
        e->installEventFilter(this);
        e->setFixedWidth(100);
    }
    auto* modes = new SpeedButtonGroup(this);
    for (QToolButton* b : {StartSButton9, StopButton9, RealTimeSButton9})
        modes->add(b);
    connect(StartSButton9, &QToolButton::clicked, this, &SampleCapturePage::StartSButton9Click);
    connect(RealTimeSButton9, &QToolButton::clicked, this, &SampleCapturePage::RealTimeSButton9Click);
    connect(StopButton9, &QToolButton::clicked, this, &SampleCapturePage::StopButton9Click);
    connect(ReadSampleButton9, &QPushButton::clicked, this, &SampleCapturePage::ReadSampleButton9Click);
    connect(EraseRingBButton9, &QPushButton::clicked, this, &SampleCapturePage::EraseRingBButton9Click);

    auto* forms = new SpeedButtonGroup(this);
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3}) {
        forms->add(b);
        // Every format button reshows the grid. ESScrollBar9Change works out the format from which
        // button is checked.
        connect(b, &QToolButton::clicked, this, [this] { ESScrollBar9Change(); });
    }
    forms->putDown(SpeedButton1);

    EGrid->setFixedColumns(2);
    EGrid->setGridColour(tColor(kSampleGridColour));
    // The range stays 0 to 1 until showSelectedEntry sets it from the sample. A page step of kRows
    // scrolls one screen.
    ESScrollBar9->setRange(0, 1);
    ESScrollBar9->setPageStep(kRows);
    connect(ESScrollBar9, &QScrollBar::valueChanged, this, &SampleCapturePage::ESScrollBar9Change);
    // Selecting first and then redrawing makes the colouring follow the clicked packet's PID.
    connect(EGrid, &ByteGrid::cellClicked, this, [this](int col, int row) {
        EGridSelectCell(col, row);
        ESScrollBar9Change();
    });

    // Layout: the collector choice, its values and its mode on top; the
    // commands, the sample's facts and the formats below; the grid with the
    // device's collector settings at its right.
    auto* modeRow = new QHBoxLayout(GroupBox1);
    modeRow->setContentsMargins(4, 0, 4, 0);
    for (QToolButton* b : {StartSButton9, StopButton9, RealTimeSButton9})
        modeRow->addWidget(b);
    auto* top = new QHBoxLayout;
    top->addWidget(RGroup9);
    for (QLineEdit* e : {Edit13, Edit15, Edit16})
        top->addWidget(e);
    top->addStretch(1);
    auto* sampling = new QHBoxLayout;
    sampling->addWidget(GroupBox1);
    sampling->addWidget(ReadSampleButton9, 0, Qt::AlignBottom);
    sampling->addStretch(1);
    auto* commands = new QHBoxLayout;
    for (QWidget* b : std::initializer_list<QWidget*>{EraseRingBButton9, ReadSettingsESButton9, Panel3})
        commands->addWidget(b);
    commands->addSpacing(8);
    commands->addWidget(Label75);
    commands->addStretch(1);
    auto* formats = new QHBoxLayout;
    formats->setSpacing(1);
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3})
        formats->addWidget(b);
    formats->addSpacing(8);
    formats->addWidget(Label6);
    formats->addSpacing(8);
    formats->addWidget(Label74);
    formats->addStretch(1);
    auto* grid = new QHBoxLayout;
    grid->setSpacing(0);
    grid->addWidget(EGrid, 1);
    grid->addWidget(ESScrollBar9);
    grid->addSpacing(4);
    Memo7->setFixedWidth(170);
    grid->addWidget(Memo7);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addLayout(sampling);
    layout->addLayout(commands);
    layout->addLayout(formats);
    layout->addLayout(grid, 1);
    // Turned off so that none of the page's push buttons can become a default button pressed by
    // Return.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // Each wait code sent with a command is tied here to the method that continues it once the
    // device answers.
    AnswerProcessor& p = rd_.processor;
    for (int code : {wcCollectorStart, wcCollectorStop, wcCollectorRealTime})
        p.registerStep(code, [this] { acknowledged(); });
    p.registerStep(wcEraseRingBuffer, [this] { eraseStep(); });
    p.registerStep(wcSample, [this] { readAnswer(); });
    p.registerStep(wcSample2, [this] { unpackAnswer(); });
    p.registerStep(wcSample3, [this] { saveAnswer(); });
}

TCollectorEntry& SampleCapturePage::selectedEntry()
{
    // Clamping maps "nothing checked" (id −1) to collector 1 and never indexes past the file
    // entry.
    const int i = std::clamp(RGroup9ItemIndex(), 0, kFileEntry);
    return rd_.KXnet.CollectorTable[static_cast<size_t>(i)];
}

int SampleCapturePage::RGroup9ItemIndex() const { return RGroup9Items->checkedId(); }

void SampleCapturePage::setRGroup9ItemIndex(int i)
{
    if (QAbstractButton* item = RGroup9Items->button(i)) {
        // The caller chooses when to reshow, so group signals are blocked while the button is
        // checked.
        QSignalBlocker block(RGroup9Items);
        item->setChecked(true);
    }
}

// Fills the memo from a status answer and copies each collector's channel, PID and mode into the
// matching CollectorTable entry. s.collectors must not outnumber the table's entries.
void SampleCapturePage::showCollectorSettings(const StatusAnswer& s)
{
    Memo7->clear();
    Memo7->appendPlainText(" Packet Collector Settings");
    Memo7->appendPlainText(" ");
    for (size_t n = 0; n < s.collectors.size(); ++n) {
        const CollectorSetting& c = s.collectors[n];
        Memo7->appendPlainText(QString(" Packet Collector %1").arg(n + 1));
        Memo7->appendPlainText(c.enabled() ? " Enabled  - Start" : " Disabled - Stop");
        Memo7->appendPlainText(QString(" Channel %1").arg(c.channel()));
        Memo7->appendPlainText(QString(" PID = %1").arg(c.pid()));
        Memo7->appendPlainText(c.allPids() ? " Collect all PIDs - On" : " Collect all PIDs - Off");
        Memo7->appendPlainText(c.ringBuffer() ? " Ring Buffer - On" : " Ring Buffer - Off");
        Memo7->appendPlainText(" ");
        TCollectorEntry& e = rd_.KXnet.CollectorTable[n];
        e.Channel = c.channel();
        // −1 stands for "all PIDs" in the entry.
        e.PID = c.allPids() ? -1 : c.pid();
        e.Mode = c.mode();
    }
    ReloadMemoLines(Memo7, rd_.KXnet.MemoScratch);
    // The status line keeps the query's text.
    showSelectedEntry();
}

void SampleCapturePage::colourEdits(uint32_t bbggrr)
{
    for (QLineEdit* e : {Edit13, Edit15, Edit16}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, tColor(bbggrr));
        e->setPalette(p);
    }
}

// The low two bits of mode pick the button shown down: 1 Start, 2 Stop, 3 ring buffer, 0 none.
// Example: 0x0103 checks the ring-buffer button. Blocking keeps setChecked from emitting toggled.
void SampleCapturePage::showMode(int mode)
{
    QToolButton* down[] = {nullptr, StartSButton9, StopButton9, RealTimeSButton9};
    for (QToolButton* b : {StartSButton9, StopButton9, RealTimeSButton9}) {
        QSignalBlocker block(b);
        b->setChecked(b == down[mode & 3]);
    }
}

void SampleCapturePage::RGroup9Click()
{
    rd_.setStatus(" ");
    showSelectedEntry();
}

// Loads the selected entry into the edits and the mode buttons, sets the scroll range, reloads the
// entry's sample file and its stamps, and redraws in hex.
void SampleCapturePage::showSelectedEntry()
{
    TKXnet& k = rd_.KXnet;
    const int i = std::clamp(RGroup9ItemIndex(), 0, kFileEntry);
    const TCollectorEntry& e = k.CollectorTable[static_cast<size_t>(i)];
    const bool fromFile = i == kFileEntry;
    const EditTexts t = editTexts(e, fromFile);
    Edit13->setText(QString::fromStdString(t.size));
    Edit15->setText(QString::fromStdString(t.channel));
    Edit16->setText(QString::fromStdString(t.pid));
    colourEdits(kEditColour);
    showMode(e.Mode);

    QSignalBlocker block(ESScrollBar9);
    // The maximum lets the last screen end on the last packet. Example: SampleSize 1000 gives a
    // maximum of 1000 − kRows. The value is pulled down first if it lies beyond that.
    if (e.SampleSize >= kGridRows) {
        const int max = e.SampleSize - kRows;
        if (max < ESScrollBar9->value())
            ESScrollBar9->setValue(max);
        ESScrollBar9->setMaximum(max);
    } else {
        ESScrollBar9->setValue(0);
        ESScrollBar9->setMaximum(1);
    }

    // A missing or unreadable sample file leaves the sample empty; Label75 says so.
    const std::string file = sampleFile(k.ProgramDir, i + 1);
    const Loaded sample = loadTsFile(file, k.TsSample);
    if (sample.ok) {
        const int64_t packets = sample.taken / kPacketSize;
        // A sample file larger than the entry's SampleSize only ever widens the range, never
        // narrows it.
        const int64_t max = packets >= kGridRows ? packets - kRows : 1;
        if (max > ESScrollBar9->maximum())
            ESScrollBar9->setMaximum(static_cast<int>(max));
        Label75->setText(QString::fromStdString("Sample Size: " + FormatThousands(sample.fileSize) + " Byte"));
    } else {
        // The stream is emptied so every grid row shows blank.
        k.TsSample.setSize(0);
        Label75->setText("Sample Size: no sample file");
    }
    // Stamps come from the companion file, the sample file name with "t" appended.
    loadStampFile(file + "t", k.TsSampleTimes);
    // Every entry change starts in hex. The Hexa button is checked with signals blocked so its
    // click handler does not redraw twice.
    formatTag = kBytesPerRow;
    {
        QSignalBlocker hexa(SpeedButton1);
        SpeedButton1->setChecked(true);
    }
    for (QToolButton* b : {SpeedButton2, SpeedButton3}) {
        QSignalBlocker up(b);
        b->setChecked(false);
    }
    ShowTsSamplePackets(k.TsSample, 0, formatTag);

    // The file entry has no collector in the device, so reading and sampling modes are hidden for
    // it.
    ReadSampleButton9->setEnabled(!fromFile);
    GroupBox1->setVisible(!fromFile);
}

bool SampleCapturePage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == Edit13 || watched == Edit15 || watched == Edit16)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Keypad Enter is treated as Return. Return and Enter are consumed so the edit does not
        // act on them too. Every other key still reaches the edit after being reported.
        Edit15KeyPress(key == Qt::Key_Enter ? Qt::Key_Return : key);
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SampleCapturePage::Edit15KeyPress(int key)
{
    // Any key other than Return only marks the edits as changed.
    if (key != Qt::Key_Return) {
        colourEdits(kEditChangedColour);
        return;
    }
    colourEdits(kEditColour);
    // Return parses all three edits into the selected entry. The reshow then writes the parsed
    // values back into the edits in normal colour.
    TCollectorEntry& e = selectedEntry();
    e.SampleSize = sampleSizeOf(Edit13->text().toStdString());
    e.Channel = channelOf(Edit15->text().toStdString());
    e.PID = pidOf(Edit16->text().toStdString());
    RGroup9Click();
}

void SampleCapturePage::sendStart(bool ringMode)
{
    TKXnet& k = rd_.KXnet;
    setLampColor(Panel3, tColor(kLampBusy));
    TCollectorEntry& e = selectedEntry();
    // Low byte 1 means started and 3 means ring-buffer mode, and the buttons show it before the
    // device answers. acknowledged then turns the lamp green.
    setLowByte(e.Mode, ringMode ? 3 : 1);
    showMode(e.Mode);
    rd_.setStatus("Start TS Packet Collection command to " + k.IPaddress);
    rd_.sendCommand(ringMode ? wcCollectorRealTime : wcCollectorStart, 100,
                    startFrame(k.FrameAddress, collectorIndex(), e, ringMode));
}

void SampleCapturePage::StartSButton9Click() { sendStart(false); }

void SampleCapturePage::RealTimeSButton9Click() { sendStart(true); }

void SampleCapturePage::StopButton9Click()
{
    TKXnet& k = rd_.KXnet;
    setLampColor(Panel3, tColor(kLampBusy));
    TCollectorEntry& e = selectedEntry();
    // Low byte 2 marks the collector as stopped.
    setLowByte(e.Mode, 2);
    showMode(e.Mode);
    rd_.setStatus("Stop TS Packet Collection command to " + k.IPaddress);
    rd_.sendCommand(wcCollectorStop, 100, stopFrame(k.FrameAddress, collectorIndex(), apStatus));
}

void SampleCapturePage::acknowledged()
{
    setLampColor(Panel3, tColor(kLampDone));
    rd_.setStatus(rd_.ComLab->text().toStdString() + "      Device received the command.");
}

void SampleCapturePage::EraseRingBButton9Click()
{
    TKXnet& k = rd_.KXnet;
    // The file entry has no ring buffer, so the selection first moves to collector 1.
    if (RGroup9ItemIndex() == kFileEntry) {
        setRGroup9ItemIndex(0);
        RGroup9Click();
    }
    rd_.setStatus("");
    setLampColor(Panel3, tColor(kLampBusy));
    const int i = collectorIndex();
    const std::string question = "Are you sure, would you like to erase the Ring Buffer " + std::to_string(i + 1) +
                                 " ?\r(connected to Channel " + std::to_string(selectedEntry().Channel) + ")";
    if (theDialogs().ask(question, false, 300, 200) != Dialogs::Answer::Yes)
        return;
    // eraseStep walks from the ring's first page up to SdramCount, which is its last page. The
    // first stop frame's answer starts that walk.
    k.SdramIndex = static_cast<int32_t>(ringFirstPage(i));
    k.SdramCount = static_cast<int32_t>(ringFirstPage(i) + kRingPages - 1);
    rd_.sendCommand(wcEraseRingBuffer, 100, stopFrame(k.FrameAddress, i, apStatus));
}

void SampleCapturePage::eraseStep()
{
    TKXnet& k = rd_.KXnet;
    const int i = collectorIndex();
    setLampColor(Panel3, tColor(kLampErasing));
    // Each answer erases kErasePerFrame pages from the next page and advances SdramIndex, until
    // the index reaches SdramCount.
    const int32_t next = k.SdramIndex;
    // Progress is shown whenever the absolute page number is a multiple of 256. The number shown
    // counts pages from the ring's first page.
    if (next % 256 == 0)
        rd_.setStatus("Number of SDRAM Pages 8192.  Erase Page " +
                      std::to_string(next - static_cast<int32_t>(ringFirstPage(i))));
    if (next < k.SdramCount) {
        k.SdramIndex = next + kErasePerFrame;
        rd_.sendCommand(wcEraseRingBuffer, 100,
                        eraseFrame(k.FrameAddress, static_cast<uint32_t>(next), kErasePerFrame));
        return;
    }
    setLampColor(Panel3, tColor(kLampDone));
    rd_.setStatus("SDRAM of TS Collector " + std::to_string(i + 1) + "  erased.");
    // A finished erase leaves the collector marked as stopped.
    setLowByte(k.CollectorTable[static_cast<size_t>(i)].Mode, 2);
    showMode(2);
}

void SampleCapturePage::ReadSampleButton9Click()
{
    TKXnet& k = rd_.KXnet;
    setLampColor(Panel3, tColor(kLampBusy));
    rd_.setStatus("Stop TS Packet Collection command to " + k.IPaddress);
    // The collector is stopped first. Its answer, wcSample, runs readAnswer, and the longer
    // timeout leaves room for that stop.
    rd_.sendCommand(wcSample, 800, stopFrame(k.FrameAddress, collectorIndex(), apRingPage));
}

void SampleCapturePage::readAnswer()
{
    TKXnet& k = rd_.KXnet;
    setLampColor(Panel3, tColor(kLampReading));
    rd_.setStatus(rd_.ComLab->text().toStdString() + "   Reading ..... ");
    const int i = collectorIndex();
    // SampleSize is clamped to the allowed range before the pages to read are counted.
    const int packets = std::clamp(k.CollectorTable[static_cast<size_t>(i)].SampleSize, kMinSampleSize, kMaxSampleSize);
    // The read-back image is only ever grown, to hold large samples, and never shrunk.
    if (packets > kLargeSample && k.SdramImage.size() < kLargeImageBytes)
        k.SdramImage.setSize(kLargeImageBytes);
    const uint32_t first = ringFirstPage(i);
    rd_.startExchange(wcSample2, 100, [this, first, packets] {
        return rd_.link.StartSDRAMRead(first, pagesOf(packets), rd_.KXnet.IPaddress);
    });
}

void SampleCapturePage::unpackAnswer()
{
    TKXnet& k = rd_.KXnet;
    // A failed read ends the sequence here, with nothing unpacked or saved.
    if (k.SdramIndex == TKXnet::kReadFailed)
        return;
    setLowByte(selectedEntry().Mode, 2);
    UnpackTsSample(k.SdramImage, k.TsSample, k.TsSampleTimes);
    // Setting WaitCode to wcSample3 before AnswerTimerTimer makes that call carry on with the
    // wcSample3 step, saveAnswer.
    k.WaitCode = wcSample3;
    k.datasize = wcSample3;
    rd_.AnswerTimerTimer();
}

void SampleCapturePage::saveAnswer()
{
    TKXnet& k = rd_.KXnet;
    // The sample goes to the selected collector's file, index + 1, with the stamps in its
    // companion file ending in "t".
    const std::string file = sampleFile(k.ProgramDir, RGroup9ItemIndex() + 1);
    const bool saved = k.TsSample.saveToFile(file);
    k.TsSampleTimes.saveToFile(file + "t");
    // The display is reloaded from the file just written. The status line reports only whether the
    // packet file was saved.
    showSelectedEntry();
    rd_.setStatus(saved ? "TS Sample saved as  " + file : "Cannot write " + file);
}

void SampleCapturePage::ESScrollBar9Change()
{
    // Turns the checked format button into the format word used by bytesPerRow and byteText.
    formatTag = SpeedButton2->isChecked() ? 444 : SpeedButton3->isChecked() ? 700 : 188;
    ShowTsSamplePackets(rd_.KXnet.TsSample, 0, formatTag);
}

void SampleCapturePage::ShowTsSamplePackets(const MemStream& stream, int first, uint32_t format)
{
    const TKXnet& k = rd_.KXnet;
    // The column layout is: 0 row number, 1 time in ms, then one column per byte of the row, then
    // the arrival time in ns at bytes + 2.
    const int bytes = bytesPerRow(format);
    bytesPerRowTag = bytes;
    const int position = ESScrollBar9->value();
    ByteGridModel* cells = EGrid->cells();
    const int last = bytes + 2;
    EGrid->shapeAsPacketGrid(kGridRows, bytes, 60);
    cells->setText(0, 1, " Time (ms)");
    cells->setText(0, last, "  Arrival Time (ns)");

    const uint64_t firstStamp = stampAt(k.TsSampleTimes, 0);
    // No date before a sample with its stamps is there.
    std::string when;
    // A date is shown only when the stream holds at least one packet and the first stamp is
    // non-zero. The top bit is dropped so the value fits a signed count.
    const bool dated = stream.size() >= kPacketSize && firstStamp != 0 &&
                       FormatTicksDateTime(when, static_cast<int64_t>(firstStamp & INT64_MAX));
    Label74->setText(dated ? QString::fromStdString("Tref: " + when) : QStringLiteral("Tref:"));

    // The text of each byte value in this format, made at its first cell: a
    // screen has some 4 000 byte cells of at most 256 texts.
    std::array<QString, 256> byteTexts;
    for (int r = 1; r <= kRows; ++r) {
        // Example: first 0, scroll position 40, row 1 gives packet 40, labelled " 41".
        const int64_t packet = static_cast<int64_t>(first) + position + r - 1;
        const std::vector<uint8_t> row = stream.bytes(packet * bytes, bytes);
        // A row past the end of the stream comes back short and is drawn blank.
        const bool shown = static_cast<int>(row.size()) == bytes;
        cells->setText(r, 0, shown ? QString(" %1").arg(position + r) : QString());
        for (int c = kFirstByteColumn; c < last; ++c) {
            if (!shown) {
                cells->setText(r, c, QString());
                continue;
            }
            const uint8_t b = row[static_cast<size_t>(c - 2)];
            QString& text = byteTexts[b];
            if (text.isNull())
                text = QString::fromStdString(byteText(b, format));
            cells->setText(r, c, text);
        }
        // Both time cells are cleared for every row, so rows past the end stay empty. writeTimes
        // refills them for shown rows.
        cells->setText(r, 1, "");
        cells->setText(r, last, "");
        if (shown)
            writeTimes(r, packet, firstStamp);
    }
    ColourTsSampleRows(stream, first + position, format);
    cells->publish();
}

void SampleCapturePage::writeTimes(int row, int64_t packet, uint64_t firstStamp)
{
    const uint64_t stamp = stampAt(rd_.KXnet.TsSampleTimes, packet);
    // A stamp before the first one shows 0.
    const int64_t ticks = stamp > firstStamp ? static_cast<int64_t>(std::min<uint64_t>(stamp - firstStamp, INT64_MAX)) : 0;
    const QFontMetrics metrics(EGrid->font());
    ByteGridModel* cells = EGrid->cells();
    cells->setText(row, 1, padToWidth(QString::fromStdString(FormatThousands(ticks / TicksPerMs)), kTimeMinWidth, metrics));
    // Each tick counts as 5 ns, with the product clamped instead of overflowing. Example: 2 000
    // 000 ticks shows 10 000 000 ns.
    const int64_t ns = ticks > INT64_MAX / 5 ? INT64_MAX : ticks * 5;
    cells->setText(row, bytesPerRowTag + 2,
                   padToWidth(QString::fromStdString(FormatThousands(ns)), kArrivalMinWidth, metrics));
}

// Marks every visible row by its packet's PID and records that colour in SampleRowColours whether
// or not colouring is on. The grid cells are painted with it only when the colouring bit of
// selectedPidTag is set.
void SampleCapturePage::ColourTsSampleRows(const MemStream& stream, int firstPacket, uint32_t format)
{
    const int bytes = bytesPerRow(format);
    RowRules rules;
    rules.marksStartAndError = false;
    rules.defaultColour = kSampleGridColour;
    rules.selectedPid = selectedPidTag & 0x1FFF;
    rules.selectedColour = kSampleSelectedColour;
    // The sample's format word has no view bits: the selected PID is always marked.
    const uint32_t marking = format | 0x100000;
    const bool colouring = (selectedPidTag & kColouringOn) != 0;
    ByteGridModel* cells = EGrid->cells();
    SampleRowColours.fill(kSampleGridColour);
    for (int r = 1; r <= kRows; ++r) {
        const int64_t packet = static_cast<int64_t>(firstPacket) + r - 1;
        const RowMark mark = markRow(stream.bytes(packet * bytes, bytes), marking, rules);
        SampleRowColours[static_cast<size_t>(r - 1)] = mark.entry & kColourBits;
        const uint32_t colour = colouring ? mark.entry & kColourBits : kSampleGridColour;
        // Paints from kFirstByteColumn through the arrival column at bytes + 2.
        for (int c = kFirstByteColumn; c < bytes + 3; ++c)
            cells->setBackground(r, c, tColor(colour));
    }
}

void SampleCapturePage::EGridSelectCell(int col, int row)
{
    // Clicks on the heading row, or below the packet rows, select nothing.
    if (row < 1 || row > kRows)
        return;
    const int64_t packet = static_cast<int64_t>(ESScrollBar9->value()) + row - 1;
    const std::vector<uint8_t> head = rd_.KXnet.TsSample.bytes(packet * kPacketSize, 4);
    if (head.size() < 4)
        return;
    // The PID is the 13 bits after the first header byte. Example: header bytes 0x47 0x41 0x00
    // give (0x01 << 8) | 0x00 = 256.
    const int pid = (head[1] & 0x1F) << 8 | head[2];
    Label6->setText(QString("Selected PID:\n%1").arg(pid));
    // A click on kFirstByteColumn switches colouring on with no PID marked. Columns before 6
    // switch it on for the packet's PID. Later columns keep the PID but switch colouring off.
    selectedPidTag = col == kFirstByteColumn ? kColouringNoPid : col < 6 ? pid | kColouringOn : pid;
}

void SampleCapturePage::SaveCollectedTSPacketsasts1Click()
{
    TKXnet& k = rd_.KXnet;
    rd_.setStatus("Comment:");
    const std::string file = theDialogs().saveFile("Save Collected TS Packets as ...",
                                                   makeDialogFolders(k.ProgramDir).SaveDialog4, kTsFilter, "ts");
    // An empty name means the dialog was cancelled.
    if (file.empty())
        return;
    // Both the packets and their stamps must be written, and a failure in either is reported.
    if (!k.TsSample.saveToFile(file) || !k.TsSampleTimes.saveToFile(file + "t")) {
        rd_.setStatus("Cannot write   " + file);
        return;
    }
    rd_.setStatus("Collected TS Packets saved as   " + file);
}

void SampleCapturePage::LoadCollectedPacketsfromts1Click()
{
    TKXnet& k = rd_.KXnet;
    rd_.setStatus(" ");
    const std::string file = theDialogs().openFile("Load Collected TS Packets from ...",
                                                   makeDialogFolders(k.ProgramDir).OpenDialog4, kTsFilter, "ts");
    if (file.empty())
        return;
    // The file is read and checked aside: a file refused leaves the sample shown as it was.
    MemStream packets;
    const Loaded l = loadTsFile(file, packets);
    if (!l.ok) {
        rd_.setStatus("Cannot open   " + file, TFormRd::StatusSource::Failure);
        return;
    }
    const std::string notTs = notTransportStreamReason(
        std::span(std::as_const(packets).data(), static_cast<size_t>(packets.size())));
    if (!notTs.empty()) {
        rd_.setStatus("Not a Transport Stream:   " + file + "   (" + notTs + ")", TFormRd::StatusSource::Failure);
        return;
    }
    // The packets are copied to the file entry's sample file, because showSelectedEntry reloads
    // the sample from that file.
    const std::string fileEntry = sampleFile(k.ProgramDir, kFileEntry + 1);
    if (!packets.saveToFile(fileEntry)) {
        rd_.setStatus("Cannot open   " + file, TFormRd::StatusSource::Failure);
        return;
    }
    k.TsSample = std::move(packets);
    TCollectorEntry& e = k.CollectorTable[kFileEntry];
    e.SampleSize = static_cast<int>(l.taken / kPacketSize);
    // Mode 0 leaves no sampling button shown down for the file entry.
    e.Mode = 0;
    const std::string text =
        "Collected TS Packets from  " + file + "      File Size: " + FormatThousands(l.fileSize) + " Bytes";
    // Without a readable companion the file has no stamps: another file's never stay beside its packets.
    loadStampFile(file + "t", k.TsSampleTimes);
    // Stamps are stored beside the file entry's copy, where showSelectedEntry looks for them.
    k.TsSampleTimes.saveToFile(fileEntry + "t");
    setRGroup9ItemIndex(kFileEntry);
    showSelectedEntry();
    ESScrollBar9Change();
    // Set last, so the load message is what the status line keeps.
    rd_.setStatus(text);
}
