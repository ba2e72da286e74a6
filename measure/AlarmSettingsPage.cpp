/*
 * Provides the page on which one 66×34 grid serves two views. While "View Alarm Settings" is down,
 * the grid edits each input's tested state, check flags and limits; otherwise its limit columns
 * show measured counters. Loading runs file → IniFile → readAlarmLimits → alarm data base m290,
 * AlarmCodes and grid, and saving reverses this through takeGridIntoModel and writeAlarmLimits.
 * The cycle buttons share stopFlag_ with the poll loop through the alarmCycleStopped hook. Menu
 * file work calls stopForFileWork first, and Restart rebuilds m290 before restarting the poll.
 */
#include "AlarmSettingsPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "device/FormRd.h"
#include "device/IpConnectionList.h"
#include "measure/AlarmData.h"
#include "measure/AlarmLimits.h"
#include "platform/IniFile.h"
#include "platform/Seams.h"
#include "widgets/DialogFolders.h"
#include "widgets/GridFit.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {

constexpr int kColumns = 34;
constexpr int kRows = 66;
// Rows 0 and 1 hold the check numbers and names; input rows start below them.
constexpr int kHeaderRows = 2;
constexpr int kTestedColumn = 5;
// Equal to the Tested column, so clicks on the input, address, port, enable and name columns never
// toggle anything.
constexpr int kFirstClickColumn = 5;
// Tested cells are compared with these texts exactly, leading space included; any other text reads
// as not tested in GridToAlarmCodes.
constexpr const char* kYes = " Yes";
constexpr const char* kNot = " Not";
// The page writes this into a flag cell that is switched on, but any non-empty flag cell reads as
// on.
constexpr const char* kFlag = "x";
// Cycle lamp colours (0xBBGGRR).
constexpr uint32_t kStopped = 0x00FFFF;
constexpr uint32_t kRunning = 0xA0B0B0;
constexpr const char* kSaveFilter = "Alarm Settings File (*.ini)|*.ini|All files (*.*)|*.*";
constexpr const char* kOpenFilter = "Alarm Settings files (*.ini)|*.ini|All files (*.*)|*.*";
constexpr const char* kSaveTitle = "Save Alarm Settings as ... (*.ini)";
constexpr const char* kOpenTitle = "Load Alarm Settings from ... (*.ini)";

// Widths of the columns 0..33 in pixels.
constexpr int kWidths[kColumns] = {66, 90, 40, 22, 54, 40, 58, 12, 58, 12, 58, 12, 58, 12, 58, 12, 58,
                                   12, 58, 12, 58, 12, 72, 12, 90, 12, 64, 12, 72, 12, 72, 12, 90, 12};

// A column is a flag column only when it is odd and lies between the flag columns of checks 0 and
// 13; a limit column is even within the limit range. No column can pass both tests.
bool isFlagColumn(int col) { return col >= tr290::flagColumn(0) && col <= tr290::flagColumn(13) && col % 2 == 1; }
bool isLimitColumn(int col) { return col >= tr290::limitColumn(0) && col <= tr290::limitColumn(13) && col % 2 == 0; }

QString cellText(const QTableWidget* grid, int col, int row)
{
    // A cell without an item reads as empty text, which counts as flag off and not tested.
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? item->text() : QString();
}

void setCellText(QTableWidget* grid, int col, int row, const QString& text)
{
    // Creates the item when the cell has none, so a write is never lost.
    if (QTableWidgetItem* item = grid->item(row, col))
        item->setText(text);
    else
        grid->setItem(row, col, new QTableWidgetItem(text));
}

// Background of a cell below the header (0xBBGGRR); none: the standard one.
std::optional<uint32_t> cellColour(int col, const QString& text, const QString& tested)
{
    // Columns 1 to 5 follow the row's Tested cell, flag columns follow whether the flag is set,
    // and three limit columns have fixed colours. Column 0 and every other column keep the
    // standard background.
    if (col >= 1 && col <= kTestedColumn)
        return tested == kNot ? 0x2070FF : 0x20E080;
    if (isFlagColumn(col))
        return text.isEmpty() ? 0xB0B0B0 : 0x00FFFF;
    switch (col) {
    case tr290::limitColumn(tr290::SearchPid):
        return 0x00F080;
    case tr290::limitColumn(tr290::WatchedPid):
        return 0x00E0A0;
    case tr290::limitColumn(tr290::AppearPid):
        return 0x80A0F0;
    default:
        return std::nullopt;
    }
}

