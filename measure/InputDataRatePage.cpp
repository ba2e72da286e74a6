/*
 * Runs the input data rate page: real-time readings, the playback of a stored history, and the
 * marker report. In real time, each counter page answer reaches inputDataRateAnswer through the
 * wcInputDataRate step; there datarate::takeReading turns it into rates, which become points_ and
 * are plotted, saved to the history and shifted into the two-record DataRateWindow. For a file
 * view, takeHistoryFile checks and opens the file, startFileView hands it to the poll loop, and
 * the loop calls ShowInputDataRate: first mode 0 to set up, then once per 100-pair playback step.
 * Once the poll is stopped, the scroll bar, the marker timer and the mouse read the stored
 * records, and the report fills the memo and the attached traffic page. The page shares base_,
 * points_, the Tag fields and the KXnet streams among these paths; InputDRButtons2Click switches
 * between them according to the pressed mode button.
 */
#include "InputDataRatePage.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsLineItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "device/FormRd.h"
#include "device/Frames.h"
#include "device/Routines.h"
#include "device/WaitCodes.h"
#include "measure/TrafficPage.h"
#include "platform/Seams.h"
#include "widgets/DialogFolders.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {

// States written to rd_.poll.state. kSubState masks bits 16..23, which are 0x2 for a file view and
// 0 in real time; InputDRButtons2Click compares only those bits.
constexpr uint32_t kRealTime = 3;     // page 3, one reading a second
constexpr uint32_t kFileView = 0x20003; // page 3, playback of a history file
constexpr uint32_t kSubState = 0x00FF0000;
// The label texts are built from these prefixes, and fitWidest measures their longest forms.
constexpr const char* kTitle = "Data Rate of Input Stream ";
constexpr const char* kMax = "Data Rate max: ";
constexpr const char* kMin = "Data Rate min: ";
constexpr const char* kFromFile = " from file";
// The series colours (0xBBGGRR) of the rate, its maximum and its minimum: real
// time and the file view each draw in their own.
constexpr uint32_t kRealTimeColours[] = {0xF080FF, 0x2040FF, 0x20FF40};
constexpr uint32_t kFileColours[] = {0xF04010, 0x1020FF, 0x20FF40};
// The widest number the labels show: a rate, a count or a position.
constexpr const char* kWidestNumber = "2 147 483 647";
// Pairs of description and pattern separated by '|', the form openFile takes.
constexpr const char* kDataFilter = "Input Data Rate files (*.dat)|*.dat|All files (*.*)|*.*";
// The help shown in Memo4 until the first report or reading, one entry per line.
constexpr const char* kHelp[] = {
    " Input Data Rate Analyzer",
    " ",
    " Restart DR Analyzer: a new chart,",
    "    one reading a second.",
    " Continue: the readings go on.",
    " Stop: the readings end.",
    " Save to file: every 16 readings are",
    "    added to DataRate/Input_DR.dat,",
    "    which must exist.",
    " View Stored Data: plays Input_DR.dat",
    "    back; the Load menu plays another.",
    " When stopped, the scroll bar moves the",
    "    marker through the stored readings,",
    "    the pointer shows the rate under it.",
    " View Report: the rates of all inputs",
    "    and the IP traffic at the marker.",
};

QString text(const std::string& s) { return QString::fromStdString(s); }

// 0xBBGGRR as the 0xRRGGBB the traffic page takes.
uint32_t rrggbb(uint32_t bbggrr) { return tColor(bbggrr).rgb() & 0xFFFFFF; }

// Makes a label wide enough for the widest of its texts: it keeps its whole
// text, and the row it stands in stays put while the text changes.
void fitWidest(QLabel* label, std::initializer_list<QString> widest)
{
    // Each text is set in turn so that sizeHint measures it. The shown text is then put back, so
    // only the minimum width changes.
    const QString shown = label->text();
    int width = 0;
    for (const QString& t : widest) {
        label->setText(t);
        width = std::max(width, label->sizeHint().width());
    }
    label->setText(shown);
    label->setMinimumWidth(width);
}

// Components shown and hidden with the mode keep their place, so nothing around them moves.
void keepPlaceWhenHidden(QWidget* w)
{
    // Without this, a hidden scroll bar, label or memo would give its space to its neighbours, and
    // the chart would jump whenever the mode changed.
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

} // namespace

