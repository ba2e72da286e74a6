/*
 * The PCR analyzer page. Its buttons start a read of one input's PCR ring, an erase of it, or a
 * report from a data base loaded from a file, and the answer steps registered in the constructor
 * take the device's answers. A read answer copies the ring into KXnet.PcrRecords, saves it to
 * PCR/PCRdata.dat, rebuilds the report and then asks for the device time. PcrReport is where
 * report and chart are rebuilt: it reads PcrRecords, the chosen PID in ComboBox2Tag and the chart
 * controls, stores the lines in KXnet, fills the PcrWork area the PID drop-down is filled from,
 * and draws the chart. dataChannel, dataTime_ and OpenDialog5Tag record where the data base came
 * from.
 */
#include "PcrPage.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>

#include "device/FormRd.h"
#include "device/Frames.h"
#include "device/IpConnectionList.h"
#include "device/WaitCodes.h"
#include "platform/DateTime.h"
#include "platform/FileBytes.h"
#include "platform/Seams.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "measure/RealTime.h"
#include "widgets/DialogFolders.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {

// Lamp colours: a read or erase answered, an erase asked.
constexpr uint32_t kReadDone = 0x40A020;  // RGB (64, 160, 32)
constexpr uint32_t kEraseAsked = 0xC0C0B0; // RGB (192, 192, 176)
// Combo background after a PID was typed and confirmed with Enter.
constexpr uint32_t kPidTyped = 0xCEDDFD;  // RGB (206, 221, 253)
// Chart background after Clear.
constexpr uint32_t kCleared = 0xD0A0D0;   // RGB (208, 160, 208)
constexpr const char* kDataFilter = "PCR Data files (*.dat)|*.dat|All files (*.*)|*.*";
// The stop bit together with the PCR page: one read, then the poll loop only shows the time.
constexpr uint32_t kSingleRead = PollLoop::kStopRequested | 8;
// Work area positions: the PID count, the PID list, the repetition times.
constexpr int64_t kPidCount = 9010;
// The PID list is 4-byte little-endian entries, one per listed PID, in the same order as the
// report.
constexpr int64_t kPidList = 10000;
constexpr int64_t kRepetitionArea = 0x10000;

// Sets both the Base and Button roles, so an editable combo box takes the colour in its text field
// and its button.
void setBackground(QWidget* w, uint32_t rrggbb)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, rgb(rrggbb));
    p.setColor(QPalette::Button, rgb(rrggbb));
    w->setPalette(p);
}

// The PC's date and time as the report shows them.
std::string nowText()
{
    const DateParts now = theClock().now();
    return formatDate(now) + "   " + formatTime(now);
}

} // namespace