// Paints the settings grid and gives the limit cells their editor, while the
// page edits settings.
class AlarmGridDelegate : public QStyledItemDelegate {
public:
    // editing_ is asked on each edit attempt, so switching the view takes effect without replacing
    // the delegate.
    AlarmGridDelegate(QObject* parent, std::function<bool()> editing)
        : QStyledItemDelegate(parent), editing_(std::move(editing))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Returning null refuses the editor: header rows, non-limit columns and the measured view
        // are never edited in place.
        if (!editing_() || index.row() < kHeaderRows || !isLimitColumn(index.column()))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.row() < kHeaderRows)
            return;
        option->displayAlignment = Qt::AlignLeft | Qt::AlignTop;
        // Reads the same row's Tested cell, so the colour of the whole row follows that one cell.
        const QString tested = index.siblingAtColumn(kTestedColumn).data().toString();
        if (auto c = cellColour(index.column(), index.data().toString(), tested))
            option->backgroundBrush = tColor(*c);
    }

private:
    std::function<bool()> editing_;
};

} // namespace

AlarmSettingsPage::AlarmSettingsPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent),
      ViewAlarmSettingsSButton15(makeSpeedButton(this, "ViewAlarmSettingsSButton15", "View Alarm Settings")),
      SpeedButton4(makeSpeedButton(this, "SpeedButton4", "View Measured Data")), ViewButtons15(new SpeedButtonGroup(this)),
      StringGrid1(new QTableWidget(kRows, kColumns, this)),
      Write290LButton(makeButton(this, "Write290LButton", "Apply and Save Alarm Settings")),
      Restart290_Button(makeButton(this, "Restart290_Button", "Restart")),
      Stop290_Button(makeButton(this, "Stop290_Button", "Stop")),
      Continue290_Button(makeButton(this, "Continue290_Button", "Continue")), Panel69(makeLamp(this, "Panel69")),
      Edit21(named(new QLineEdit("  233 sec", this), "Edit21")), Label97(named(new QLabel(this), "Label97")), rd_(rd)
{
    setObjectName("TabSheet15");
    ViewButtons15->add(ViewAlarmSettingsSButton15);
    ViewButtons15->add(SpeedButton4);
    // The page starts in the measured view, so the grid is not editable and "Apply and Save" stays
    // disabled until the operator switches.
    ViewButtons15->putDown(SpeedButton4);
    Write290LButton->setEnabled(false);

    StringGrid1->setObjectName("StringGrid1");
    // Small type, cut rather than elided: the columns are as narrow as the device's checks are many.
    QFont small = StringGrid1->font();
    small.setPixelSize(11);
    StringGrid1->setFont(small);
    StringGrid1->setTextElideMode(Qt::ElideNone);
    StringGrid1->setWordWrap(false);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(35);
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setDefaultSectionSize(15);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Edit triggers stay off until ViewAlarmSettingsSButton15Click turns them on for the settings
    // view.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setItemDelegate(new AlarmGridDelegate(StringGrid1, [this] { return viewingSettings(); }));
    // Every cell gets an item up front; header items are only enabled, so they can't be selected
    // or edited.
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kColumns; ++col) {
            auto* item = new QTableWidgetItem;
            if (row < kHeaderRows) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(tColor(cl::BtnFace));
            }
            StringGrid1->setItem(row, col, item);
        }
    // The inputs stay in sight when the grid scrolls sideways, and every text shows whole.
    keepFirstColumnInPlace(StringGrid1);
    widenColumnsForNewTexts(StringGrid1);

    auto* title = new QLabel("ETSI TR 101 290", this);
    QFont big = title->font();
    big.setBold(true);
    title->setFont(big);
    // Two rows: the views and the apply button, then the cycle controls.
    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addWidget(ViewAlarmSettingsSButton15);
    top->addWidget(SpeedButton4);
    top->addStretch(1);
    top->addWidget(Write290LButton);
    auto* cycle = new QHBoxLayout;
    cycle->addWidget(Panel69);
    cycle->addWidget(Restart290_Button);
    cycle->addWidget(Stop290_Button);
    cycle->addWidget(Continue290_Button);
    cycle->addStretch(1);
    cycle->addWidget(new QLabel("Repetition Time", this));
    cycle->addWidget(Edit21);
    cycle->addWidget(Label97);
    Edit21->setMaximumWidth(80);
    Label97->setMinimumWidth(70);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addLayout(cycle);
    layout->addWidget(StringGrid1, 1);

    connect(ViewAlarmSettingsSButton15, &QToolButton::clicked, this, &AlarmSettingsPage::ViewAlarmSettingsSButton15Click);
    // Both view buttons go to one handler, which reads which button is down.
    connect(SpeedButton4, &QToolButton::clicked, this, &AlarmSettingsPage::ViewAlarmSettingsSButton15Click);
    const std::pair<QPushButton*, void (AlarmSettingsPage::*)()> handlers[] = {
        {Write290LButton, &AlarmSettingsPage::Write290LButtonClick},
        {Restart290_Button, &AlarmSettingsPage::Restart290_ButtonClick},
        {Stop290_Button, &AlarmSettingsPage::Stop290_ButtonClick},
        {Continue290_Button, &AlarmSettingsPage::Continue290_ButtonClick},
    };
    for (const auto& [button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, handler);
    // cellClicked delivers (row, col) but StringGrid1SelectCell takes (col, row). The click
    // handler then reads the cell back from KXnet.
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int col) {
        StringGrid1SelectCell(col, row);
        StringGrid1Click();
    });

    // The poll loop starts alarm cycles only while the platform is not stopped.
    rd_.poll.hooks.alarmCycleStopped = [this] { return stopFlag_ == 1; };
}