// Series13 is an area series drawn from Series13Line. Points always go to Series13Line, Series14
// and Series3, never to Series13 itself.
InputDataRatePage::InputDataRatePage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Chart10(named(new QChartView(this), "Chart10")), Series13Line(new QLineSeries(this)),
      Series13(new QAreaSeries), Series14(new QLineSeries), Series3(new QLineSeries), BottomAxis10(new QValueAxis),
      LeftAxis10(new QValueAxis), ChartTitleLabel(named(new QLabel(kTitle, this), "ChartTitleLabel")),
      Label12(named(new QLabel(kMax, this), "Label12")), Label60(named(new QLabel(kMin, this), "Label60")),
      Label61(named(new QLabel("Marker: ", this), "Label61")), Memo4(named(new QPlainTextEdit(this), "Memo4")),
      ScrollBar1(named(new QScrollBar(Qt::Horizontal, this), "ScrollBar1")),
      CheckBox2(named(new QCheckBox("Save to file", this), "CheckBox2")),
      DfromFileSButton2(makeSpeedButton(this, "DfromFileSButton2", "View Stored Data")),
      RTanalSButton2(makeSpeedButton(this, "RTanalSButton2", "Restart DR Analyzer")),
      StopSButton2(makeSpeedButton(this, "StopSButton2", "Stop")),
      ContinueSButton2(makeSpeedButton(this, "ContinueSButton2", "Continue")),
      ModeButtons2(new SpeedButtonGroup(this)), ClearButton_2(makeButton(this, "ClearButton_2", "Clear")),
      ViewButton2(makeButton(this, "ViewButton2", "View Report")),
      ClearFileButton2(makeButton(this, "ClearFileButton2", "Erase Stored Data")),
      ResetCountersButton2(makeButton(this, "ResetCountersButton2", "Reset Counters")),
      UpDown2(named(new QSpinBox(this), "UpDown2")), UpDown3(named(new QSpinBox(this), "UpDown3")),
      MarkerTimer(new QTimer(this)), markerLine(nullptr), rd_(rd), timeRow_(new QHBoxLayout)
{
    setObjectName("TabSheet3");
    Series13->setObjectName("Series13");
    // The area under the rate is filled from Series13Line, so replacing that line's points redraws
    // the fill.
    Series13->setUpperSeries(Series13Line);
    Series14->setObjectName("Series14");
    Series3->setObjectName("Series3");
    MarkerTimer->setObjectName("MarkerTimer");
    // Single shot: ScrollBar1Change restarts the timer on each move, so the marker line is drawn
    // only after the scroll bar has been still for 500 ms.
    MarkerTimer->setInterval(500);
    MarkerTimer->setSingleShot(true);

    QChart* chart = Chart10->chart();
    // attachAxis needs the series and the axes to be in the chart already, so the series are added
    // first, then the axes, then they are attached.
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{Series13, Series14, Series3})
        chart->addSeries(s);
    chart->addAxis(BottomAxis10, Qt::AlignBottom);
    chart->addAxis(LeftAxis10, Qt::AlignLeft);
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{Series13, Series14, Series3}) {
        s->attachAxis(BottomAxis10);
        s->attachAxis(LeftAxis10);
    }
    Series13->setName("Data Rate");
    Series14->setName("Maximum");
    Series3->setName("Minimum");
    BottomAxis10->setTitleText("Time (sec)");
    // 100 s of readings plus 10 s of room. inputDataRateAnswer moves both ends by 100 once the
    // count passes the top.
    BottomAxis10->setRange(0, 110);
    BottomAxis10->setTickType(QValueAxis::TicksDynamic);
    BottomAxis10->setTickAnchor(0);
    BottomAxis10->setTickInterval(10);
    BottomAxis10->setLabelFormat("%d");
    QFont small = BottomAxis10->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    BottomAxis10->setLabelsFont(small);
    LeftAxis10->setTitleText("Input Stream Data Rate (kbit/s)");
    LeftAxis10->setLabelFormat("%d");
    keepTicksRound(LeftAxis10);
    LeftAxis10->setRange(0, 100);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setMargins(QMargins(4, 4, 4, 4));
    Chart10->setRenderHint(QPainter::Antialiasing);
    // Tracking delivers mouse moves without a pressed button; eventFilter passes them to
    // Chart10MouseMove.
    Chart10->viewport()->setMouseTracking(true);
    Chart10->viewport()->installEventFilter(this);
    setSeriesColours(kRealTimeColours);
    // A child item of the chart, so its coordinates are the chart's own; MarkerTimerTimer
    // positions it from the mapped marker record.
    markerLine = new QGraphicsLineItem(chart);
    markerLine->setPen(QPen(tColor(0xFFFF), 1));
    markerLine->hide();

    QFont title = ChartTitleLabel->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    ChartTitleLabel->setFont(title);
    ChartTitleLabel->setAlignment(Qt::AlignCenter);
    Memo4->setReadOnly(true);
    Memo4->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList help;
    for (const char* line : kHelp)
        help << line;
    Memo4->setPlainText(help.join('\n'));
    // This range is only a placeholder: ShowInputDataRate mode 0 sets the maximum from the file's
    // record count.
    ScrollBar1->setMinimum(1);
    ScrollBar1->setMaximum(110);
    ScrollBar1->hide();
    Label61->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{ScrollBar1, Label61, Memo4})
        keepPlaceWhenHidden(w);
    const QString most = kWidestNumber;
    // "64" is the widest input number, so the title keeps its width whatever the input and mode.
    fitWidest(ChartTitleLabel, {kTitle + QString("64") + kFromFile});
    fitWidest(Label12, {kMax + most + " kbit/s"});
    fitWidest(Label60, {kMin + most + " kbit/s"});
    fitWidest(Label61, {"Marker: " + most});
    for (QSpinBox* s : {UpDown2, UpDown3}) {
        // Only the direction of a change is used, because UpDown2Click and UpDown3Click compare
        // with the last value; the range just bounds how many clicks go one way.
        s->setRange(-100000, 100000);
        s->setFixedWidth(70);
    }
    UpDown2->setToolTip("Moves the time axis by 100 s");
    UpDown3->setToolTip("Moves the rate axis");

    // The four mode buttons form one group, and any click runs InputDRButtons2Click, which acts on
    // whichever button is down.
    for (QToolButton* b : {DfromFileSButton2, RTanalSButton2, StopSButton2, ContinueSButton2}) {
        ModeButtons2->add(b);
        connect(b, &QToolButton::clicked, this, &InputDataRatePage::InputDRButtons2Click);
    }
    // The page opens stopped.
    ModeButtons2->putDown(StopSButton2);
    // Saving asked for anew: a missing file is said again.
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { missingTold_ = false; });

    // The chart at the left; the mode buttons, commands and memo in a column at the right.
    auto* chartColumn = new QVBoxLayout;
    chartColumn->addWidget(ChartTitleLabel);
    chartColumn->addWidget(Chart10, 1);
    chartColumn->addWidget(ScrollBar1);
    auto* axes = new QHBoxLayout;
    axes->addWidget(new QLabel("Time axis:", this));
    axes->addWidget(UpDown2);
    axes->addWidget(new QLabel("Rate axis:", this));
    axes->addWidget(UpDown3);
    axes->addStretch(1);
    axes->addWidget(Label61);
    chartColumn->addLayout(axes);

    auto* commands = new QGridLayout;
    // Grid rows 0..1 take the first two pairs and rows 3..4 the last two, leaving row 2 for
    // CheckBox2 across both columns.
    const QWidget* const grid[][2] = {{RTanalSButton2, ContinueSButton2},
                                      {StopSButton2, DfromFileSButton2},
                                      {ClearButton_2, ViewButton2},
                                      {ClearFileButton2, ResetCountersButton2}};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col) {
            auto* w = const_cast<QWidget*>(grid[row][col]);
            w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            commands->addWidget(w, row < 2 ? row : row + 1, col);
        }
    commands->addWidget(CheckBox2, 2, 0, 1, 2);
    auto* side = new QVBoxLayout;
    side->addLayout(commands);
    side->addWidget(Memo4, 1);
    auto* sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(260);
    side->setContentsMargins(0, 0, 0, 0);

    auto* body = new QHBoxLayout;
    body->addLayout(chartColumn, 1);
    body->addWidget(sideBox);

    // showEvent inserts the traffic page's TimeLabel2 at index 2, after these two labels.
    timeRow_->addWidget(Label12, 1);
    timeRow_->addWidget(Label60, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(body, 1);
    layout->addLayout(timeRow_);

    const std::pair<QPushButton*, void (InputDataRatePage::*)()> handlers[] = {
        {ClearButton_2, &InputDataRatePage::ClearButton_2Click},
        {ViewButton2, &InputDataRatePage::ViewButton2Click},
        {ClearFileButton2, &InputDataRatePage::ClearFileButton2Click},
        {ResetCountersButton2, &InputDataRatePage::ResetCountersButton2Click},
    };
    for (const auto& [button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, handler);
    // valueChanged passes the new value; the handlers compare it with their Tag to find the
    // direction.
    connect(UpDown2, &QSpinBox::valueChanged, this, &InputDataRatePage::UpDown2Click);
    connect(UpDown3, &QSpinBox::valueChanged, this, &InputDataRatePage::UpDown3Click);
    connect(ScrollBar1, &QScrollBar::actionTriggered, this, [this] {
        // The action's position is applied after this signal: take it then.
        QMetaObject::invokeMethod(this, &InputDataRatePage::ScrollBar1Change, Qt::QueuedConnection);
    });
    connect(MarkerTimer, &QTimer::timeout, this, &InputDataRatePage::MarkerTimerTimer);
    // Whenever the time axis moves, whether by scrolling, playback or the spin box, the series are
    // refilled with the points now in view.
    connect(BottomAxis10, &QValueAxis::rangeChanged, this, &InputDataRatePage::showPointsInView);

    // The answer processor calls inputDataRateAnswer for each answer that carries this wait code.
    rd_.processor.registerStep(wcInputDataRate, [this] { inputDataRateAnswer(); });
    // A stopped playback (End of Data Base or Stop) takes no further step:
    // moving the marker back must not start plotting again.
    rd_.poll.hooks.ShowInputDataRate = [this](int mode) {
        if (!(rd_.poll.state & PollLoop::kStopRequested))
            ShowInputDataRate(mode);
    };
    // The poll loop reads the file view's stage from this: 0 after startFileView (setup due), 1
    // once ShowInputDataRate mode 0 has set up.
    rd_.poll.hooks.replayMode = [this] { return Label61Tag; };
}

// Must run before the page is shown for TimeLabel2 to move here. The traffic page's own history
// scroll bar drives ScrollBar1 and the same change handler, so both pages show the same marker.
void InputDataRatePage::attach(TrafficPage* traffic)
{
    traffic_ = traffic;
    const QString most = kWidestNumber;
    // The widest of the three texts the label takes, so the time row keeps its layout as they
    // alternate.
    fitWidest(traffic_->TimeLabel2, {"Time: " + most + " s", "Marker: " + most + " sec", "Cursor: out of data"});
    traffic_->historyScroll = [this](int position) {
        ScrollBar1->setValue(position);
        ScrollBar1Change();
    };
}

std::string InputDataRatePage::historyFile() const { return rd_.KXnet.ProgramDir + "/DataRate/Input_DR.dat"; }

// Each time this page is shown, the shared label is taken back from the traffic page if that page
// holds it.
void InputDataRatePage::showEvent(QShowEvent* event)
{
    // The time label is one component that both this page and the traffic page show.
    if (traffic_ && traffic_->TimeLabel2->parentWidget() != this) {
        // Removed from its old layout first, so it is never managed by two layouts.
        takeOutOfLayout(traffic_->TimeLabel2);
        timeRow_->insertWidget(2, traffic_->TimeLabel2, 1);
        traffic_->TimeLabel2->show();
    }
    QWidget::showEvent(event);
}

bool InputDataRatePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Chart10->viewport() && event->type() == QEvent::MouseMove)
        Chart10MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    // The event is passed on, not consumed, so the chart view still handles it.
    return QWidget::eventFilter(watched, event);
}