PcrPage::PcrPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel2(makeLamp(this, "Panel2")),
      ReadPCRButton8(makeButton(this, "ReadPCRButton8", "Single - Read PCR data ...")),
      RealTimePCRButton8(makeButton(this, "RealTimePCRButton8", "Real-Time / Continue")),
      StopPCRButton8(makeButton(this, "StopPCRButton8", "Stop")),
      ErasePCRSDRAMButton8(makeButton(this, "ErasePCRSDRAMButton8", "Erase Channel ... PCR Data")),
      Label85(named(new QLabel(this), "Label85")), ComboBox2(named(new DropDownComboBox(this), "ComboBox2")),
      RadioButton6(named(new QRadioButton("PCR Repetirion Time", this), "RadioButton6")),
      RadioButton7(named(new QRadioButton("PCR Accuracy - PCR AC", this), "RadioButton7")),
      RadioButton8(named(new QRadioButton("PCR Overall Jitter - PCR OJ", this), "RadioButton8")),
      AutoRB8(named(new QRadioButton("Auto", this), "AutoRB8")),
      PCR500RB8(named(new QRadioButton("500 ns", this), "PCR500RB8")),
      PCR5000RB8(named(new QRadioButton("5 us", this), "PCR5000RB8")),
      PCR50000RB8(named(new QRadioButton("50 us", this), "PCR50000RB8")),
      PCR500000RB8(named(new QRadioButton("500 us", this), "PCR500000RB8")),
      PCR5msRB8(named(new QRadioButton("5 ms", this), "PCR5msRB8")),
      PCR500msRB8(named(new QRadioButton("500 ms", this), "PCR500msRB8")),
      CheckBox12(named(new QCheckBox("View Full Sample", this), "CheckBox12")),
      CheckBox13(named(new QCheckBox("Time Correction", this), "CheckBox13")),
      DrawButton8(makeButton(this, "DrawButton8", "Redraw")), ClearButton8(makeButton(this, "ClearButton8", "Clear")),
      UpDown1(named(new QSpinBox(this), "UpDown1")),
      SavePCRReportAsButton8(makeButton(this, "SavePCRReportAsButton8", "Save PCR Report as ...")),
      Memo10(named(new QPlainTextEdit(this), "Memo10")), Label88(named(new QLabel(this), "Label88")),
      Chart3(named(new QChartView(this), "Chart3")), Series6(new QLineSeries), LeftAxis3(new QValueAxis),
      BottomAxis3(new QValueAxis), rd_(rd)
{
    setObjectName("TabSheet5");
    addBackdrop(this, "Image11");
    Series6->setObjectName("Series6");
    // Editable without insert: typed text is not added as an item. ComboBox2KeyPress replaces the
    // list itself on Enter.
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->setMinimumContentsLength(12);
    // Key presses in the combo's text field go to eventFilter first.
    ComboBox2->lineEdit()->installEventFilter(this);
    Memo10->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo10->setReadOnly(true);
    // The value itself is not used as a position. UpDown1Click only compares it with the last one
    // to shift the bottom axis by 200 either way.
    UpDown1->setRange(-30000, 30000);
    auto* modes = new QButtonGroup(this);
    for (QRadioButton* b : {RadioButton6, RadioButton7, RadioButton8}) {
        modes->addButton(b);
        connect(b, &QRadioButton::clicked, this, &PcrPage::PCRmodeChange);
    }
    auto* scales = new QButtonGroup(this);
    for (QRadioButton* b : {AutoRB8, PCR500RB8, PCR5000RB8, PCR50000RB8, PCR500000RB8, PCR5msRB8, PCR500msRB8}) {
        scales->addButton(b);
        connect(b, &QRadioButton::clicked, this, &PcrPage::AutoRB8Click);
    }
    // Checked once grouped: siblings outside a group would uncheck each other.
    RadioButton6->setChecked(true);
    AutoRB8->setChecked(true);
    // Either check box rebuilds the report and redraws the chart.
    for (QCheckBox* b : {CheckBox12, CheckBox13})
        connect(b, &QCheckBox::clicked, this, &PcrPage::PCRmodeChange);
    // Hidden until showChart draws the overall jitter, the only chart it applies to.
    CheckBox13->hide();

    QChart* chart = Chart3->chart();
    chart->addSeries(Series6);
    chart->addAxis(LeftAxis3, Qt::AlignLeft);
    chart->addAxis(BottomAxis3, Qt::AlignBottom);
    Series6->attachAxis(LeftAxis3);
    Series6->attachAxis(BottomAxis3);
    Series6->setPointsVisible(true);
    chart->legend()->hide();
    // The same ranges ClearButton8Click restores.
    BottomAxis3->setRange(0, 200);
    LeftAxis3->setRange(-500, 500);
    BottomAxis3->setLabelFormat("%d");
    LeftAxis3->setLabelFormat("%d");

    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Panel2, ReadPCRButton8, RealTimePCRButton8, StopPCRButton8,
                                                      ErasePCRSDRAMButton8})
        top->addWidget(w);
    top->addWidget(Label85, 1);

    // Controls in a column at the left; the report above the chart at the right.
    auto* controls = new QVBoxLayout;
    controls->addWidget(new QLabel("PCR PID:", this));
    controls->addWidget(ComboBox2);
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton6, RadioButton7, RadioButton8, CheckBox12, CheckBox13})
        controls->addWidget(w);
    auto* draw = new QHBoxLayout;
    draw->addWidget(DrawButton8);
    draw->addWidget(ClearButton8);
    controls->addLayout(draw);
    controls->addWidget(UpDown1);
    auto* scaleGrid = new QGridLayout;
    const QRadioButton* const scaleOrder[] = {AutoRB8,      PCR500RB8, PCR5000RB8, PCR50000RB8,
                                              PCR500000RB8, PCR5msRB8, PCR500msRB8};
    // Two buttons per row: i / 2 is the row and i % 2 the column. Seven buttons give four rows,
    // the last with only the 500 ms button.
    for (int i = 0; i < 7; ++i)
        scaleGrid->addWidget(const_cast<QRadioButton*>(scaleOrder[i]), i / 2, i % 2);
    controls->addLayout(scaleGrid);
    controls->addStretch(1);
    controls->addWidget(SavePCRReportAsButton8);

    auto* shown = new QVBoxLayout;
    shown->addWidget(Memo10, 2);
    shown->addWidget(Label88);
    shown->addWidget(Chart3, 3);
    auto* body = new QHBoxLayout;
    body->addLayout(controls);
    body->addLayout(shown, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    const std::pair<QPushButton*, void (PcrPage::*)()> handlers[] = {
        {ReadPCRButton8, &PcrPage::ReadPCRButton8Click},
        {RealTimePCRButton8, &PcrPage::RealTimePCRButton8Click},
        {StopPCRButton8, &PcrPage::StopPCRButton8Click},
        {ErasePCRSDRAMButton8, &PcrPage::ErasePCRSDRAMButton8Click},
        {DrawButton8, &PcrPage::DrawButton8Click},
        {ClearButton8, &PcrPage::ClearButton8Click},
        {SavePCRReportAsButton8, &PcrPage::SavePCRReportAsButton8Click},
    };
    for (const auto& [button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, handler);
    // The list is refilled from the work area each time it opens, so it follows the last report
    // built.
    ComboBox2->onDropDown = [this] { ComboBox2DropDown(); };
    // activated fires only on a pick by the operator, not on the setCurrentIndex in
    // ComboBox2KeyPress.
    connect(ComboBox2, &QComboBox::activated, this, &PcrPage::ComboBox2Click);
    connect(UpDown1, &QSpinBox::valueChanged, this, &PcrPage::UpDown1Click);

    // The answer processor calls each step when the answer for its wait code arrives.
    AnswerProcessor& p = rd_.processor;
    p.registerStep(wcPcrData, [this] { pcrDataAnswer(); });
    p.registerStep(wcPcrDeviceTime, [this] { deviceTimeAnswer(); });
    p.registerStep(wcErasePcrData, [this] { eraseAnswer(); });
}

// Builds the mode word pcrChart reads. The buttons share a group, so only one test can hit. Auto
// leaves the scale at 0. For example, accuracy with 50 us gives 2 | 3 << 8 = 0x302.
int PcrPage::modeWord() const
{
    int what = 0;
    if (RadioButton6->isChecked())
        what = 1;
    if (RadioButton7->isChecked())
        what = 2;
    if (RadioButton8->isChecked())
        what = 4;
    int scale = 0;
    const QRadioButton* scales[] = {PCR500RB8, PCR5000RB8, PCR50000RB8, PCR500000RB8, PCR5msRB8, PCR500msRB8};
    for (int i = 0; i < 6; ++i)
        if (scales[i]->isChecked())
            scale = i + 1;
    return what | scale << 8;
}

void PcrPage::startRingRead()
{
    TKXnet& k = rd_.KXnet;
    const int ch = k.Channel;
    // Nothing is sent for a channel that is no input of the device; the status line says so.
    if (!isDeviceInput(ch)) {
        rd_.setStatus(notAnInputText(ch));
        return;
    }
    // The address and channel are captured now, so a later change of input does not alter a read
    // already started.
    const std::string ip = k.IPaddress;
    // The exchange keeps the input's first page: the answer step takes the
    // input from it, whatever input the operator picks meanwhile.
    rd_.startExchange(wcPcrData, 200,
                      [this, ch, ip] { return rd_.link.StartSDRAMRead2(mm::pcrData(ch), mm::pcrDataPages, ip); });
}

void PcrPage::ReadPCRButton8Click()
{
    // One read, then the poll loop only shows the time.
    rd_.poll.state = kSingleRead;
    rd_.poll.ReadTimer->start();
    setLampColor(Panel2, tColor(cl::Yellow));
    rd_.setStatus("Comment: Single ...");
    startRingRead();
}

void PcrPage::RealTimePCRButton8Click()
{
    // Continuous reading: state 8 without the stop bit, repeated every 2000 ms by the poll timer.
    rd_.poll.ReadTimer->setInterval(2000);
    rd_.poll.state = 8;
    setLampColor(Panel2, tColor(cl::Yellow));
    rd_.setStatus("Comment: Continuous ...", TFormRd::StatusSource::Start);
    rd_.poll.ReadTimer->start();
    startRingRead();
}

void PcrPage::StopPCRButton8Click() { stopRealTime(rd_); }

void PcrPage::ErasePCRSDRAMButton8Click()
{
    TKXnet& k = rd_.KXnet;
    const int ch = k.Channel;
    // The lamp changes before the question, and stays so if the operator declines.
    setLampColor(Panel2, rgb(kEraseAsked));
    const std::string input = std::to_string(ch);
    if (!rd_.confirmInputErase("Are you sure, would you like to erase the PCR Analyzer " + input + " Data Base ?", ch))
        return;
    rd_.setStatus("Erase PCR Analyzer " + input + " Data Base command to " + k.IPaddress);
    FrameBuilder frame(k.FrameAddress);
    // Erases the input's whole PCR area and asks for a status answer, which eraseAnswer takes.
    frame.memoryErase(mm::pcrData(ch), mm::pcrDataPages).answerRequest(apStatus);
    rd_.sendCommand(wcErasePcrData, 100, frame.bytes());
}

void PcrPage::eraseAnswer()
{
    setLampColor(Panel2, rgb(kReadDone));
    if (rd_.ComLab)
        rd_.ComLab->setText(rd_.ComLab->text() + "   Device received the command.");
}

bool PcrPage::SavePcrData(int channel)
{
    TKXnet& k = rd_.KXnet;
    // The bytes received so far: the image position, held within 0..size.
    const auto read = static_cast<size_t>(std::clamp<int64_t>(k.Sdram2Image.position(), 0, k.Sdram2Image.size()));
    // Only a read that reached its last page counts. copyPcrRing also rejects an image shorter
    // than a whole ring.
    const bool whole = k.SdramIndex == k.SdramCount;
    std::optional<std::vector<uint8_t>> db;
    if (whole)
        db = pcr::copyPcrRing({k.Sdram2Image.data(), read}, channel);
    // On any failure PcrRecords and the record of its source stay as they were.
    if (!db) {
        rd_.setStatus("PCR data of input " + std::to_string(channel) +
                      " not completely received !   The PCR Data Base is unchanged.",
                      TFormRd::StatusSource::Failure);
        return false;
    }
    // Zero-filled first, so nothing of a longer earlier content survives behind the new data base.
    StreamZeroFill(k.PcrRecords);
    k.PcrRecords.write(*db);
    k.PcrRecords.rewind();
    // The data base now comes from the device: the report names this input and this time, not a
    // file.
    OpenDialog5Tag = false;
    dataChannel = channel;
    dataTime_ = nowText();
    return true;
}

void PcrPage::pcrDataAnswer()
{
    TKXnet& k = rd_.KXnet;
    setLampColor(Panel2, rgb(kReadDone));
    // The input is taken from the start address of the read: the offset from input 1's area
    // divided by mm::pcrDataPages, plus one. This is the input the exchange was started for, even
    // if the operator picked another since.
    const int channel = static_cast<int>((k.SdramStart - mm::pcrData(1)) / mm::pcrDataPages) + 1;
    if (!SavePcrData(channel))
        return;
    const std::string file = k.ProgramDir + "/PCR/PCRdata.dat";
    const bool saved = k.PcrRecords.saveToFile(file);
    // Real time when the low byte of the poll state is 8 and bit 24 is clear. This only chooses
    // the status source of the report's message.
    const bool realTime = (rd_.poll.state & 0xFF) == 8 && (rd_.poll.state & 0x1000000) == 0;
    PcrReport(realTime);
    // The report is rebuilt even when the file could not be written. The failure message follows
    // it so it stays on the status line.
    if (!saved)
        rd_.setStatus("Cannot write   " + file, TFormRd::StatusSource::Failure);
    FrameBuilder frame(k.FrameAddress);
    // Then asks for the counter page; its answer reaches deviceTimeAnswer.
    frame.answerRequest(apCounters);
    rd_.sendCommand(wcPcrDeviceTime, 200, frame.bytes());
}

void PcrPage::deviceTimeAnswer()
{
    TKXnet& k = rd_.KXnet;
    rd_.StepActivityGauge();
    std::string time;
    // The device time lies at bytes 26..33 of the counter page.
    const bool ok = k.AnswerSize >= 34 && FormatCounterDateTime(0, 26, time, k.AnswerStream);
    setLamp(rd_.Panel20, rgb(ok ? 0x60D040 : 0xB0B0A0), qs(" Device Time:  " + (ok ? time : std::string(" ? "))));
}

std::string PcrPage::addressText(int channel) const
{
    if (!isDeviceInput(channel))
        return {};
    const std::vector<uint8_t> e = rd_.KXnet.IPConnTable.bytes(16 * (channel - 1), 16);
    auto at = [&e](size_t i) { return i < e.size() ? e[i] : uint8_t{0}; };
    if (channel > 60)
        return "ASI " + std::to_string(at(5));
    return std::to_string(at(0)) + "." + std::to_string(at(1)) + "." + std::to_string(at(2)) + "." +
           std::to_string(at(3)) + " / " + std::to_string(at(4) << 8 | at(5));
}

std::string PcrPage::userName(int channel) const
{
    if (!isDeviceInput(channel))
        return {};
    // The 8 comment bytes at 8..15 of the input's entry, Latin-1 turned into UTF-8.
    return latin1ToUtf8(shownComment(rd_.KXnet.IPConnTable.bytes(16 * (channel - 1) + 8, 8)));
}

// Lays out the work area. Byte pid is set to 1 for each listed PID. The count is at 9010, the list
// at 10000 and the repetition times at 0x10000, all as 32-bit little-endian values.
// ComboBox2DropDown reads the count and list back.
void PcrPage::fillWork(const pcr::PcrReport& report)
{
    MemStream& w = rd_.KXnet.PcrWork;
    // Cleared first, so PIDs and times of an earlier report do not remain.
    StreamZeroFill(w);
    uint8_t present = 1;
    for (uint16_t pid : report.pids) {
        w.seek(pid);
        w.write(&present, 1);
    }
    w.putU32le(kPidCount, static_cast<uint32_t>(report.pids.size()));
    for (size_t i = 0; i < report.pids.size(); ++i)
        w.putU32le(kPidList + 4 * static_cast<int64_t>(i), report.pids[i]);
    // The repetition times lie behind the longest PID list (8191 PIDs from 10000).
    const std::vector<int64_t>& r = report.analysis.repetitionMs;
    for (size_t i = 0; i < r.size(); ++i)
        w.putU32le(kRepetitionArea + 4 * static_cast<int64_t>(i), static_cast<uint32_t>(r[i]));
    w.rewind();
}

void PcrPage::PcrReport(bool realTimeRead)
{
    TKXnet& k = rd_.KXnet;
    pcr::ReportContext context;
    // The report names the input the data was read from, whatever input is chosen now.
    context.channel = dataChannel > 0 ? dataChannel : k.Channel;
    context.fromFile = OpenDialog5Tag;
    // The time the data was read or loaded; the PC's time while there is none.
    context.dateTime = dataTime_.empty() ? nowText() : dataTime_;
    context.addressText = addressText(context.channel);
    context.userName = userName(context.channel);
    context.selectedPid = ComboBox2Tag;
    context.timeCorrection = CheckBox13->isChecked();
    // At most one data base is handed over, even if PcrRecords has grown larger.
    const size_t size = static_cast<size_t>(std::min<int64_t>(k.PcrRecords.size(), pcr::kDataBaseSize));
    const pcr::PcrReport report = pcr::buildPcrReport({k.PcrRecords.data(), size}, context);

    k.ReportLines2 = report.lines;
    k.PcrReportLine = report.reportLine;
    fillWork(report);
    Label85->setText(qs(report.channelCaption));
    // Only an analyzed PID sets the status and redraws. Otherwise the chart keeps what it showed.
    if (report.analyzed) {
        rd_.setStatus(report.tooFew ? "Select the PCR PID !" : "Comment:",
                      realTimeRead ? TFormRd::StatusSource::Poll : TFormRd::StatusSource::Action);
        showChart(report.analysis, static_cast<uint16_t>(ComboBox2Tag));
    }
    QStringList lines;
    for (const std::string& line : k.ReportLines2)
        lines << qs(line);
    Memo10->setPlainText(lines.join('\n'));
}

void PcrPage::showChart(const pcr::PcrAnalysis& analysis, uint16_t pid)
{
    // Scale buttons show only for the two error charts, and Time Correction only for overall
    // jitter. Both are set before the return for mode 0.
    const pcr::ChartView v = pcr::pcrChart(analysis, pid, modeWord(), CheckBox12->isChecked());
    for (QRadioButton* b : {AutoRB8, PCR500RB8, PCR5000RB8, PCR50000RB8, PCR500000RB8, PCR5msRB8, PCR500msRB8})
        b->setVisible(v.scaleButtonsVisible);
    CheckBox13->setVisible(v.timeCorrectionVisible);
    if (v.what == 0)
        return;
    Label88->setText(qs(v.caption));
    LeftAxis3->setTitleText(qs(v.leftTitle));
    BottomAxis3->setTitleText(qs(v.bottomTitle));
    Chart3->chart()->setBackgroundBrush(rgb(v.chartColour));

    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(v.points.size()));
    for (size_t i = 0; i < v.points.size(); ++i)
        points.append(QPointF(static_cast<double>(i), static_cast<double>(v.points[i])));
    Series6->replace(points);
    Series6->setColor(rgb(v.pointColour));

    if (v.leftAutomatic) {
        int64_t lo = 0, hi = 0;
        if (!v.points.empty()) {
            const auto [mn, mx] = std::minmax_element(v.points.begin(), v.points.end());
            lo = *mn;
            hi = *mx;
        }
        // At least 10 wide, so a flat series still gets a range. For example, all points at 5 give
        // 5..15 before nice numbers adjust it.
        LeftAxis3->setRange(static_cast<double>(lo), static_cast<double>(std::max(hi, lo + 10)));
        LeftAxis3->applyNiceNumbers();
    } else {
        LeftAxis3->setRange(static_cast<double>(v.leftMin), static_cast<double>(v.leftMax));
    }
    // Otherwise the bottom axis stays where Clear or the spin box left it.
    if (v.fullSample)
        BottomAxis3->setRange(0, static_cast<double>(analysis.count));
}