std::string AlarmSettingsPage::loadStartLimits()
{
    // loadCurrentLimits fills only the limit cells; AlarmCodesToGrid then writes the Tested and
    // flag columns.
    const std::string failed = loadCurrentLimits();
    AlarmCodesToGrid(StringGrid1);
    StringGrid1->viewport()->update();
    return failed;
}

std::string AlarmSettingsPage::loadCurrentLimits()
{
    const IniFile ini(limitFile("Limit290.ini"));
    // An empty text means the file is not refused and is read normally.
    const std::string refused = tr290::refusedSettingsText(ini);
    if (refused.empty())
        return LoadAlarmLimits(ini, StringGrid1, rd_.KXnet.m290) ? std::string() : tr290::cannotOpenText(ini.fileName());
    // The platform runs on the defaults, as without a file, and says why.
    LoadAlarmLimits(IniFile(ini.fileName(), std::span<const uint8_t>{}), StringGrid1, rd_.KXnet.m290);
    // Set after the load, so the refusal replaces the status text that LoadAlarmLimits wrote.
    rd_.setStatus(refused, TFormRd::StatusSource::Failure);
    return refused;
}

int AlarmSettingsPage::stopFlag() const { return stopFlag_; }
bool AlarmSettingsPage::viewingSettings() const { return ViewAlarmSettingsSButton15->isChecked(); }

std::string AlarmSettingsPage::limitFile(const char* name) const
{
    // For example, ProgramDir "/p" and "Limit290.ini" give "/p/TR290/Limit290.ini".
    return rd_.KXnet.ProgramDir + "/TR290/" + name;
}

// For example, 233 gives "  233 sec", the same form the constructor starts Edit21 with.
void AlarmSettingsPage::showRepetition(int seconds) { Edit21->setText(QString("  %1 sec").arg(seconds)); }