// True when a stop was requested or the read timer is idle. The marker functions act only then, so
// they never race with live readings or playback.
bool InputDataRatePage::pollStopped() const
{
    return (rd_.poll.state & PollLoop::kStopRequested) || !rd_.poll.ReadTimer->isActive();
}

void InputDataRatePage::setTimeText(const QString& t)
{
    if (traffic_)
        traffic_->TimeLabel2->setText(t);
}

// The area's border is the rate colour darkened to 130%, so the edge stays visible against the
// fill.
void InputDataRatePage::setSeriesColours(const uint32_t (&colours)[3])
{
    const auto [rate, maximum, minimum] = colours;
    Series13->setColor(tColor(rate));
    Series13->setBorderColor(tColor(rate).darker(130));
    Series14->setColor(tColor(maximum));
    Series3->setColor(tColor(minimum));
}

// pointsAround gives the points in view plus one beyond each edge, so the lines run to the chart's
// borders while the series hold only a window of points_.
void InputDataRatePage::showPointsInView()
{
    QList<QPointF> rates, maxima, minima;
    for (const datarate::PlayedRate& p : datarate::pointsAround(points_, BottomAxis10->min(), BottomAxis10->max())) {
        const auto x = static_cast<double>(p.x);
        rates.append({x, static_cast<double>(p.rate)});
        maxima.append({x, static_cast<double>(p.maximum)});
        minima.append({x, static_cast<double>(p.minimum)});
    }
    Series13Line->replace(rates);
    Series14->replace(maxima);
    Series3->replace(minima);
}

