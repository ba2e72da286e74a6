/*
 * The analyzer page for TS packet arrival times: it controls the read loop, takes each answer's
 * arrival ring into the data base, and shows the data base's window as a tick diagram, a chart of
 * packet distances and an optional list. The constructor registers arrivalTimeAnswer and
 * eraseAnswer as the processor's steps for the wcArrivalTime and wcEraseArrivalData answers. Each
 * arrival answer runs AccumulateArrivalTimes; a full data base is then saved (when "Save to file"
 * is on) and cleared, and the diagram is redrawn. ShowArrivalTimeDiagram computes an
 * arrival::Diagram, keeps it in shown_, and hands it to showChart and paintDiagram. State is
 * shared with the rest of the program through rd_.KXnet (ArrivalTimeData, ArrivalStartTicks,
 * ArrivalBusy, the ring image) and rd_.poll.
 */
#include "ArrivalTimePage.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "device/FormRd.h"
#include "device/Frames.h"
#include "device/Routines.h"
#include "device/WaitCodes.h"
#include "platform/DateTime.h"
#include "platform/FileBytes.h"
#include "platform/Seams.h"
#include "widgets/DialogFolders.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {

// Lamp colours of Panel76: a read answered, stopped, and an erase waiting for confirmation.
constexpr uint32_t kReadDone = 0x40A020;    // RGB (64, 160, 32)
constexpr uint32_t kStopped = 0xFF8020;     // RGB (255, 128, 32)
constexpr uint32_t kEraseAsked = 0xD0D0C0;  // RGB (208, 208, 192)
constexpr uint32_t kFirstPoints = 0xF000E0; // RGB (240, 0, 224)
constexpr uint32_t kDistance = 0xE02000;    // RGB (224, 32, 0)
// Pairs of description and pattern separated by '|', as the file dialogs take them.
constexpr const char* kDataFilter = "Arrival Time Data files (*.dat)|*.dat|All files (*.*)|*.*";
// The poll state this page sets; a stop ORs PollLoop::kStopRequested into it.
constexpr uint32_t kPage = 7;
// The diagram panel: Image8 above the window position bar.
constexpr int kPanelHeight = 150;
// Height of ScrollBar2 at the bottom of the panel; Image8 gets the rest.
constexpr int kBarHeight = 21;
// Y of the time line in the image; the ticks stack upward from it and the captions sit below it.
constexpr int kTimeLine = 90;
constexpr int kCaptionLeft = 20;

// Pen colours of the stacked ticks, level 0 .. 8 (0xRRGGBB).
constexpr std::array<uint32_t, 9> kLevelColours = {0x100000, 0xFFFF00, 0xF000F0, 0x00F0FF, 0xFF8040,
                                                   0x4020FF, 0x40E000, 0xFF0000, 0xFF0000};

// Their order is the index that spanOfItem and stepOfItem take.
const char* const kSpanItems[] = {" Span = 500 us", " Span = 1 ms",  " Span = 10 ms",
                                  " Span = 100 ms", " Span = 1 sec", " Span = 10 sec"};
const char* const kStepItems[] = {"  every packet", "   # 7 packet", "   # 10 packet", "   # 100 packet",
                                  "   # 1000 paket"};

// Whole megabytes of 10^6 bytes, truncated: 1999999 bytes gives "1".
std::string megabytes(qint64 bytes) { return FormatThousands(bytes / 1000000); }

} // namespace