void AlarmSettingsPage::SetupAlarmGrid(QTableWidget* grid)
{
    fitColumnsToTexts(grid, kWidths);

    const char* const heads[] = {"    Input", "      IP Address", "   Port", " En", "   Name", "Tested"};
    for (int col = 0; col <= kTestedColumn; ++col)
        setCellText(grid, col, 1, heads[col]);
    // Row 0 above the input columns gets empty texts and column 3 a single space.
    for (int col : {1, 2, 4, 5})
        setCellText(grid, col, 0, "");
    setCellText(grid, 3, 0, " ");
    for (int k = 0; k < tr290::kChecks; ++k) {
        const tr290::CheckInfo& info = tr290::kCheckInfo[static_cast<size_t>(k)];
        setCellText(grid, tr290::limitColumn(k), 0, info.number);
        setCellText(grid, tr290::limitColumn(k), 1, info.name);
        setCellText(grid, tr290::flagColumn(k), 1, "A");
    }
    setCellText(grid, tr290::flagColumn(0), 0, " ");

    const MemStream& table = rd_.KXnet.IPConnTable;
    for (int c = 1; c <= tr290::kInputs; ++c) {
        const int row = tr290::rowOf(c);
        // Each input has 16 bytes in the connection table: address in bytes 0–3, big-endian port
        // in 4–5, enable bits in 7 and a comment in 8–15. Input 3 starts at 32, so its port is
        // read from 36–37.
        const int64_t at = 16 * int64_t{c - 1};
        // Inputs 61 and up are ASI. The address and port columns then show c − 60, so input 62
        // shows "ASI 2" and port 2.
        const bool asi = c > 60;
        const QString address = QString("%1.%2.%3.%4")
                                    .arg(table.byteAt(at))
                                    .arg(table.byteAt(at + 1))
                                    .arg(table.byteAt(at + 2))
                                    .arg(table.byteAt(at + 3));
        const std::string comment = shownComment(table.bytes(at + 8, 8));
        setCellText(grid, 0, row, QString(" Channel %1").arg(c));
        setCellText(grid, 1, row, " " + (asi ? QString("   ASI %1").arg(c - 60) : address));
        setCellText(grid, 2, row, " " + QString::number(asi ? c - 60 : table.u16be(at + 4)));
        // Either of the two low bits of byte 7 makes the input "On".
        setCellText(grid, 3, row, (table.byteAt(at + 7) & 3) != 0 ? " On" : " Off");
        setCellText(grid, 4, row, " " + QString::fromLatin1(comment.data(), static_cast<qsizetype>(comment.size())));
    }
}

void AlarmSettingsPage::AlarmCodesToGrid(QTableWidget* grid)
{
    for (int c = 1; c <= tr290::kInputs; ++c) {
        // Bit k of an input's code switches on check k, and kTested marks the input as tested. A
        // code with bits 0 and 2 set puts kFlag under checks 0 and 2.
        const uint32_t code = rd_.KXnet.AlarmCodes[static_cast<size_t>(c - 1)];
        const int row = tr290::rowOf(c);
        setCellText(grid, kTestedColumn, row, (code & tr290::kTested) != 0 ? kYes : kNot);
        for (int k = 0; k < tr290::kChecks; ++k)
            setCellText(grid, tr290::flagColumn(k), row, (code >> k & 1) != 0 ? kFlag : "");
    }
}

void AlarmSettingsPage::GridToAlarmCodes(QTableWidget* grid)
{
    for (int c = 1; c <= tr290::kInputs; ++c) {
        const int row = tr290::rowOf(c);
        // The reverse of AlarmCodesToGrid; the Tested cell must be exactly kYes.
        uint32_t code = cellText(grid, kTestedColumn, row) == kYes ? tr290::kTested : 0;
        for (int k = 0; k < tr290::kChecks; ++k)
            if (!cellText(grid, tr290::flagColumn(k), row).isEmpty())
                code |= 1u << k;
        // The whole code is replaced, so any bit other than kTested and the check bits is dropped.
        rd_.KXnet.AlarmCodes[static_cast<size_t>(c - 1)] = code;
    }
}