// The top is kept at least 10 above the bottom, so the range never collapses. Example: bottom 0
// and maximum 4 give a top of 10.
void InputDataRatePage::setLeftMax(int64_t maximum)
{
    setRangeWithRoundTicks(LeftAxis10, LeftAxis10->min(),
                           std::max(static_cast<double>(maximum), LeftAxis10->min() + 10));
}

void InputDataRatePage::showExtremes()
{
    Label12->setText(text(kMax + FormatThousands(Series14Tag) + " kbit/s"));
    Label60->setText(text(kMin + FormatThousands(Series3Tag) + " kbit/s"));
}

// DataRateWindow holds the previous record at 0 and the latest at 1024. The latest is copied out
// before any write, moved to 0, and the new record goes to 1024.
void InputDataRatePage::shiftWindow(const datarate::Record& record)
{
    MemStream& w = rd_.KXnet.DataRateWindow;
    const std::vector<uint8_t> latest = w.bytes(datarate::kRecordBytes, datarate::kRecordBytes);
    w.seek(0);
    w.write(latest);
    w.seek(datarate::kRecordBytes);
    w.write(record.data(), datarate::kRecordBytes);
}

// The file is opened into a local object, so a refused file leaves the currently open history_
// untouched.
bool InputDataRatePage::takeHistoryFile(const std::string& file)
{
    datarate::HistoryFile checked;
    if (!checked.open(file)) {
        rd_.setStatus(checked.refusal("Cannot open  "), TFormRd::StatusSource::Failure);
        return false;
    }
    // An erased history, or one shorter than a reading, has nothing to show
    // in place of what is shown.
    if (checked.records() == 0) {
        rd_.setStatus(file + " holds no reading", TFormRd::StatusSource::Failure);
        return false;
    }
    history_ = std::move(checked);
    return true;
}

// DataRateHistory becomes a zeroed 16384-byte block, and the invalid base makes the next reading
// only a base.
void InputDataRatePage::restartHistory()
{
    history_.close();
    MemStream& h = rd_.KXnet.DataRateHistory;
    h.setSize(datarate::kBlockBytes);
    h.zeroFill();
    base_.valid = false;
}

void InputDataRatePage::setMemoLines(const std::vector<std::string>& lines)
{
    QStringList shown;
    for (const std::string& line : lines)
        shown << text(line);
    Memo4->setPlainText(shown.join('\n'));
}