void PcrPage::PCRmodeChange() { PcrReport(); }

void PcrPage::AutoRB8Click() { PcrReport(); }

void PcrPage::DrawButton8Click() { PcrReport(); }

void PcrPage::ComboBox2DropDown()
{
    ComboBox2->clear();
    const MemStream& w = rd_.KXnet.PcrWork;
    // At most 8191 entries, the most PIDs pcrPids can list. Each PID is masked to 13 bits and kept
    // as the item data.
    const uint32_t count = std::min<uint32_t>(w.u32le(kPidCount), 8191);
    for (uint32_t i = 0; i < count; ++i) {
        const auto pid = static_cast<uint16_t>(w.u32le(kPidList + 4 * static_cast<int64_t>(i)) & 0x1FFF);
        ComboBox2->addItem(qs(pcr::pidItemText(pid)), pid);
    }
}

void PcrPage::ComboBox2Click(int itemIndex)
{
    if (itemIndex < 0)
        return;
    const QVariant pid = ComboBox2->itemData(itemIndex);
    // Items without PID data are ignored.
    if (!pid.isValid())
        return;
    ComboBox2Tag = pid.toInt();
    PCRmodeChange();
}

void PcrPage::ComboBox2KeyPress(int key)
{
    // Any key but Enter marks the text as typed and not yet taken by turning the field yellow.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        setBackground(ComboBox2, 0xFFFF00);
        return;
    }
    setBackground(ComboBox2, kPidTyped);
    // The number in the text, held to 0..8191. The list is replaced by that one PID whether or not
    // it carries PCRs.
    const int pid = std::clamp(ExtractNumber(ComboBox2->currentText().toStdString()), 0, 8191);
    ComboBox2Tag = pid;
    ComboBox2->clear();
    ComboBox2->addItem(qs(pcr::pidItemText(static_cast<uint16_t>(pid))), pid);
    ComboBox2->setCurrentIndex(0);
    PCRmodeChange();
}

