// The page switch of the main window: which tab sheets a page code shows,
// what each page starts at once, and which menu entries it enables.

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <initializer_list>

#include "analysis/SampleCapturePage.h"
#include "device/ConfigPage.h"
#include "device/DiagnosticsPage.h"
#include "measure/AlarmSettingsPage.h"
#include "measure/ArrivalTimePage.h"
#include "measure/InputDataRatePage.h"
#include "measure/IpDiagPage.h"
#include "measure/PidPage.h"
#include "measure/TrafficPage.h"
#include "ui/Base1.h"
#include "ui/InputStrip.h"
#include "widgets/Widgets.h"

namespace {

void setShown(std::initializer_list<QWidget*> widgets, bool shown)
{
    for (QWidget* w : widgets)
        w->setVisible(shown);
}

} // namespace

// Reads the page code from the item's Qt::UserRole data and shows the page only when it differs
// from TreeView2Tag, the code last shown; a null item changes nothing.
void TFormR::TreeView2Change(QTreeWidgetItem* current)
{
    if (!current)
        return;
    TKXnet& kx = FormRd->KXnet;
    kx.PageIndex = current->data(0, Qt::UserRole).toInt();
    if (TreeView2Tag != kx.PageIndex)
        ShowPage();
}

// Choosing the page already shown runs no start actions again: it only brings the tree's selection
// back onto that page.
void TFormR::selectPage(int32_t code)
{
    FormRd->KXnet.PageIndex = code;
    if (TreeView2Tag != code)
        ShowPage();
    else
        syncTreeToPage();
}

void TFormR::syncTreeToPage()
{
    // Blocks the tree's signals while its current item moves, so this selection change sends
    // nothing back into the page switch.
    QSignalBlocker block(TreeView2);
    QTreeWidgetItem* node = findPageNode(TreeView2, FormRd->KXnet.PageIndex);
    TreeView2->setCurrentItem(node);
    // A code with no tree node leaves nothing selected, rather than leaving the old page's node
    // highlighted.
    if (node)
        TreeView2->scrollToItem(node);
    else
        TreeView2->clearSelection();
}

void TFormR::ShowPage()
{
    const int32_t code = FormRd->KXnet.PageIndex;
    // The order matters: the tree follows the code first, then tabs and selector, then the page's
    // start actions, and the menus last, once the page is current.
    TreeView2Tag = code;
    syncTreeToPage();
    applyPageView(code);
    runStartActions(code);
    DisableMenuItems();
}

void TFormR::applyPageView(int32_t code)
{
    const PageView view = pageView(code);
    fitPageAreaFor(view);
    // The new page's tabs are shown and made current before the old ones are
    // hidden: hiding the current tab first would make the tab widget show and
    // lay out the tabs in between, one after the other.
    std::vector<bool> shown(static_cast<size_t>(PageControl1->count()), false);
    // A view with no active sheet hides every tab first, since the vector still holds only false
    // at this point.
    if (!view.active)
        hideTabsExcept(shown);
    // Each listed sheet gets its title and is made visible; its slot in the vector keeps it out of
    // the hiding below.
    for (const SheetTitle& s : view.sheets) {
        const int index = PageControl1->indexOf(sheet(s.sheet));
        PageControl1->setTabText(index, QString::fromLatin1(s.title));
        PageControl1->setTabVisible(index, true);
        if (index >= 0)
            shown[static_cast<size_t>(index)] = true;
    }
    if (view.active)
        PageControl1->setCurrentWidget(sheet(view.active));
    hideTabsExcept(shown);
    // Unchanged leaves the selector panel as it is; otherwise Shown shows it and any other value
    // hides it.
    if (view.selector != SelectorView::Unchanged)
        Panel60->setVisible(view.selector == SelectorView::Shown);
}