// Handles one real-time counter page answer.
void InputDataRatePage::inputDataRateAnswer()
{
    TKXnet& k = rd_.KXnet;
    rd_.StepActivityGauge();
    // The answer is the smaller of the stream's size and AnswerSize, with a negative value of
    // either taken as 0.
    const std::span<const uint8_t> answer(k.AnswerStream.data(),
                                          std::min<size_t>(static_cast<size_t>(std::max<int64_t>(0, k.AnswerStream.size())),
                                                           static_cast<size_t>(std::max(0, k.AnswerSize.load()))));
    if (!counters::isCounterPage(answer)) {
        rd_.setStatus("False answer received !", TFormRd::StatusSource::LinkFailure);
        return;
    }
    // The reading counter is the traffic page's TimeLabel2Tag when one is attached, otherwise
    // readings_. It is the x of the new point and counts base readings too.
    int64_t& count = traffic_ ? traffic_->TimeLabel2Tag : readings_;
    setTimeText(text("Time: " + FormatThousands(count) + " s"));
    std::string time;
    const bool ok = FormatCounterDateTime(-1, counters::kTableAAt, time, k.AnswerStream);
    // The lamp takes one colour when the device time could be formatted and another when it could
    // not.
    setLamp(rd_.Panel20, tColor(ok ? 0x40D060 : 0x2080FF), text(" Device Time:  " + time));
    // The channel is clamped to 1..64 before it indexes rates and packets at input - 1.
    const int input = std::clamp(k.Channel, 1, 64);
    ChartTitleLabel->setText(kTitle + QString::number(input));
    setSeriesColours(kRealTimeColours);

    const datarate::Reading r = datarate::takeReading(answer, k.PrevCounters, base_, k.CounterResets);
    // The first reading after a restart, a Stop or a counter reset is only the base of the next.
    if (!r.newBase) {
        const int32_t rate = r.rates[static_cast<size_t>(input - 1)];
        // A new maximum raises the rate axis to 110% of it. Example: a rate of 5000 gives a top of
        // 5500.
        if (rate > Series14Tag) {
            Series14Tag = rate;
            setLeftMax(rate + rate / 10);
        }
        Series3Tag = std::min<int64_t>(Series3Tag, rate);
        datarate::addPoint(points_, {count, rate, Series14Tag, Series3Tag});
        rd_.setStatus(" Input" + std::to_string(input) + "      Data Rate: " + FormatThousands(rate) +
                      " kbit/s      Number of Packets: " +
                      FormatThousands(static_cast<int64_t>(r.packets[static_cast<size_t>(input - 1)])) +
                      "      Marker: " + FormatThousands(count),
                      TFormRd::StatusSource::Poll);
        showExtremes();
    }
    // Example: with the axis at 0..110, a count of 111 moves it to 100..210. The range change also
    // refills the series through showPointsInView.
    ++count;
    if (static_cast<double>(count) > BottomAxis10->max())
        BottomAxis10->setRange(BottomAxis10->min() + 100, BottomAxis10->max() + 100);
    showPointsInView();
    const datarate::Record record = datarate::recordOf(answer);
    // The file is checked before saving, so missingTold_ reflects the file now and
    // SaveInputDataRateHistory stays quiet about a missing file already reported.
    if (CheckBox2->isChecked()) {
        checkHistoryFileThere();
        SaveInputDataRateHistory(record);
    }
    // The window is updated after saving, so a marker report taken now uses this reading as the
    // latest.
    shiftWindow(record);
    // The marker controls belong to a stopped view and are hidden while live readings arrive.
    Memo4->hide();
    Label61->hide();
    ScrollBar1->hide();
    markerLine->hide();
    if (traffic_)
        traffic_->ScrollBar4->hide();
}

// appendToHistory returns nothing until a block of sixteen records is due, so most readings are
// stored without any status text.
void InputDataRatePage::SaveInputDataRateHistory(const datarate::Record& record)
{
    const std::string file = historyFile();
    const std::optional<FileWrite> written = datarate::appendToHistory(rd_.KXnet.DataRateHistory, record, file);
    // A missing file was told when it went; a block the disk or the file refused is told each time.
    if (written && *written != FileWrite::Written && !missingTold_)
        rd_.setStatus(datarate::blockNotSavedText(file), TFormRd::StatusSource::Failure);
}

// A missing file is reported once, when it goes missing; the report comes again only after the
// file has returned or saving has been switched off and on.
void InputDataRatePage::checkHistoryFileThere()
{
    const std::string file = historyFile();
    std::error_code ec;
    // The error_code form does not throw; a failed check also counts as missing.
    const bool missing = !std::filesystem::exists(file, ec);
    if (missing && !missingTold_)
        rd_.setStatus(datarate::historyMissingText(file), TFormRd::StatusSource::Failure);
    missingTold_ = missing;
}

// The poll state selects the file view, and Label61Tag 0 makes the first poll step the mode-0
// setup, 500 ms after the restart.
void InputDataRatePage::startFileView(const std::string& file)
{
    rd_.KXnet.DataRateFile = file;
    rd_.poll.ReadTimer->stop();
    rd_.poll.state = kFileView;
    Label61Tag = 0;
    rd_.poll.restart(500);
}

