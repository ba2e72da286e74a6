#include "TrafficPage.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include "device/FormRd.h"
#include "widgets/Palette.h"

TrafficPage::TrafficPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Chart2(new QChartView(this)), Series2(new QHorizontalBarSeries),
      ValueAxis2(new QValueAxis), rd_(rd), categoryAxis_(new QBarCategoryAxis)
{
    setObjectName("TabSheet10");
    Chart2->setObjectName("Chart2");
    Series2->setObjectName("Series2");
    Series2->setName("Series2");
    Series2->setBarWidth(0.9);
    Series2->setLabelsVisible(true);
    Series2->setLabelsPosition(QAbstractBarSeries::LabelsInsideBase);

    QChart* chart = Chart2->chart();
    chart->addSeries(Series2);
    // The bars share one category, so each bar takes its own row of the chart.
    categoryAxis_->append(" ");
    categoryAxis_->setLabelsVisible(false);
    categoryAxis_->setGridLineVisible(false);
    chart->addAxis(categoryAxis_, Qt::AlignLeft);
    chart->addAxis(ValueAxis2, Qt::AlignBottom);
    Series2->attachAxis(categoryAxis_);
    Series2->attachAxis(ValueAxis2);
    ValueAxis2->setLabelFormat("%d");
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setReverseMarkers(true);
    chart->setBackgroundBrush(tColor(0xD6E8E8));
    Chart2->setRenderHint(QPainter::Antialiasing);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Chart2);
}

void TrafficPage::clearBars() { Series2->clear(); }

QBarSet* TrafficPage::addBar(const QString& label, uint32_t colour, double value)
{
    auto* set = new QBarSet(label);
    set->setColor(tColor(colour));
    set->setBorderColor(tColor(colour).darker(130));
    set->setLabelColor(Qt::black);
    set->append(value);
    Series2->append(set);
    return set;
}

int TrafficPage::barCount() const { return static_cast<int>(Series2->count()); }

QBarSet* TrafficPage::bar(int index) const { return Series2->barSets().value(index); }

void TrafficPage::ContinueButton1Click() { rd_.poll.state = 2; }

void TrafficPage::StopButton1Click() { rd_.poll.state |= PollLoop::kStopRequested; }