// The selector comes or goes with some pages, and the width of the page area
// with it. The area takes its new width before the new page is shown, with the
// page left already hidden: no page is laid out for a width it is not shown at
// (the PCR page would lay out its chart of 8192 points twice).
void TFormR::fitPageAreaFor(const PageView& view)
{
    QWidget* leaving = PageControl1->currentWidget();
    const bool shown = view.selector == SelectorView::Shown;
    // Nothing is done when the selector keeps its state, no sheet is active, the page stays, or
    // the panel is already as wanted: wanting it shown while Panel60 is visible gives isHidden()
    // false against shown true, and returns.
    if (view.selector == SelectorView::Unchanged || !view.active || leaving == sheet(view.active) ||
        Panel60->isHidden() != shown)
        return;
    if (leaving)
        leaving->hide();
    Panel60->setVisible(shown);
    // Activating the central layout applies the new width now, not at the next event round, so it
    // is in place before the new sheet appears.
    centralWidget()->layout()->activate();
}

void TFormR::hideTabsExcept(const std::vector<bool>& shown)
{
    // Touches only tabs that are still visible, so hidden tabs get no extra call; shown must hold
    // one entry per tab.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (!shown[static_cast<size_t>(i)] && PageControl1->isTabVisible(i))
            PageControl1->setTabVisible(i, false);
}

bool TFormR::forcedMeasurements() const { return TabSheet1->CheckBox96->isChecked(); }

void TFormR::runStartActions(int32_t code)
{
    TKXnet& kx = FormRd->KXnet;
    PollLoop& poll = FormRd->poll;
    const bool forced = forcedMeasurements();
    // measuring holds only when forced measurements are on and a measurement runs; pages 5, 7 and
    // 8 start reading the device only then.
    const bool measuring = forced && kx.MeasRunning;
    // The page number of the code picks the start action; the sub-pages of page 1 are told apart
    // again by the full code in runConfigurationActions.
    switch (page::number(code)) {
    case 0:
        poll.restart(1000);
        break;
    case 1:
        runConfigurationActions(code);
        break;
    case 2:
        poll.state = 2;
        if (forced)
            TabSheet10->ContinueButton1Click();
        else
            TabSheet10->StopButton1Click();
        break;
    case 3:
        redrawInputStrip();
        TabSheet3->ModeButtons2->putDown(forced ? TabSheet3->ContinueSButton2 : TabSheet3->StopSButton2);
        TabSheet3->InputDRButtons2Click();
        poll.restart(1000);
        break;
    case 4:
        poll.state = 4;
        if (forced)
            TabSheet11->ContinueButton3Click();
        else
            TabSheet10->StopButton1Click();
        poll.restart(1000);
        break;
    case 5:
        redrawInputStrip();
        TabSheet6->showChannel(kx.Channel);
        poll.state = 5;
        poll.restart(1000);
        if (measuring)
            TabSheet6->StartPidRead(kx.Channel);
        break;
    case 6:
        redrawInputStrip();
        break;
    case 7:
        // The arrival time page's timer interval comes from ScrollBar3's position through
        // samplingIntervalMs.
        armRingReadPage(7, ArrivalTimePage::samplingIntervalMs(TabSheet2->ScrollBar3->value()), measuring);
        break;
    case 8:
        armRingReadPage(8, 1000, measuring);
        break;
    case 9:
        redrawInputStrip();
        TabSheet9->ESScrollBar9Change();
        poll.restart(1000);
        break;
    case 10:
    case 11:
        runAlarmPageActions();
        break;
    default:
        break;
    }
}

// The arrival time and PCR pages: the poll loop reads the input's ring only
// while forced measurements run; otherwise the page starts stopped.
void TFormR::armRingReadPage(int pageNumber, int intervalMs, bool measuring)
{
    PollLoop& poll = FormRd->poll;
    redrawInputStrip();
    poll.ReadTimer->setInterval(intervalMs);
    if (measuring)
        FormRd->StepActivityGauge();
    // For example, page 8 while not measuring stores 8 | kStopRequested, so the poll loop knows
    // the page but starts it stopped; while measuring it stores just 8 and the activity gauge
    // steps once.
    const auto state = static_cast<uint32_t>(pageNumber);
    poll.state = measuring ? state : state | PollLoop::kStopRequested;
}