// Mode 0 sets up the view of DataRateFile; any other mode plays the next step from DataRatePos.
void InputDataRatePage::ShowInputDataRate(int mode)
{
    TKXnet& k = rd_.KXnet;
    rd_.StepActivityGauge();
    if (mode == 0) {
        rd_.setStatus("Data source:  " + k.DataRateFile);
        // The file the handler checked, or the file named now.
        if (!history_.isOpen() || history_.name() != k.DataRateFile) {
            datarate::HistoryFile named;
            if (!named.open(k.DataRateFile)) {
                rd_.setStatus(named.refusal("Cannot read  "), TFormRd::StatusSource::Failure);
                return;
            }
            history_ = std::move(named);
        }
        // ScrollBar1Tag keeps the file's record count for the playback and marker code.
        ScrollBar1Tag = history_.records();
        const auto maximum = static_cast<int>(std::min<int64_t>(datarate::scrollMaximum(ScrollBar1Tag), INT32_MAX));
        // Both scroll bars get the same range; without a traffic page, its entry is skipped.
        for (QScrollBar* s : {ScrollBar1, traffic_ ? traffic_->ScrollBar4 : nullptr}) {
            if (!s)
                continue;
            s->setMaximum(maximum);
            s->setValue(0);
            s->show();
        }
        Label61Tag = 1;
        // Makes the first step start at record 0 whatever the scroll bar shows.
        playFromStart_ = true;
        k.DataRatePos = 0;
        Series14Tag = 100;
        ChartTitleLabel->setText(kTitle + QString::number(std::clamp(k.Channel, 1, 64)) + kFromFile);
        ModeButtons2->putDown(ContinueSButton2);
        setSeriesColours(kFileColours);
        // Nothing of the file is marked or plotted yet: the last file's marker
        // and extremes are not this file's.
        Label61->setText("Marker: ");
        Label12->setText(kMax);
        Label60->setText(kMin);
        // addPoint keeps only the points before x. With x 0 the last file's points are dropped and
        // a single zero point remains.
        datarate::addPoint(points_, {0, 0, 0, 0});
        showPointsInView();
        Label61->show();
        // Only a file with bytes after its last whole record gets a status text here.
        const std::string truncated =
            datarate::truncatedText(k.DataRateFile, {true, history_.records(), history_.leftOver()});
        if (!truncated.empty())
            rd_.setStatus(truncated);
        return;
    }
    const int64_t records = ScrollBar1Tag;
    // Playback starts before the first record, below the marker's smallest position.
    const int64_t position = playFromStart_ ? 0 : ScrollBar1->value();
    playFromStart_ = false;
    // Fewer than two records from the position leave no pair to play. Example: 500 records at
    // position 499 give 1, so the view stops. Pressing Stop sets the stop flag, which keeps the
    // hook from starting further steps.
    if (records - position < 2) {
        ModeButtons2->putDown(StopSButton2);
        InputDRButtons2Click();
        setMemoLines({" Data Rate of Input Streams", " ", " End of Data Base", " ",
                      " Set real marker position by the scrollbar !"});
        rd_.setStatus("End of Data Base");
        return;
    }
    // Example: position 234 gives an end of 300, so the axis shows 200..310 and the scroll bar
    // moves to 300, or to the record count if that is smaller. The next step then starts from 300.
    const int64_t end = position / 100 * 100 + 100;
    ScrollBar1->setValue(static_cast<int>(std::min(end, records)));
    BottomAxis10->setRange(static_cast<double>(end - 100), static_cast<double>(end + 10));
    // The extremes run on across steps, seeded from the Tags and written back after the step.
    datarate::Extremes extremes{Series14Tag, Series3Tag};
    const int input = std::clamp(k.Channel, 1, 64);
    // The input chosen during the playback is the one plotted from here on.
    ChartTitleLabel->setText(kTitle + QString::number(input) + kFromFile);
    const datarate::PlaybackStep step = datarate::playBack(history_, k.DataRatePos, input, extremes);
    for (const datarate::PlayedRate& p : step.rates)
        datarate::addPoint(points_, p);
    // The points read before the unreadable record are kept and shown; stopping prevents any
    // further step.
    if (step.unreadable >= 0) {
        // The file was cut short while it played: what was read stays shown, nothing more is played.
        ModeButtons2->putDown(StopSButton2);
        InputDRButtons2Click();
        rd_.setStatus(datarate::unreadableText(k.DataRateFile, step.unreadable), TFormRd::StatusSource::Failure);
    }
    showPointsInView();
    Series14Tag = extremes.maximum;
    Series3Tag = extremes.minimum;
    // The left axis is raised only when the step reports that it went past the maximum.
    if (step.axisRaised)
        setLeftMax(Series14Tag + Series14Tag / 10);
    showExtremes();
    k.DataRatePos = static_cast<int32_t>(step.nextPos);
    std::string time;
    FormatTicksDateTime(time, static_cast<int64_t>(step.nextTime));
    setLamp(rd_.Panel20, tColor(0xFFB0B0), text(" Time from file:  " + time));
    // Shown counting from 1: a position of 0 reads "Time: 1".
    setTimeText(text("Time: " + FormatThousands(int64_t{k.DataRatePos} + 1)));
}

// Moves the marker: the axis centres on record m at m - 50..m + 60, and the report is taken from
// the window of records m - 1 and m.
void InputDataRatePage::ScrollBar1Change()
{
    if (!pollStopped())
        return;
    TKXnet& k = rd_.KXnet;
    const int64_t position = ScrollBar1->value();
    const int64_t records = ScrollBar1Tag;
    Label61->setText("Marker: " + QString::number(position));
    const int64_t m = datarate::markerRecord(position, records);
    BottomAxis10->setRange(static_cast<double>(m - 50), static_cast<double>(m + 60));
    // With fewer than 3 records there is no report. The size shown is records × 1024 bytes, so 2
    // records show 2048.
    if (records < 3) {
        setMemoLines({" Data Base not found !", " Size of Data Base: \t" + std::to_string(records * 1024)});
        return;
    }
    // The marker's two records replace the window, and the report is then taken in the mode
    // markerMode gives.
    const std::vector<uint8_t> window = datarate::markerWindow(history_, position);
    k.DataRateWindow.seek(0);
    k.DataRateWindow.write(window);
    InputTrafficReport(datarate::markerMode(position, records));
    setMemoLines(k.ReportLines);
    Memo4->show();
    MarkerTimer->start();
}

void InputDataRatePage::MarkerTimerTimer()
{
    MarkerTimer->stop();
    if (!pollStopped())
        return;
    const int64_t m = datarate::markerRecord(ScrollBar1->value(), ScrollBar1Tag);
    // The marker record is mapped to chart coordinates; a non-finite x means no mapping, and the
    // line is not drawn.
    const QPointF at = Chart10->chart()->mapToPosition(QPointF(static_cast<double>(m), 0), Series13Line);
    if (!std::isfinite(at.x()))
        return;
    markerLine->setLine(at.x(), 40, at.x(), 294);
    markerLine->show();
}