// Image8 and ScrollBar2 start null and are created below as children of DiagramPanel, so
// eventFilter can place them inside it.
ArrivalTimePage::ArrivalTimePage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel76(makeLamp(this, "Panel76")),
      RealTimeSButton7(makeSpeedButton(this, "RealTimeSButton7", "Restart Real-Time Analyzer")),
      ContinueSButton7(makeSpeedButton(this, "ContinueSButton7", "Continue")),
      StopSButton7(makeSpeedButton(this, "StopSButton7", "Stop")),
      EraseArSDRAMButton7(makeButton(this, "EraseArSDRAMButton7", "Erase Device Data Base")),
      CheckBox8(named(new QCheckBox("Save to file", this), "CheckBox8")),
      CheckBox10(named(new QCheckBox("View Arrival Times", this), "CheckBox10")),
      ComboBox1(named(new QComboBox(this), "ComboBox1")), ComboBox3(named(new QComboBox(this), "ComboBox3")),
      Label67(named(new QLabel("Sampling Time: 1 s", this), "Label67")),
      ScrollBar3(named(new QScrollBar(Qt::Horizontal, this), "ScrollBar3")),
      ClearARfileButton7(makeButton(this, "ClearARfileButton7", "File Erase")),
      LoadARfileButton7(makeButton(this, "LoadARfileButton7", "Load Stored Data from ...")),
      DiagramPanel(new QWidget(this)), Image8(nullptr), ScrollBar2(nullptr),
      Chart1(named(new QChartView(this), "Chart1")), Series5(new QLineSeries), LeftAxis1(new QValueAxis),
      BottomAxis1(new QValueAxis), Memo2(named(new QPlainTextEdit(this), "Memo2")), rd_(rd),
      speed_(new SpeedButtonGroup(this))
{
    setObjectName("TabSheet2");
    // All three speed buttons share one handler, which tells them apart by which one is checked.
    for (QToolButton* b : {RealTimeSButton7, ContinueSButton7, StopSButton7}) {
        speed_->add(b);
        connect(b, &QToolButton::clicked, this, [this] { RealTimeSButton7Click(); });
    }
    speed_->putDown(RealTimeSButton7);
    // The erase button is offered only while the analyzer is stopped.
    EraseArSDRAMButton7->hide();
    for (const char* item : kSpanItems)
        ComboBox1->addItem(item);
    // Index 2 is the 10 ms span.
    ComboBox1->setCurrentIndex(2);
    for (const char* item : kStepItems)
        ComboBox3->addItem(item);
    ComboBox3->setCurrentIndex(0);
    // Whole seconds 1..10; CheckBox8 lowers the minimum to −4 for the sub-second times.
    ScrollBar3->setRange(1, 10);
    ScrollBar3->setValue(1);
    ScrollBar3->setMinimumWidth(120);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setReadOnly(true);
    Memo2->hide();

    DiagramPanel->setFixedHeight(kPanelHeight);
    // The extra 4 pixels are the 2-pixel margins that eventFilter leaves on each side.
    DiagramPanel->setMinimumWidth(arrival::kImageWidth + 4);
    DiagramPanel->installEventFilter(this);
    Image8 = named(new QLabel(DiagramPanel), "Image8");
    ScrollBar2 = named(new QScrollBar(Qt::Horizontal, DiagramPanel), "ScrollBar2");
    // ShowArrivalTimeDiagram later sets the maximum to the window's page count.
    ScrollBar2->setRange(0, 10);

    QChart* chart = Chart1->chart();
    Series5->setObjectName("Series5");
    chart->addSeries(Series5);
    chart->addAxis(LeftAxis1, Qt::AlignLeft);
    chart->addAxis(BottomAxis1, Qt::AlignBottom);
    Series5->attachAxis(LeftAxis1);
    Series5->attachAxis(BottomAxis1);
    Series5->setPointsVisible(true);
    Series5->setColor(rgb(kDistance));
    chart->legend()->hide();
    // The −2 floor keeps points with zero distance off the bottom edge.
    LeftAxis1->setRange(-2, 100);
    BottomAxis1->setRange(0, 100);
    LeftAxis1->setLabelFormat("%d");
    BottomAxis1->setLabelFormat("%d");
    LeftAxis1->setTitleText("Distance (us)");

    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Panel76, RealTimeSButton7, ContinueSButton7, StopSButton7,
                                                      EraseArSDRAMButton7})
        top->addWidget(w);
    top->addStretch(1);
    auto* choices = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox8, CheckBox10, ComboBox1, ComboBox3})
        choices->addWidget(w);
    choices->addStretch(1);
    auto* second = new QHBoxLayout;
    second->addWidget(Label67);
    second->addWidget(ScrollBar3, 1);
    second->addWidget(ClearARfileButton7);
    second->addWidget(LoadARfileButton7);
    auto* diagramRow = new QHBoxLayout;
    diagramRow->addWidget(DiagramPanel);
    diagramRow->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(Chart1, 3);
    body->addWidget(Memo2, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addLayout(choices);
    layout->addLayout(second);
    layout->addLayout(diagramRow);
    layout->addLayout(body, 1);

    connect(EraseArSDRAMButton7, &QPushButton::clicked, this, &ArrivalTimePage::EraseArSDRAMButton7Click);
    connect(ClearARfileButton7, &QPushButton::clicked, this, &ArrivalTimePage::ClearARfileButton7Click);
    connect(LoadARfileButton7, &QPushButton::clicked, this, &ArrivalTimePage::LoadPacketArrivalTimefromATxxxdat1Click);
    connect(CheckBox8, &QCheckBox::clicked, this, &ArrivalTimePage::CheckBox8Click);
    connect(CheckBox10, &QCheckBox::clicked, this, &ArrivalTimePage::CheckBox10Click);
    connect(ComboBox1, &QComboBox::activated, this, &ArrivalTimePage::ScrollBar2Change);
    connect(ComboBox3, &QComboBox::activated, this, &ArrivalTimePage::ScrollBar2Change);
    // A bar's action moves it after this signal: its handler takes the new position then.
    connect(ScrollBar2, &QScrollBar::actionTriggered, this,
            [this] { QMetaObject::invokeMethod(this, &ArrivalTimePage::ScrollBar2Change, Qt::QueuedConnection); });
    connect(ScrollBar3, &QScrollBar::actionTriggered, this,
            [this] { QMetaObject::invokeMethod(this, &ArrivalTimePage::ScrollBar3Change, Qt::QueuedConnection); });

    // The processor calls these when an answer with that wait code arrives.
    AnswerProcessor& p = rd_.processor;
    p.registerStep(wcArrivalTime, [this] { arrivalTimeAnswer(); });
    p.registerStep(wcEraseArrivalData, [this] { eraseAnswer(); });
}