bool PcrPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComboBox2->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        ComboBox2KeyPress(key);
        // Enter is consumed, so the line edit does not act on it as well. Other keys go on to the
        // field.
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    return QWidget::eventFilter(watched, event);
}

void PcrPage::UpDown1Click(int position)
{
    // Only the direction counts. A value at or below the last one shifts left by 200, otherwise
    // right. For example, 0 to 1 moves 0..200 to 200..400.
    const double step = position <= UpDown1Tag ? -200 : 200;
    BottomAxis3->setRange(BottomAxis3->min() + step, BottomAxis3->max() + step);
    UpDown1Tag = position;
}

void PcrPage::ClearButton8Click()
{
    // Only the chart is cleared. The report, the work area and PcrRecords stay.
    Series6->clear();
    BottomAxis3->setRange(0, 200);
    LeftAxis3->setRange(-500, 500);
    Chart3->chart()->setBackgroundBrush(rgb(kCleared));
}

void PcrPage::SavePCRReportAsButton8Click()
{
    rd_.setStatus("Comment:");
    // saveMemoAsText gives the name of a file it could not write, and an empty string otherwise.
    const std::string failed =
        saveMemoAsText(Memo10, "Save PCR Report as ...", makeDialogFolders(rd_.KXnet.ProgramDir).SaveDialog3);
    if (!failed.empty())
        rd_.setStatus("Cannot write   " + failed);
}

