/*
 * Shows the alarm cycle's error report in a read-only memo, with a cycle-number label and two
 * option boxes. The Restart, Stop and Continue buttons do nothing until attach connects them to
 * the settings page's handlers. attach also gives the settings page a callback that empties the
 * memo, and creates the cycle's step object. ErrorReport hands the alarm data base to
 * tr290::errorReport and writes the returned header, lines and cycle number into the memo and the
 * label.
 */
#include "AlarmReportPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "device/FormRd.h"
#include "measure/AlarmCycle.h"
#include "measure/AlarmCycleSteps.h"
#include "measure/AlarmSettingsPage.h"
#include "widgets/Widgets.h"

namespace {

// Both option boxes start ticked, so a separated cycle and the beep are on until the operator
// clears them.
QCheckBox* tickedBox(QWidget* parent, const char* name, const char* caption)
{
    auto* box = named(new QCheckBox(caption, parent), name);
    box->setChecked(true);
    return box;
}

// Lines of a memo as a list control counts them: an empty memo has none.
int memoLines(const QPlainTextEdit* memo) { return memo->document()->isEmpty() ? 0 : memo->blockCount(); }

} // namespace

AlarmReportPage::AlarmReportPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Memo11(named(new QPlainTextEdit(this), "Memo11")), Label96(named(new QLabel(this), "Label96")),
      CheckBox30(tickedBox(this, "CheckBox30", "Separated Cycle")), CheckBox95(tickedBox(this, "CheckBox95", "Beep")),
      ClearAlarmReportButton(makeButton(this, "ClearAlarmReportButton", "Clear Alarm Report")),
      Button21(makeButton(this, "Button21", "Restart")), Button20(makeButton(this, "Button20", "Stop")),
      Button22(makeButton(this, "Button22", "Continue")), rd_(rd)
{
    setObjectName("TabSheet17");
    addBackdrop(this, "Image13");
    Memo11->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Read-only: only ErrorReport and the clear button change the report text.
    Memo11->setReadOnly(true);
    connect(ClearAlarmReportButton, &QPushButton::clicked, this, &AlarmReportPage::ClearAlarmReportButtonClick);

    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Button21, Button20, Button22, ClearAlarmReportButton,
                                                      CheckBox30, CheckBox95})
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(Label96);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(new QLabel("Transport Stream Error Report", this));
    layout->addWidget(Memo11, 1);
}

void AlarmReportPage::attach(AlarmSettingsPage* settings)
{
    connect(Button21, &QPushButton::clicked, settings, &AlarmSettingsPage::Restart290_ButtonClick);
    connect(Button20, &QPushButton::clicked, settings, &AlarmSettingsPage::Stop290_ButtonClick);
    connect(Button22, &QPushButton::clicked, settings, &AlarmSettingsPage::Continue290_ButtonClick);
    // The settings page's Restart calls this to empty the report; before attach runs the callback
    // is empty, and Restart skips it.
    settings->clearAlarmReport = [this] { ClearAlarmReportButtonClick(); };
    // Parented to this page, so it is deleted with it; cycle() returns null until attach has run.
    cycle_ = new AlarmCycleSteps(rd_, *settings, *this, this);
}

void AlarmReportPage::ErrorReport(MemStream& alarms, QPlainTextEdit* memo)
{
    // The memo's current line count and the "Separated Cycle" box go in so that errorReport can
    // decide whether this run starts over with a header.
    const tr290::ReportRun run =
        tr290::errorReport(alarms, rd_.KXnet.AlarmCodes, memoLines(memo), CheckBox30->isChecked());
    // A run with a header starts the memo over; its start time replaces the platform's PcTime only
    // when nonzero.
    if (run.header) {
        if (run.startTime != 0)
            rd_.KXnet.PcTime = run.startTime;
        memo->clear();
    }
    for (const std::string& line : run.lines)
        memo->appendPlainText(QString::fromStdString(line));
    Label96->setText(QString::fromStdString(tr290::cycleNumberText(run.cycle)));
    // Beeps only when the run found violations and "Beep" is ticked.
    if (run.violations && CheckBox95->isChecked())
        QApplication::beep();
}

void AlarmReportPage::ClearAlarmReportButtonClick() { Memo11->clear(); }