// Positions 1 and up are seconds: 3 gives 3000 ms. Position −2 gives kShort[2], 400 ms. Anything
// below −4 is clamped to 100 ms.
int ArrivalTimePage::samplingIntervalMs(int position)
{
    // Positions -4..0 are the sub-second sampling times.
    static constexpr std::array<int, 5> kShort = {100, 200, 400, 600, 800};
    if (position >= 1)
        return position * 1000;
    return kShort[static_cast<size_t>(std::max(position, -4) + 4)];
}

bool ArrivalTimePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DiagramPanel && event->type() == QEvent::Resize) {
        const int h = DiagramPanel->height();
        // The max(1, …) keeps the image height positive when the panel is shorter than the bar.
        Image8->setGeometry(2, 2, arrival::kImageWidth, std::max(1, h - kBarHeight));
        ScrollBar2->setGeometry(2, h - kBarHeight + 2, arrival::kImageWidth, kBarHeight - 4);
        paintDiagram();
    }
    return QWidget::eventFilter(watched, event);
}

// Stop is checked first, then Continue; with neither checked, the analyzer restarts with an empty
// data base. The poll timer is restarted in all three cases.
void ArrivalTimePage::RealTimeSButton7Click()
{
    TKXnet& k = rd_.KXnet;
    PollLoop& poll = rd_.poll;
    poll.ReadTimer->start();
    poll.state = kPage;
    if (StopSButton7->isChecked()) {
        // Asks the poll loop to stop at this page instead of sending another read.
        poll.state = PollLoop::kStopRequested | kPage;
        rd_.setStatus("Stop");
        setLampColor(Panel76, rgb(kStopped));
        EraseArSDRAMButton7->show();
        return;
    }
    EraseArSDRAMButton7->hide();
    if (ContinueSButton7->isChecked()) {
        k.ArrivalBusy = false;
        rd_.setStatus("Continue", TFormRd::StatusSource::Start);
        setLampColor(Panel76, tColor(cl::Yellow));
        return;
    }
    {
        // Blocked so that the reset does not queue a redraw of the old data base.
        QSignalBlocker block(ScrollBar2);
        ScrollBar2->setValue(0);
    }
    k.ArrivalBusy = false;
    // Reapplies the sampling interval from ScrollBar3 to the poll timer.
    ScrollBar3Change();
    // Zeroing the 8-byte end position marks the data base empty, so the next read takes a new
    // reference.
    k.ArrivalTimeData.putU32le(0, 0);
    k.ArrivalTimeData.putU32le(4, 0);
    setLampColor(Panel76, tColor(cl::Yellow));
    speed_->putDown(RealTimeSButton7);
    rd_.setStatus("Restart Packet Arrival Time Analyzer", TFormRd::StatusSource::Start);
}