// Shows the plotted values under the pointer while stopped.
void InputDataRatePage::Chart10MouseMove(QPoint at)
{
    if (!pollStopped())
        return;
    QChart* chart = Chart10->chart();
    // The viewport position goes to scene and then to chart coordinates before it is tested
    // against the plot area.
    const QPointF inChart = chart->mapFromScene(Chart10->mapToScene(at));
    const datarate::PlayedRate* point = nullptr;
    int64_t k = -1;
    if (chart->plotArea().contains(inChart)) {
        // The x value is rounded to the nearest record, so 41.6 gives 42, and pointAt takes only
        // an exact match.
        k = std::llround(chart->mapToValue(inChart, Series13Line).x());
        point = datarate::pointAt(points_, k);
    }
    // Outside the plot area or between points, the labels are cleared rather than left showing
    // stale values.
    if (!point) {
        setTimeText("Cursor: out of data");
        rd_.setStatus("Data Rate (at the cursor):");
        Label12->setText(kMax);
        Label60->setText(kMin);
        return;
    }
    setTimeText("Cursor: " + QString::number(k));
    rd_.setStatus("Data Rate (at the cursor): " + FormatThousands(point->rate) + " kbit/s");
    Label12->setText(text(kMax + FormatThousands(point->maximum) + " kbit/s"));
    Label60->setText(text(kMin + FormatThousands(point->minimum) + " kbit/s"));
}

// Builds the report from the first 2048 bytes of DataRateWindow, previous record then latest, and
// shows it on this page and the traffic page.
void InputDataRatePage::InputTrafficReport(int mode)
{
    TKXnet& k = rd_.KXnet;
    datarate::ReportContext c;
    c.mode = mode;
    c.file = k.DataRateFile;
    c.position = ScrollBar1->value();
    c.records = ScrollBar1Tag;
    c.selected = k.Channel;
    const datarate::TrafficReport t =
        datarate::inputTrafficReport(k.DataRateWindow.bytes(0, 2 * datarate::kRecordBytes), c);
    k.ReportLines = t.lines;
    if (rd_.Panel20)
        rd_.Panel20->setText(text(" Marker: " + t.latestTime));
    // An empty selected line leaves the status, time text and extreme labels as they were.
    if (!t.selectedLine.empty()) {
        rd_.setStatus(t.selectedLine + "   Marker: " + std::to_string(t.marker));
        setTimeText(text("Marker: " + std::to_string(t.marker) + " sec"));
        // The extremes are those of the plotted point at the marker, if there is one.
        if (const datarate::PlayedRate* p = datarate::pointAt(points_, t.marker)) {
            Label12->setText(text(kMax + FormatThousands(p->maximum) + " kbit/s"));
            Label60->setText(text(kMin + FormatThousands(p->minimum) + " kbit/s"));
        }
    }
    if (!traffic_)
        return;
    TrafficPage& tp = *traffic_;
    // The traffic chart is cleared before the marker's bars and figures are put in.
    tp.ClearButton1Click();
    tp.Chart2->chart()->setBackgroundBrush(tColor(0xE8A6A6));
    tp.Label90->setText(text("Stored Data Analyzer  -  Marker position:  " + std::to_string(t.marker)));
    std::vector<TrafficPage::Bar> bars;
    for (const datarate::TrafficReport::Bar& b : t.bars)
        bars.push_back({QString::fromLatin1(b.label), rrggbb(b.colour), static_cast<double>(b.rate)});
    tp.setBars(bars);
    const int64_t r = t.inputPacketsRate;
    // Example: a packet rate of 200 gives a top of 220; the top is never below 10.
    setRangeWithRoundTicks(tp.ValueAxis2, 0, std::max<double>(10, static_cast<double>(r + r / 10)));
    tp.Label53->setText(text("Number of RX Errors: " + FormatThousands(static_cast<int64_t>(t.rxErrors))));
    tp.Label54->setText(text("Number of CRC Errors: " + FormatThousands(static_cast<int64_t>(t.crcErrors))));
    tp.Label52->setText(text("IP Input Data Rate: " + FormatThousands(t.ipBitRate) + " bit/s"));
    tp.Label55->setText(text("ASI Inputs Data Rate: " + FormatThousands(t.asiBitRate) + " bit/s"));
}

void InputDataRatePage::clearBothCharts()
{
    if (traffic_)
        traffic_->ClearButton1Click();
    ClearButton_2Click();
}

