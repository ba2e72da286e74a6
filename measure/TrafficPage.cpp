/*
 * Shows the device's IP traffic as one horizontal bar per protocol in a single-category chart,
 * with the figures on the bars drawn by the page and the error counts and input data rates below.
 * The poll loop's counter page answer reaches trafficAnswer, which checks it, has
 * counters::trafficRates compare it with the earlier readings and passes the rates to setBars and
 * the labels. setBars keeps the bar sets and their text items in step, and placeBarTexts moves the
 * texts whenever the plot area or the value axis changes. Stop, Continue and Reset Counters act on
 * the poll loop and on the device counters.
 */
#include "TrafficPage.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "device/FormRd.h"
#include "device/Frames.h"
#include "device/Routines.h"
#include "device/WaitCodes.h"
#include "measure/CounterPage.h"
#include "measure/RealTime.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {

constexpr const char* kRxErrors = "Number of RX Errors: ";
constexpr const char* kIpRate = "IP Input Data Rate: ";
constexpr const char* kCrcErrors = "Number of CRC Errors: ";
constexpr const char* kAsiRate = "ASI Inputs Data Rate: ";

} // namespace

TrafficPage::TrafficPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Chart2(new QChartView(this)), Series2(new QHorizontalBarSeries), ValueAxis2(new QValueAxis),
      Label52(named(new QLabel(kIpRate, this), "Label52")), Label53(named(new QLabel(kRxErrors, this), "Label53")),
      Label54(named(new QLabel(kCrcErrors, this), "Label54")), Label55(named(new QLabel(kAsiRate, this), "Label55")),
      TimeLabel2(named(new QLabel("Time: ", this), "TimeLabel2")),
      Label90(named(new QLabel("Real - Time Analyzer Mode Switched Off", this), "Label90")),
      ScrollBar4(named(new QScrollBar(Qt::Horizontal, this), "ScrollBar4")),
      StopButton1(makeButton(this, "StopButton1", "Stop")),
      ContinueButton1(makeButton(this, "ContinueButton1", "Continue")),
      ClearButton1(makeButton(this, "ClearButton1", "Clear")),
      ResetCountersButton1(makeButton(this, "ResetCountersButton1", "Reset Counters")), rd_(rd),
      categoryAxis_(new QBarCategoryAxis), figures_(new QGridLayout)
{
    setObjectName("TabSheet10");
    Chart2->setObjectName("Chart2");
    Series2->setObjectName("Series2");
    Series2->setName("Series2");
    // The bars fill 90% of the category; placeBarTexts divides that same width among the bars.
    Series2->setBarWidth(0.9);

    QChart* chart = Chart2->chart();
    chart->addSeries(Series2);
    // The bars share one category, so each bar takes its own row of the chart.
    categoryAxis_->append(" ");
    categoryAxis_->setLabelsVisible(false);
    categoryAxis_->setGridLineVisible(false);
    keepTicksRound(ValueAxis2);
    chart->addAxis(categoryAxis_, Qt::AlignLeft);
    chart->addAxis(ValueAxis2, Qt::AlignBottom);
    Series2->attachAxis(categoryAxis_);
    Series2->attachAxis(ValueAxis2);
    ValueAxis2->setLabelFormat("%d");
    ValueAxis2->setTitleText("Number of Ethernet Packets / sec");
    chart->legend()->setAlignment(Qt::AlignRight);
    // Reversed markers put the first bar's legend entry at the bottom, matching the bars.
    chart->legend()->setReverseMarkers(true);
    chart->setBackgroundBrush(tColor(0xD6E8E8));
    Chart2->setRenderHint(QPainter::Antialiasing);
    ScrollBar4->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label90, 1);
    for (QPushButton* b : {StopButton1, ContinueButton1, ClearButton1, ResetCountersButton1})
        buttons->addWidget(b);
    figures_->addWidget(Label52, 0, 0);
    figures_->addWidget(Label55, 0, 1);
    figures_->addWidget(Label53, 1, 0);
    figures_->addWidget(Label54, 1, 1);
    figures_->addWidget(TimeLabel2, 0, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(Chart2, 1);
    layout->addWidget(ScrollBar4);
    layout->addLayout(figures_);

    connect(StopButton1, &QPushButton::clicked, this, &TrafficPage::StopButton1Click);
    connect(ContinueButton1, &QPushButton::clicked, this, &TrafficPage::ContinueButton1Click);
    connect(ClearButton1, &QPushButton::clicked, this, &TrafficPage::ClearButton1Click);
    connect(ResetCountersButton1, &QPushButton::clicked, this, &TrafficPage::ResetCountersButton1Click);
    connect(ScrollBar4, &QScrollBar::actionTriggered, this, [this] {
        // The action's position is applied after this signal: take it then.
        QMetaObject::invokeMethod(this, &TrafficPage::ScrollBar4Change, Qt::QueuedConnection);
    });
    // The figures are placed at the bars' scene positions, so they must move whenever the plot
    // area or the axis range moves the bars.
    connect(chart, &QChart::plotAreaChanged, this, &TrafficPage::placeBarTexts);
    connect(ValueAxis2, &QValueAxis::rangeChanged, this, &TrafficPage::placeBarTexts);
    rd_.processor.registerStep(wcTraffic, [this] { trafficAnswer(); });
}