// Used before a file dialog, so the poll loop is asked to stop before the data base is loaded or
// saved.
void ArrivalTimePage::pressStop()
{
    speed_->putDown(StopSButton7);
    RealTimeSButton7Click();
}

void ArrivalTimePage::ScrollBar2Change() { ShowArrivalTimeDiagram(); }

void ArrivalTimePage::ScrollBar3Change()
{
    // Without saving to files the minimum is 1, so a position left below 1 from file mode is
    // pulled back to 1.
    if (!CheckBox8->isChecked() && ScrollBar3->value() < 1) {
        QSignalBlocker block(ScrollBar3);
        ScrollBar3->setValue(1);
    }
    const int position = ScrollBar3->value();
    const int ms = samplingIntervalMs(position);
    Label67->setText(position >= 1 ? QString("Sampling Time: %1 s").arg(position)
                                   : QString("Sampling Time: %1 ms").arg(ms));
    rd_.poll.ReadTimer->setInterval(ms);
}

void ArrivalTimePage::CheckBox8Click()
{
    // Sub-second sampling is offered only while the data goes to files.
    {
        QSignalBlocker block(ScrollBar3);
        // Blocked because changing the minimum can move the value; ScrollBar3Change is called
        // explicitly below when it matters.
        ScrollBar3->setMinimum(CheckBox8->isChecked() ? -4 : 1);
    }
    if (!CheckBox8->isChecked()) {
        // Back to whole seconds: the bar, its text and the poll interval.
        ScrollBar3Change();
        return;
    }
    // The red note stays until the next ShowArrivalTimeDiagram clears writingNote_.
    writingNote_ = true;
    paintDiagram();
}

void ArrivalTimePage::CheckBox10Click()
{
    if (CheckBox10->isChecked())
        ShowArrivalTimeDiagram();
    else
        Memo2->hide();
}

void ArrivalTimePage::ClearARfileButton7Click()
{
    rd_.setStatus("Use Windows tools to erase the files.");
    // The dialog only shows the folder, with the free space of the current directory in its title;
    // the file it returns is not used.
    const QStorageInfo disk(QDir::currentPath());
    const std::string title = "Free Space " + megabytes(disk.bytesAvailable()) + " MByte  from " +
                              megabytes(disk.bytesTotal()) + " MByte";
    theDialogs().openFile(title, makeDialogFolders(rd_.KXnet.ProgramDir).OpenDialog6, kDataFilter, "dat");
    rd_.setStatus("Comment:");
}

void ArrivalTimePage::EraseArSDRAMButton7Click()
{
    TKXnet& k = rd_.KXnet;
    const int ch = k.Channel;
    setLampColor(Panel76, rgb(kEraseAsked));
    const std::string input = std::to_string(ch);
    // Declining leaves the lamp at kEraseAsked and sends nothing.
    if (!rd_.confirmInputErase("Are you sure, would you like to erase the  Channel " + input + "\r" +
                                   "Packet Arrival Time Data Base in the device ?",
                               ch))
        return;
    rd_.setStatus("Erase Channel " + input + "  Packet Arrival Time Data Base command to " + k.IPaddress);
    FrameBuilder frame(k.FrameAddress);
    // Erases every arrival-data page of the input and asks for a status answer, which eraseAnswer
    // handles.
    frame.memoryErase(mm::arrivalData(ch), mm::arrivalDataPages).answerRequest(apStatus);
    rd_.sendCommand(wcEraseArrivalData, 100, frame.bytes());
}