void AlarmSettingsPage::takeGridIntoModel(QTableWidget* grid)
{
    // Cleared first, so a take in the measured view leaves no stale correction text for Save's
    // status line.
    corrections_.clear();
    // While measured data is shown the limit columns hold measured values.
    if (!viewingSettings())
        return;
    GridToAlarmCodes(grid);
    int corrected = 0;
    for (int c = 1; c <= tr290::kInputs; ++c)
        for (int k = 0; k < tr290::kChecks; ++k) {
            const int col = tr290::limitColumn(k), row = tr290::rowOf(c);
            const std::string text = cellText(grid, col, row).toStdString();
            // The current limit goes in as the fallback, so a cell that is no number keeps the
            // stored value instead of changing it.
            const tr290::TypedLimit limit = tr290::typedLimit(k, text, tr290::limitOf(rd_.KXnet.m290, c, k));
            tr290::setLimit(rd_.KXnet.m290, c, k, limit.value);
            // The operator sees the limit as it is kept.
            setCellText(grid, col, row, " " + QString::number(limit.value));
            const std::string why = tr290::correctionText(c, k, text, limit);
            // Only the first correction's text is kept; later ones are counted. Three corrections
            // give the first text plus "(and 2 more corrected)".
            if (!why.empty() && ++corrected == 1)
                corrections_ = "   " + why;
        }
    if (corrected > 1)
        corrections_ += "   (and " + std::to_string(corrected - 1) + " more corrected)";
}

bool AlarmSettingsPage::LoadAlarmLimits(const std::string& fileName, QTableWidget* grid, MemStream& alarms)
{
    // Opens the file by name and reads it through the IniFile overload.
    return LoadAlarmLimits(IniFile(fileName), grid, alarms);
}

bool AlarmSettingsPage::LoadAlarmLimits(const IniFile& ini, QTableWidget* grid, MemStream& alarms)
{
    const std::string& fileName = ini.fileName();
    TKXnet& k = rd_.KXnet;
    // The data base is cleared before reading, so it holds only what limitsToDataBase writes from
    // this file.
    tr290::clearAlarmDataBase(alarms);
    tr290::AlarmLimits settings;
    // savedAt starts as the current PcTime; PcTime takes the file's date only when readAlarmLimits
    // reports dateOk.
    settings.savedAt = k.PcTime;
    const tr290::LimitsRead read = tr290::readAlarmLimits(ini, settings);
    tr290::limitsToDataBase(settings, alarms);
    k.AlarmCodes = settings.codes;
    for (int c = 1; c <= tr290::kInputs; ++c)
        for (int check = 0; check < tr290::kChecks; ++check)
            setCellText(grid, tr290::limitColumn(check), tr290::rowOf(c),
                        " " + QString::number(settings.limits[static_cast<size_t>(c - 1)][static_cast<size_t>(check)]));
    showRepetition(settings.repetition);
    if (read.dateOk)
        k.PcTime = settings.savedAt;
    // Kept so that LoadAlarmSettingsfromini1Click can name the clamped values after its load.
    lastClamped_ = read.clamped;
    // The date and the file must both be read; otherwise the status says "Cannot open", although
    // the limits from keys that could be read are applied.
    const bool readWhole = read.dateOk && ini.ok();
    rd_.setStatus((readWhole ? tr290::limitsLoadedText(fileName, k.PcTime) : tr290::cannotOpenText(fileName)) +
                  tr290::clampedText(read.clamped));
    return readWhole;
}