void TrafficPage::showEvent(QShowEvent* event)
{
    // The time label comes back from the input data rate page.
    if (TimeLabel2->parentWidget() != this) {
        // The label is taken out of the other page's layout first and then put back in its own
        // cell of the grid.
        takeOutOfLayout(TimeLabel2);
        TimeLabel2->setParent(this);
        figures_->addWidget(TimeLabel2, 0, 2);
        TimeLabel2->show();
    }
    QWidget::showEvent(event);
}

void TrafficPage::setBars(const std::vector<Bar>& bars)
{
    QList<QBarSet*> sets = Series2->barSets();
    // Surplus sets are removed from the end. `sets` still holds their pointers, but the loop below
    // only uses indices below bars.size().
    for (qsizetype i = sets.size(); i > static_cast<qsizetype>(bars.size()); --i)
        Series2->remove(sets[i - 1]);
    QList<QBarSet*> added;
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const bool kept = static_cast<qsizetype>(i) < sets.size();
        // A kept set is changed only where its label, colour or value differs, so unchanged
        // properties are not set again.
        QBarSet* set = kept ? sets[static_cast<qsizetype>(i)] : new QBarSet(b.label);
        if (set->label() != b.label)
            set->setLabel(b.label);
        if (set->color() != rgb(b.colour)) {
            set->setColor(rgb(b.colour));
            // The border is the bar colour darkened by a factor of 1.3.
            set->setBorderColor(rgb(b.colour).darker(130));
        }
        if (!kept) {
            set->setLabelColor(Qt::black);
            set->append(b.value);
            // New sets are gathered here and appended to the series in one call after the loop.
            added.append(set);
        } else if (set->at(0) != b.value) {
            set->replace(0, b.value);
        }
    }
    if (!added.isEmpty())
        Series2->append(added);

    QChart* chart = Chart2->chart();
    // Text items are deleted from the end or created until there is exactly one per bar.
    for (size_t i = barTexts_.size(); i > bars.size(); --i) {
        delete barTexts_.back();
        barTexts_.pop_back();
    }
    while (barTexts_.size() < bars.size()) {
        auto* text = new QGraphicsSimpleTextItem(chart);
        text->setBrush(Qt::black);
        // The text is parented to the chart and stacked above it, so the bars cannot hide it.
        text->setZValue(chart->zValue() + 100);
        barTexts_.push_back(text);
    }
    for (size_t i = 0; i < bars.size(); ++i)
        barTexts_[i]->setText(QString::fromStdString(FormatThousands(static_cast<int64_t>(bars[i].value))));
    placeBarTexts();
}

QGraphicsSimpleTextItem* TrafficPage::barText(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < barTexts_.size() ? barTexts_[static_cast<size_t>(index)] : nullptr;
}

void TrafficPage::placeBarTexts()
{
    QChart* chart = Chart2->chart();
    const QRectF area = chart->plotArea();
    // With no bars the loop body never runs, so n is never zero in the division.
    const double n = static_cast<double>(barTexts_.size());
    const double width = Series2->barWidth();
    for (size_t i = 0; i < barTexts_.size(); ++i) {
        QGraphicsSimpleTextItem* text = barTexts_[i];
        // The bars share the one category at 0, each a slice of its width, the first at the bottom.
        const double middle = -width / 2 + (static_cast<double>(i) + 0.5) * width / n;
        const QPointF base = chart->mapToPosition(QPointF(0, middle), Series2);
        // A figure is hidden while the plot area is invalid, as before the first layout, or when
        // its row lies outside the area's height.
        text->setVisible(area.isValid() && area.contains(QPointF(area.left(), base.y())));
        if (text->isVisible())
            text->setPos(std::max(base.x(), area.left()) + 3, base.y() - text->boundingRect().height() / 2);
    }
}