void ArrivalTimePage::eraseAnswer()
{
    setLampColor(Panel76, rgb(kReadDone));
    rd_.setStatus("TS Packet Arrival Time Channel " + std::to_string(rd_.KXnet.Channel) + " Data Base erased");
}

std::optional<int64_t> ArrivalTimePage::AccumulateArrivalTimes()
{
    TKXnet& k = rd_.KXnet;
    // The input comes from the read's start address. With SdramStart = arrivalData(1) + 2 ×
    // arrivalDataPages it is input 3.
    const int channel = static_cast<int>((k.SdramStart - mm::arrivalData(1)) / mm::arrivalDataPages) + 1;
    // The bytes actually received, clamped to the stream, so takeRing can tell a short image.
    const auto read = static_cast<size_t>(std::clamp<int64_t>(k.Sdram2Image.position(), 0, k.Sdram2Image.size()));
    std::optional<std::vector<uint8_t>> records;
    // Records are taken only when every part of the read arrived; otherwise records stays empty
    // and the failure branch runs.
    if (k.SdramIndex == k.SdramCount)
        records = arrival::takeRing({k.Sdram2Image.data(), read}, channel);
    if (!records) {
        rd_.setStatus("Arrival time data of input " + std::to_string(channel) +
                          " not completely received !   The Data Base is unchanged.",
                      TFormRd::StatusSource::Failure);
        return std::nullopt;
    }
    // Zero-filled first, so no tail of an older, longer ring stays behind the new records.
    StreamZeroFill(k.ArrivalRing);
    k.ArrivalRing.write(*records);
    k.ArrivalRing.rewind();
    // Emptiness is checked before accumulate, because accumulate sets the reference in an empty
    // data base.
    const bool empty = arrival::endPosition(k.ArrivalTimeData) == 0;
    const int64_t size = arrival::accumulate(*records, k.ArrivalTimeData).size;
    // A new data base dates its first packet by the device time of this read.
    if (empty && !records->empty())
        k.ArrivalStartTicks = arrival::firstPacketTime(k.PageDeviceTime, ReadCounter64BE(2, 0, k.ArrivalTimeData));
    // −1 when accumulate found the data base full.
    return size;
}

void ArrivalTimePage::saveFullDataBase()
{
    TKXnet& k = rd_.KXnet;
    // The number advances only after a successful write, so a failed write leaves the number
    // unchanged for the next attempt.
    const int32_t n = arrival::validFileNumber(k.ArrivalFileNumber);
    const std::string file = k.ProgramDir + "/ArrTime/AT" + std::to_string(n) + ".dat";
    if (!k.ArrivalTimeData.saveToFile(file)) {
        rd_.setStatus("Cannot write " + file, TFormRd::StatusSource::Failure);
        return;
    }
    k.ArrivalFileNumber = arrival::nextFileNumber(n);
    // Panel20 may be null; the status then has no time.
    const QString time = rd_.Panel20 ? rd_.Panel20->text() : QString();
    rd_.setStatus("Arrival Time saved as " + file + "     " + time.toStdString(), TFormRd::StatusSource::Poll);
}

void ArrivalTimePage::arrivalTimeAnswer()
{
    TKXnet& k = rd_.KXnet;
    rd_.StepActivityGauge();
    // ArrivalBusy is held true while the answer is processed and cleared at the end.
    k.ArrivalBusy = true;
    if (!StopSButton7->isChecked())
        setLampColor(Panel76, rgb(kReadDone));
    rd_.poll.showPcTime();
    const std::optional<int64_t> size = AccumulateArrivalTimes();
    // A full data base is saved only when saving to files, but it is cleared either way;
    // zero-filling sets its end position to 0.
    if (size && *size < 0) {
        if (CheckBox8->isChecked())
            saveFullDataBase();
        StreamZeroFill(k.ArrivalTimeData);
        k.ArrivalStartTicks = 0; // the next read starts a data base and dates it
    }
    // While saving to files the diagram is not redrawn on each read; only sizes above 300000 bytes
    // are reported.
    if (size && !CheckBox8->isChecked())
        ShowArrivalTimeDiagram();
    else if (size && *size > 300000)
        rd_.setStatus("File Size: " + FormatThousands(*size) + " Byte", TFormRd::StatusSource::Poll);
    k.ArrivalBusy = false;
}