bool AlarmSettingsPage::SaveAlarmLimits(const std::string& fileName, QTableWidget* grid)
{
    TKXnet& k = rd_.KXnet;
    // The grid is taken first, so the file holds the operator's edits. In the measured view the
    // take returns early and the file holds the model as it is.
    takeGridIntoModel(grid);
    tr290::AlarmLimits settings;
    settings.codes = k.AlarmCodes;
    tr290::limitsFromDataBase(k.m290, settings);
    // The repetition is read from Edit21 and clamped to the file's minimum (Restart uses the cycle
    // minimum), then shown back clamped.
    settings.repetition = tr290::clampRepetition(ExtractNumber(Edit21->text().toStdString()), tr290::kFileRepetitionMin);
    showRepetition(settings.repetition);
    // Saving stamps the current clock time as both PcTime and the file's savedAt.
    k.PcTime = datePartsToDays(theClock().now());
    settings.savedAt = k.PcTime;

    IniFile ini(fileName);
    // Progress: for every third input this appends " >>> " to the status text and repaints ComLab,
    // so the operator sees the write advance; without ComLab it does nothing.
    const bool written = tr290::writeAlarmLimits(ini, settings, [this](int input) {
        if (input % 3 != 0 || !rd_.ComLab)
            return;
        rd_.setStatus(rd_.ComLab->text().toStdString() + " >>> ");
        rd_.ComLab->repaint();
    });
    rd_.setStatus((written ? "Limits and Settings saved as  " : "Cannot write  ") + fileName + corrections_);
    return written;
}

void AlarmSettingsPage::StringGrid1SelectCell(int col, int row)
{
    rd_.KXnet.AlarmGridCol = col;
    rd_.KXnet.AlarmGridRow = row;
}

void AlarmSettingsPage::StringGrid1Click()
{
    const int col = rd_.KXnet.AlarmGridCol;
    const int row = rd_.KXnet.AlarmGridRow;
    // Clicks on header rows, on columns left of Tested, outside the grid or in the measured view
    // change nothing.
    if (!viewingSettings() || row < kHeaderRows || row >= kRows || col < kFirstClickColumn || col >= kColumns)
        return;
    // Tested toggles between Yes and Not, and a flag cell between set and empty. Limit cells fall
    // through to the repaint; they are edited through the delegate's editor.
    if (col == kTestedColumn)
        setCellText(StringGrid1, col, row, cellText(StringGrid1, col, row) == kYes ? kNot : kYes);
    else if (isFlagColumn(col))
        setCellText(StringGrid1, col, row, cellText(StringGrid1, col, row).isEmpty() ? kFlag : "");
    StringGrid1->viewport()->update();
}

void AlarmSettingsPage::ViewAlarmSettingsSButton15Click()
{
    const bool settings = viewingSettings();
    // Only the settings view gets edit triggers; the measured view can't be edited.
    StringGrid1->setEditTriggers(settings ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                QAbstractItemView::AnyKeyPressed
                                          : QAbstractItemView::NoEditTriggers);
    Write290LButton->setEnabled(settings);
    // Switching to settings reloads Limit290.ini, so grid edits that were not saved are replaced.
    if (settings) {
        loadStartLimits();
        return;
    }
    // Measured view: the flags come from the model, then the measured counters fill the limit
    // columns.
    AlarmCodesToGrid(StringGrid1);
    FillAlarmStatusGrid(rd_.KXnet.m290, StringGrid1);
    StringGrid1->viewport()->update();
}

void AlarmSettingsPage::Write290LButtonClick()
{
    // The cycle is stopped before the question and stays stopped even when the operator declines.
    stopForFileWork();
    const QWidget* over = window();
    // The question is placed a third of the way into the window.
    if (theDialogs().ask("Are you sure, would you like modify the Limits in the ...\\Limit290.ini ?", false,
                         over->x() + over->width() / 3, over->y() + over->height() / 3) != Dialogs::Answer::Yes)
        return;
    rd_.setStatus("Saving Alarm Limits and Settings ...");
    if (rd_.ComLab)
        rd_.ComLab->repaint();
    SaveAlarmLimits(limitFile("Limit290.ini"), StringGrid1);
    // The codes go back into the grid, so the Tested and flag columns show what was stored.
    AlarmCodesToGrid(StringGrid1);
    StringGrid1->viewport()->update();
}