void PcrPage::SavePCRDataBaseas1Click()
{
    rd_.setStatus("Comment:");
    const std::string file = theDialogs().saveFile("Save PCR Data Base as ...",
                                                   makeDialogFolders(rd_.KXnet.ProgramDir).SaveDialog5, kDataFilter, "dat");
    if (file.empty())
        return;
    const std::vector<uint8_t> db = rd_.KXnet.PcrRecords.bytes(0, pcr::kDataBaseSize);
    // The records are copied into a zeroed buffer, so the file always has kDataBaseSize bytes, the
    // exact size isPcrDataBase needs on load.
    std::vector<uint8_t> whole(pcr::kDataBaseSize, 0);
    std::copy(db.begin(), db.end(), whole.begin());
    if (replaceFile(file, whole) != FileWrite::Written) {
        rd_.setStatus("Cannot write   " + file);
        return;
    }
    rd_.setStatus("PCR Data Base saved as   " + file);
}

void PcrPage::LoadPCRDataBasefrom1Click()
{
    // Real-time reading is stopped before the file replaces the data base.
    stopRealTime(rd_);
    rd_.setStatus("Comment: Stop");
    const std::string file = theDialogs().openFile("Load PCR Data Base from ...",
                                                   makeDialogFolders(rd_.KXnet.ProgramDir).OpenDialog5, kDataFilter, "dat");
    if (file.empty())
        return;
    std::vector<uint8_t> bytes;
    // The limit makes a larger file come back as TooLarge instead of being read.
    const FileRead read = readFileBytes(file, bytes, pcr::kDataBaseSize);
    if (read == FileRead::TooLarge) {
        rd_.setStatus(tooLargeText(file, "a PCR Data Base"), TFormRd::StatusSource::Failure);
        return;
    }
    if (read != FileRead::Read) {
        rd_.setStatus("Cannot open   " + file, TFormRd::StatusSource::Failure);
        return;
    }
    if (!pcr::isPcrDataBase(bytes)) {
        rd_.setStatus("Not a PCR Data Base:   " + file, TFormRd::StatusSource::Failure);
        return;
    }
    TKXnet& k = rd_.KXnet;
    // Zero-filled first, like a device read, so only the loaded records remain.
    StreamZeroFill(k.PcrRecords);
    k.PcrRecords.write(bytes);
    k.PcrRecords.rewind();
    // The report now says "Data from File". dataChannel keeps the last input read and still names
    // the address line.
    OpenDialog5Tag = true;
    dataTime_ = nowText();
    PcrReport();
    rd_.setStatus("PCR Data Base:   " + file + "   File Size: " + std::to_string(bytes.size()) + " Byte");
}