// Acts on the mode button that is down. Other handlers press one with putDown and then call this.
void InputDataRatePage::InputDRButtons2Click()
{
    PollLoop& poll = rd_.poll;
    if (ContinueSButton2->isChecked()) {
        // Real time after a file view starts a new history: the chart and the
        // memory hold stored readings, and the kept counters are no base.
        if ((poll.state & kSubState) == (kFileView & kSubState)) {
            restartHistory();
            ClearButton_2Click();
        }
        poll.ReadTimer->stop();
        poll.state = kRealTime;
        poll.restart(1000);
        rd_.setStatus(TFormRd::kIdleText, TFormRd::StatusSource::Start);
        missingTold_ = false; // the line was cleared: readings not saved are said again
    } else if (StopSButton2->isChecked()) {
        // The stop flag is added to the existing state, so the state stays what it was otherwise.
        // Zeroed kept counters and an invalid base make the first reading after Continue only a
        // base.
        poll.state |= PollLoop::kStopRequested;
        poll.ReadTimer->setInterval(1000);
        rd_.KXnet.PrevCounters.fill(0);
        base_.valid = false;
    } else if (RTanalSButton2->isChecked()) {
        clearBothCharts();
        if (CheckBox2->isChecked()) {
            const std::string file = historyFile();
            if (ClearFile(file))
                rd_.setStatus(file + "  file erased.");
            else
                rd_.setStatus("Cannot open  " + file, TFormRd::StatusSource::Failure);
        } else {
            rd_.setStatus("Comment:");
        }
        // The memory history is reset, then real-time polling starts 500 ms later.
        restartHistory();
        missingTold_ = false;
        poll.ReadTimer->stop();
        poll.state = kRealTime;
        poll.restart(500);
    } else if (DfromFileSButton2->isChecked()) {
        // A refused file puts the previous mode button back down, and what was shown stays.
        if (!takeHistoryFile(historyFile())) {
            ModeButtons2->putBack();
            return;
        }
        clearBothCharts();
        rd_.setStatus("");
        ClearButton_2Click();
        startFileView(historyFile());
    }
}

// Returns the chart to its starting state: no points, axes at 0..110 and 0..100, and extremes at
// their starting values.
void InputDataRatePage::ClearButton_2Click()
{
    points_.clear();
    for (QLineSeries* s : {Series13Line, Series14, Series3})
        s->clear();
    Series14Tag = 0;
    Series3Tag = datarate::kMinimumAtStart;
    (traffic_ ? traffic_->TimeLabel2Tag : readings_) = 0;
    setTimeText("Time:");
    BottomAxis10->setRange(0, 110);
    LeftAxis10->setRange(0, 100);
    // Blocked so that resetting UpDown3 does not run UpDown3Click and move the axis just reset.
    QSignalBlocker block(UpDown3);
    UpDown3Tag = 0;
    UpDown3->setValue(0);
    markerLine->hide();
}

// Each step moves the time axis by 100 s. Example: from 3 to 4 shifts 0..110 to 100..210.
void InputDataRatePage::UpDown2Click(int position)
{
    const double step = position > UpDown2Tag ? 100 : -100;
    BottomAxis10->setRange(BottomAxis10->min() + step, BottomAxis10->max() + step);
    UpDown2Tag = position;
}

// Only the bottom of the rate axis moves, by a twentieth of the span. Example: with 0..100, a rise
// moves the bottom to -5 and a fall moves it to 5.
void InputDataRatePage::UpDown3Click(int position)
{
    const double s = (LeftAxis10->max() - LeftAxis10->min()) / 20;
    LeftAxis10->setMin(position > UpDown3Tag ? LeftAxis10->min() - s : LeftAxis10->min() + s);
    UpDown3Tag = position;
}

// A real-time mode report of the current window, with comment lines appended to the stored report
// lines.
void InputDataRatePage::ViewButton2Click()
{
    Memo4->clear();
    InputTrafficReport(0);
    std::vector<std::string>& lines = rd_.KXnet.ReportLines;
    lines.insert(lines.end(), {" ", " Comment:", " "});
    setMemoLines(lines);
    Memo4->show();
}

void InputDataRatePage::ClearFileButton2Click()
{
    // The answer defaults to No, and anything but Yes leaves the file untouched.
    if (theDialogs().ask("Are you sure, would you like to erase the Input_DR.dat file ?", false, 300, 300) !=
        Dialogs::Answer::Yes) {
        rd_.setStatus(" ");
        return;
    }
    const std::string file = historyFile();
    rd_.setStatus(ClearFile(file) ? file + " file erased" : "Cannot open  " + file + " file");
}

// Polling is stopped through the Stop handler before the reset command is sent, so no reading is
// taken halfway through the reset.
void InputDataRatePage::ResetCountersButton2Click()
{
    ModeButtons2->putDown(StopSButton2);
    InputDRButtons2Click();
    TKXnet& k = rd_.KXnet;
    rd_.setStatus("Stop !    Reset Counters command to " + k.IPaddress);
    FrameBuilder frame(k.FrameAddress);
    // The frame is built for the device's FrameAddress and sent with wait code wcResetCounters.
    frame.counterReset(0x0003).answerRequest(0x12);
    rd_.sendCommand(wcResetCounters, 200, frame.bytes());
}

void InputDataRatePage::LoadInputDataRateFilefrom1Click()
{
    rd_.setStatus("");
    // The read timer is stopped before the dialog opens, so no poll step runs while a file is
    // being chosen.
    rd_.poll.ReadTimer->stop();
    const std::string file = theDialogs().openFile("Load Input Data Rate File from ...",
                                                   makeDialogFolders(rd_.KXnet.ProgramDir).OpenDialog3, kDataFilter,
                                                   "dat");
    // The charts are cleared only after the chosen file has been accepted.
    if (file.empty() || !takeHistoryFile(file))
        return;
    clearBothCharts();
    startFileView(file);
    rd_.setStatus("Data source:  " + file);
}

void InputDataRatePage::SaveInputDataRateReportastxt1Click()
{
    rd_.setStatus("Comment:");
    // An empty result means the memo was saved; otherwise the result names what could not be
    // written.
    const std::string failed =
        saveMemoAsText(Memo4, "Save Input Data Rate Report as ...", makeDialogFolders(rd_.KXnet.ProgramDir).SaveDialog3);
    if (!failed.empty())
        rd_.setStatus("Cannot write   " + failed);
}