void ArrivalTimePage::ShowArrivalTimeDiagram()
{
    rd_.setStatus("Please wait ...", TFormRd::StatusSource::Poll);
    const bool viewList = CheckBox10->isChecked();
    arrival::Diagram d =
        arrival::drawArrivalTimeDiagram(rd_.KXnet.ArrivalTimeData, ScrollBar2->value(),
                                        arrival::stepOfItem(ComboBox3->currentIndex()),
                                        arrival::spanOfItem(ComboBox1->currentIndex()), viewList,
                                        rd_.KXnet.ArrivalStartTicks);
    {
        QSignalBlocker block(ScrollBar2);
        // Both updates are blocked so they do not queue another redraw; the value is the window
        // position drawArrivalTimeDiagram pulled back to its page count.
        ScrollBar2->setMaximum(static_cast<int>(std::min<int64_t>(d.window.pages, INT32_MAX)));
        ScrollBar2->setValue(static_cast<int>(d.window.position));
    }
    // The lines move to ReportLines2; clearing leaves the moved-from vector empty before the
    // diagram is kept in shown_.
    rd_.KXnet.ReportLines2 = std::move(d.lines);
    d.lines.clear();
    showChart(d);
    writingNote_ = false;
    shown_ = std::move(d);
    paintDiagram();
    if (viewList) {
        QStringList lines;
        for (const std::string& line : rd_.KXnet.ReportLines2)
            lines << qs(line);
        Memo2->setPlainText(lines.join('\n'));
        Memo2->show();
    } else {
        Memo2->hide();
    }
    rd_.setStatus("Comment:", TFormRd::StatusSource::Poll);
}

void ArrivalTimePage::showChart(const arrival::Diagram& d)
{
    // Two fixed points at x = 0 and 1 lead the series, so the distances start at x = 2: three
    // distances give x = 2, 3, 4.
    QList<QPointF> points = {QPointF(0, 0), QPointF(1, 0)};
    int64_t largest = 0;
    for (int64_t distance : d.distances) {
        points.append(QPointF(static_cast<double>(points.size()), static_cast<double>(distance)));
        largest = std::max(largest, distance);
    }
    Series5->replace(points);
    Series5->setPointConfiguration(0, QXYSeries::PointConfiguration::Color, rgb(kFirstPoints));
    Series5->setPointConfiguration(1, QXYSeries::PointConfiguration::Color, rgb(kFirstPoints));
    // Under 100 packets the axis stays fixed at 0..100 with a tick every 10.
    if (d.count < 100) {
        BottomAxis1->setRange(0, 100);
        BottomAxis1->setTickCount(11);
    } else {
        BottomAxis1->setRange(0, static_cast<double>(points.size()));
        BottomAxis1->applyNiceNumbers();
    }
    // 5% headroom: a largest distance of 200 us gives a top of 210.
    LeftAxis1->setRange(-2, static_cast<double>(largest + largest / 20));
}