void TFormR::runConfigurationActions(int32_t code)
{
    TKXnet& kx = FormRd->KXnet;
    ConfigPage* c = TabSheet1;
    // Sub-pages 1.4 and 1.5 set the configuration sheet's tab title to Configuration.
    if (code == page::code(1, 4) || code == page::code(1, 5))
        PageControl1->setTabText(PageControl1->indexOf(c), "Configuration");
    // Every sub-page starts from this common set shown; the cases below then hide or add widgets.
    setShown({c->Memo1, c->Panel1, c->Panel8, c->IPconReadOnlyCheckBox2, c->CompileIPconnectionListButton,
              c->LoadIPConnectionListButton, c->Edit2},
             true);
    uint64_t selected = 0, enabled = 0, configured = 0;
    // The masks of the current channel come from the IP connection table and are drawn into
    // Image10.
    GetInputMasks(kx.IPConnTable, kx.Channel, selected, enabled, configured);
    DrawInputBar(Image10, kx.Channel, selected, enabled, configured);
    FormRd->poll.restart(1000);

    switch (code) {
    case page::code(1):
        c->Panel62->show();
        break;
    case page::code(1, 1):
        setShown({c->Panel1, c->Panel8, c->Panel62, c->Image9, c->StartSpeedButton, c->StopSpeedButton}, false);
        break;
    case page::code(1, 2):
        setShown({c->Panel1, c->Panel8, c->Image9, c->StartSpeedButton, c->StopSpeedButton}, true);
        setShown({c->Memo1, c->IPconReadOnlyCheckBox2, c->CompileIPconnectionListButton, c->Panel62,
                  c->LoadIPConnectionListButton, c->Edit2},
                 false);
        break;
    case page::code(1, 3):
        setShown({c->Panel1, c->Panel8, c->Panel62, c->Image9, c->StartSpeedButton, c->StopSpeedButton}, true);
        setShown({c->Memo1, c->IPconReadOnlyCheckBox2, c->CompileIPconnectionListButton,
                  c->LoadIPConnectionListButton, c->Edit2},
                 false);
        break;
    // Sub-page 1.5 starts the diagnostics when forced measurements are on and stops them
    // otherwise.
    case page::code(1, 5):
        if (forcedMeasurements())
            TabSheet4->DiagnosticButtonClick();
        else
            TabSheet4->DiagStopButtonClick();
        break;
    default:
        break;
    }
}

void TFormR::runAlarmPageActions()
{
    AlarmSettingsPage* alarms = TabSheet15;
    QTableWidget* grid = alarms->StringGrid1;
    // The grid is set up again on each visit, then filled with alarm codes when
    // ViewAlarmSettingsSButton15 is checked, otherwise with the status held in m290.
    alarms->SetupAlarmGrid(grid);
    if (alarms->ViewAlarmSettingsSButton15->isChecked())
        alarms->AlarmCodesToGrid(grid);
    else
        alarms->FillAlarmStatusGrid(FormRd->KXnet.m290, grid);
    grid->viewport()->update();
}

void TFormR::DisableMenuItems()
{
    // Every page entry is disabled first, then the current page's entries are enabled; a caption
    // in both lists ends enabled, and a caption with no menu action is skipped.
    for (const char* caption : pageMenuEntries())
        if (QAction* a = menuEntry(QString::fromLatin1(caption)))
            a->setEnabled(false);
    for (const char* caption : menuEntriesEnabledFor(FormRd->KXnet.PageIndex))
        if (QAction* a = menuEntry(QString::fromLatin1(caption)))
            a->setEnabled(true);
}