void AlarmSettingsPage::Restart290_ButtonClick()
{
    TKXnet& k = rd_.KXnet;
    // Restart forces the measured view and runs its handler, so the edit triggers, the apply
    // button and the grid all follow.
    ViewButtons15->putDown(SpeedButton4);
    ViewAlarmSettingsSButton15Click();
    setLampColor(Panel69, tColor(kRunning));
    // Zero lets the poll hook start cycles again.
    stopFlag_ = 0;
    rd_.StepActivityGauge();
    // m290 is zeroed, then refilled from Limit290.ini. loadCurrentLimits also shows the file's
    // repetition in Edit21, so the value read next is the file's, clamped to the cycle minimum.
    // The repetition and start time are written into m290 after this load.
    StreamZeroFill(k.m290);
    loadCurrentLimits();
    const int32_t r = tr290::clampRepetition(ExtractNumber(Edit21->text().toStdString()), tr290::kCycleRepetitionMin);
    showRepetition(r);
    StreamWriteInt(tr290::kRepetitionAt, r, k.m290);
    rd_.StepActivityGauge();
    k.PcTime = datePartsToDays(theClock().now());
    k.m290.seek(tr290::kStartTimeAt);
    // PcTime is written raw, sizeof PcTime bytes, at kStartTimeAt.
    k.m290.write(&k.PcTime, sizeof k.PcTime);
    if (clearAlarmReport)
        clearAlarmReport();
    rd_.poll.restart(1000);
}

void AlarmSettingsPage::Stop290_ButtonClick()
{
    // Stop only sets the flag and clears ReadTimerMode; Continue restarts ReadTimer itself.
    stopFlag_ = 1;
    rd_.poll.ReadTimerMode = 0;
    setLampColor(Panel69, tColor(kStopped));
}

void AlarmSettingsPage::Continue290_ButtonClick()
{
    stopFlag_ = 0;
    // The cycles run again: a "Stop" of the file work is no longer true, and
    // the cycle's own texts take the line from here.
    rd_.setStatus(TFormRd::kIdleText, TFormRd::StatusSource::Start);
    rd_.poll.ReadTimer->start();
    setLampColor(Panel69, tColor(kRunning));
}

bool AlarmSettingsPage::loadIntoGrid(const IniFile& ini)
{
    const bool read = LoadAlarmLimits(ini, StringGrid1, rd_.KXnet.m290);
    AlarmCodesToGrid(StringGrid1);
    StringGrid1->viewport()->update();
    return read;
}

void AlarmSettingsPage::stopForFileWork()
{
    Stop290_ButtonClick();
    // The "Stop" status stays until Continue replaces it with the idle text.
    rd_.setStatus("Stop");
}

bool AlarmSettingsPage::loadChosenFile(const std::string& fileName)
{
    const IniFile ini(fileName);
    const std::string refused = tr290::refusedSettingsText(ini);
    // A refused file changes neither the model nor the grid; an accepted one is read through
    // loadIntoGrid.
    if (refused.empty())
        return loadIntoGrid(ini);
    rd_.setStatus(refused, TFormRd::StatusSource::Failure);
    return false;
}

// The defaults file goes through the same refusal check as a chosen file.
void AlarmSettingsPage::LoaddefaultlimitsandsettingsforAlarmPlatform1Click() { loadChosenFile(limitFile("DefLimit.ini")); }

void AlarmSettingsPage::SaveAlarmSettingsasini1Click()
{
    stopForFileWork();
    const std::string name =
        theDialogs().saveFile(kSaveTitle, makeDialogFolders(rd_.KXnet.ProgramDir).SaveDialog10, kSaveFilter, "ini");
    // An empty name means the dialog was cancelled; the cycle stays stopped.
    if (name.empty())
        return;
    // A failed write keeps the page's "Cannot write" text.
    if (SaveAlarmLimits(name, StringGrid1))
        rd_.setStatus("Alarm Settings saved as  " + name + corrections_);
}

void AlarmSettingsPage::LoadAlarmSettingsfromini1Click()
{
    stopForFileWork();
    const std::string name =
        theDialogs().openFile(kOpenTitle, makeDialogFolders(rd_.KXnet.ProgramDir).OpenDialog10, kOpenFilter, "ini");
    if (name.empty())
        return;
    // lastClamped_ was just set by this load, so the text names its clamped values.
    if (loadChosenFile(name))
        rd_.setStatus("Alarm Settings from  " + name + tr290::clampedText(lastClamped_));
}