int TrafficPage::barCount() const { return static_cast<int>(Series2->count()); }

QBarSet* TrafficPage::bar(int index) const { return Series2->barSets().value(index); }

void TrafficPage::setAxisMax(double max)
{
    // The minimum stays where it is: with minimum 0, a max of 4 is raised to 10.
    setRangeWithRoundTicks(ValueAxis2, ValueAxis2->min(), std::max(max, ValueAxis2->min() + 10));
}

void TrafficPage::ContinueButton1Click() { continueRealTime(rd_, "Label90", 2); }

void TrafficPage::StopButton1Click() { stopRealTime(rd_); }

void TrafficPage::ClearButton1Click()
{
    // This is the empty state: the axis runs 0..100, the largest packet rate is forgotten, every
    // bar is 0 with its default label and colour, and the captions show no figures.
    ValueAxis2->setRange(0, 100);
    Series2Tag = 0;
    std::vector<Bar> bars;
    for (const counters::TrafficBar& b : counters::kTrafficBars)
        bars.push_back({QString::fromLatin1(b.label), b.colour, 0});
    setBars(bars);
    Label53->setText(kRxErrors);
    Label52->setText(kIpRate);
    Label54->setText(kCrcErrors);
    Label55->setText(kAsiRate);
}

void TrafficPage::ResetCountersButton1Click()
{
    // Real-time refresh is stopped before the reset command goes out, and the status line says so.
    StopButton1Click();
    TKXnet& k = rd_.KXnet;
    rd_.setStatus("Stop !    Reset Counters command to " + k.IPaddress);
    FrameBuilder frame(k.FrameAddress);
    frame.counterReset(0x0003).answerRequest(apStatus);
    rd_.sendCommand(wcResetCounters, 200, frame.bytes());
}

void TrafficPage::ScrollBar4Change()
{
    // Scrolling does something only once the input data rate page has set historyScroll.
    if (historyScroll)
        historyScroll(ScrollBar4->value());
}

void TrafficPage::trafficAnswer()
{
    TKXnet& k = rd_.KXnet;
    rd_.StepActivityGauge();
    ScrollBar4->hide();
    // AnswerSize limits the answer to the bytes received, and never to more than the stream holds.
    const std::span<const uint8_t> answer(k.AnswerStream.data(),
                                          std::min<size_t>(k.AnswerStream.size(), static_cast<size_t>(k.AnswerSize)));
    if (!counters::isCounterPage(answer)) {
        rd_.setStatus("False answer received !", TFormRd::StatusSource::LinkFailure);
        return;
    }
    TimeLabel2->setText(QString::fromStdString("Time: " + FormatThousands(TimeLabel2Tag) + " s"));
    std::string time;
    // The lamp is green when the device date and time could be formatted and orange otherwise.
    const bool ok = FormatCounterDateTime(-1, counters::kTableAAt, time, k.AnswerStream);
    setLamp(rd_.Panel20, rgb(ok ? 0x60D040 : 0xFF8020), QString::fromStdString(" Device Time:  " + time));

    // trafficRates compares this answer with the previous counters and with kept_, and takes the
    // counter resets into account; its result holds the rates, the error counts and whether this
    // reading only set a new base.
    const counters::Traffic t =
        counters::trafficRates(answer, k.PrevCounters, Series2Tag, kept_, k.CounterResets);
    // The error counts are updated even for a reading made just after a reset.
    Label53->setText(QString::fromStdString(kRxErrors + std::to_string(t.rxErrors)));
    Label54->setText(QString::fromStdString(kCrcErrors + std::to_string(t.crcErrors)));
    // A reading after a reset has no rates: the last rates stay shown rather
    // than zeros, which would tell of a stream that stopped.
    if (t.newBase)
        return;
    // The largest Input Packets rate is kept and passed to the next trafficRates call.
    Series2Tag = t.packetsMax;
    std::vector<Bar> bars;
    for (size_t b = 0; b < counters::kTrafficBars.size(); ++b)
        bars.push_back({QString::fromLatin1(counters::kTrafficBars[b].label), counters::kTrafficBars[b].colour,
                        static_cast<double>(t.bars[b])});
    setBars(bars);
    setAxisMax(static_cast<double>(t.axisMax));
    Label52->setText(QString::fromStdString(kIpRate + FormatThousands(t.ipBitRate) + " bit/s"));
    Label55->setText(QString::fromStdString(kAsiRate + FormatThousands(t.asiBitRate) + " bit/s"));
}