void ArrivalTimePage::paintDiagram()
{
    // Drawn at least kImageWidth × 120, so the fixed coordinates fit, then cropped to the label's
    // size.
    const QSize size = Image8->size().expandedTo(QSize(arrival::kImageWidth, kTimeLine + 30));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    QFont small = p.font();
    small.setPixelSize(10);
    p.setFont(small);
    p.save();
    p.translate(14, 95);
    p.rotate(-90);
    p.drawText(0, 0, "Number of Packets");
    p.restore();
    small.setPixelSize(9);
    p.setFont(small);
    p.drawText(554, 26, "Diagram");
    p.drawText(554, 36, "overflow");
    small.setPixelSize(10);
    p.setFont(small);
    p.drawText(230, kTimeLine + 26, "Packet Arrival Time");
    // Labels at y = 76 − 6 × level: level 8 is at 28, beside its stacked tick.
    for (int level : {1, 4, 8})
        p.drawText(38, 76 - 6 * level, QString::number(level));
    p.drawLine(50, kTimeLine, 550, kTimeLine);
    if (shown_) {
        const arrival::Diagram& d = *shown_;
        // Right of the vertical title, which runs up the left edge to the top.
        p.drawText(kCaptionLeft, 12, qs(d.startTime));
        p.drawText(QRect(300, 2, 296, 14), Qt::AlignRight, qs(d.spanText));
        p.drawText(50, kTimeLine + 13, qs(d.startText));
        p.drawText(QRect(350, kTimeLine + 2, 200, 14), Qt::AlignRight, qs(d.endText));
        for (const arrival::Tick& t : d.ticks) {
            // A level-0 tick runs from the time line up to y 71; each higher level is a 6-pixel
            // segment above it, so level 1 spans 71..65.
            p.setPen(rgb(kLevelColours[static_cast<size_t>(t.level)]));
            if (t.level == 0)
                p.drawLine(t.x, 89, t.x, 71);
            else
                p.drawLine(t.x, 77 - 6 * t.level, t.x, 71 - 6 * t.level);
        }
    }
    if (writingNote_) {
        QFont big = p.font();
        big.setPixelSize(20);
        p.setFont(big);
        p.setPen(Qt::red);
        p.drawText(200, 50, "  Writing into memory ...  ");
    }
    p.end();
    Image8->setPixmap(QPixmap::fromImage(image.copy(0, 0, Image8->width(), Image8->height())));
}

void ArrivalTimePage::SavePacketArrivalTimesastxt1Click()
{
    // An empty result means the text was written or the dialog was cancelled.
    const std::string failed =
        saveMemoAsText(Memo2, "Save Packet Arrival Time as ...", makeDialogFolders(rd_.KXnet.ProgramDir).SaveDialog3);
    if (!failed.empty())
        rd_.setStatus("Cannot write   " + failed);
}

void ArrivalTimePage::LoadPacketArrivalTimefromATxxxdat1Click()
{
    // Stops polling first, so no read changes the data base while the file is chosen and loaded.
    pressStop();
    const std::string file = theDialogs().openFile("Load TS Packet Arrival Time file from ... (ATxxx.dat)",
                                                   makeDialogFolders(rd_.KXnet.ProgramDir).OpenDialog6, kDataFilter, "dat");
    if (file.empty())
        return;
    switch (arrival::loadDataBaseFile(file, rd_.KXnet.ArrivalTimeData)) {
    case arrival::Load::CannotOpen:
        rd_.setStatus("Cannot open  " + file, TFormRd::StatusSource::Failure);
        return;
    case arrival::Load::TooLarge:
        rd_.setStatus(tooLargeText(file, "a Packet Arrival Time Data Base"), TFormRd::StatusSource::Failure);
        return;
    case arrival::Load::NotADataBase:
        rd_.setStatus("Not a Packet Arrival Time Data Base:  " + file, TFormRd::StatusSource::Failure);
        return;
    case arrival::Load::Loaded:
        break;
    }
    // The file keeps the stamps only, not the device's date of its first packet.
    rd_.KXnet.ArrivalStartTicks = 0;
    ShowArrivalTimeDiagram();
    rd_.setStatus("Data Source: " + file);
}

void ArrivalTimePage::SavePacketArrivalTimeDataBaseasdat1Click()
{
    // Stops polling first, so the saved data base is not changed by a read during the dialog.
    pressStop();
    const std::string file = theDialogs().saveFile("Save TS Packet Arrival Time file as ... (*.dat)",
                                                   makeDialogFolders(rd_.KXnet.ProgramDir).SaveDialog6, kDataFilter, "dat");
    if (file.empty())
        return;
    if (!rd_.KXnet.ArrivalTimeData.saveToFile(file)) {
        rd_.setStatus("Cannot write " + file);
        return;
    }
    rd_.setStatus("Arrival Time Data Base saved as  " + file);
}
