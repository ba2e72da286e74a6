#include "TablePacketPage.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "analysis/PacketGrid.h"
#include "analysis/PsiCapture.h"
#include "analysis/PsiConfig.h"
#include "device/FormRd.h"
#include "device/Routines.h"
#include "platform/FileBytes.h"
#include "platform/Seams.h"
#include "widgets/ByteGrid.h"
#include "widgets/DialogFolders.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {

using namespace packetgrid;

constexpr int kGridRows = kRows + 1; // row 0: headings
constexpr int kPacketsPerSlot = psi::kSlotPackets;
constexpr int kTimeMinWidth = 44;    // pixels of the time text in column 1
constexpr int kArrivalMinWidth = 90; // pixels of the arrival time text

// Blanks in front of a text until it measures at least `pixels`.
QString padToWidth(const QString& text, int pixels, const QFontMetrics& metrics)
{
    const int missing = pixels - metrics.horizontalAdvance(text);
    const int blank = std::max(1, metrics.horizontalAdvance(QLatin1Char(' ')));
    const int blanks = missing > 0 ? (missing + blank - 1) / blank : 0;
    return QString(blanks, QLatin1Char(' ')) + text;
}

// Writes the selection's packets of a stream as a transport stream file; the
// bytes written, or -1 when the file could not be written.
int64_t saveSelectedPackets(const MemStream& stream, int first, int count, const std::string& file)
{
    const std::vector<uint8_t> bytes = stream.bytes(static_cast<int64_t>(std::max(first, 0)) * psi::kPacketSize,
                                                    static_cast<int64_t>(std::max(count, 0)) * psi::kPacketSize);
    return replaceFile(file, bytes) == FileWrite::Written ? static_cast<int64_t>(bytes.size()) : -1;
}

} // namespace

TablePacketPage::TablePacketPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel55(makeLamp(this, "Panel55")),
      RefreshPSIButton7(makeButton(this, "RefreshPSIButton7", "Refresh PSI Analyzer Packets")),
      Button9(makeButton(this, "Button9", "Erase PSI Analyzer Packets")),
      Label68(named(new QLabel(this), "Label68")), DGrid7(named(new ByteGrid(this), "DGrid7")),
      DgridSBar7(named(new QScrollBar(Qt::Vertical, this), "DgridSBar7")),
      SpeedButton10(makeSpeedButton(this, "SpeedButton10", "Hexa")),
      SpeedButton11(makeSpeedButton(this, "SpeedButton11", "ASCII")),
      SpeedButton12(makeSpeedButton(this, "SpeedButton12", "Dec")),
      SpeedButton13(makeSpeedButton(this, "SpeedButton13", "Time")),
      SpeedButton14(makeSpeedButton(this, "SpeedButton14", "PID")),
      SpeedButton15(makeSpeedButton(this, "SpeedButton15", "Table")),
      SpeedButton16(makeSpeedButton(this, "SpeedButton16", "Section")),
      SpeedButton17(makeSpeedButton(this, "SpeedButton17", "Header")),
      Panel74(named(new QLabel("Selected PID:", this), "Panel74")), Edit14(named(new QLineEdit(" 1", this), "Edit14")),
      ExPSI1_CheckBox8(named(new QCheckBox("Extended PSI Analyzer Mode", this), "ExPSI1_CheckBox8")),
      Panel12(named(new QWidget(this), "Panel12")), ViewPATButton7(makeButton(this, "ViewPATButton7", "PAT")),
      ViewCATButton7(makeButton(this, "ViewCATButton7", "CAT")),
      ViewNITButton7(makeButton(this, "ViewNITButton7", "NIT Actual")),
      ViewSDTButton7(makeButton(this, "ViewSDTButton7", "SDT Actual")),
      ViewBATButton7(makeButton(this, "ViewBATButton7", "BAT")),
      ViewTDTButton7(makeButton(this, "ViewTDTButton7", "TDT-TOT")),
      ViewEITButton7(makeButton(this, "ViewEITButton7", "EIT Actual")),
      ViewMIPButton7(makeButton(this, "ViewMIPButton7", "MIP")),
      ViewPMTButton7(makeButton(this, "ViewPMTButton7", "PMTs")),
      ViewSelPMTButton7(makeButton(this, "ViewSelPMTButton7", "Selected PMT")),
      TSDTButton7(makeButton(Panel12, "TSDTButton7", "TSDT")), RSTButton7(makeButton(Panel12, "RSTButton7", "RST")),
      INSButton7(makeButton(Panel12, "INSButton7", "In. Signalling")),
      MEASButton7(makeButton(Panel12, "MEASButton7", "Measuring")),
      DITButton7(makeButton(Panel12, "DITButton7", "DIT")), SITButton7(makeButton(Panel12, "SITButton7", "SIT")),
      ViewNITotherButton7(makeButton(Panel12, "ViewNITotherButton7", "NIT Other")),
      ViewSDTotherButton7(makeButton(Panel12, "ViewSDTotherButton7", "SDT Other")),
      ViewEITotherButton7(makeButton(Panel12, "ViewEITotherButton7", "EIT Other")),
      RNTButton7(makeButton(Panel12, "RNTButton7", "RNT")),
      ViewPacketsButton7(makeButton(this, "ViewPacketsButton7", "View Packets of Sample")), rd_(rd)
{
    setObjectName("TabSheet13");
    auto* forms = new SpeedButtonGroup(this);
    auto* views = new SpeedButtonGroup(this);
    for (QToolButton* b : {SpeedButton10, SpeedButton11, SpeedButton12})
        forms->add(b);
    for (QToolButton* b : {SpeedButton13, SpeedButton14, SpeedButton15, SpeedButton16, SpeedButton17})
        views->add(b);
    forms->putDown(SpeedButton10);
    views->putDown(SpeedButton13);
    for (QToolButton* b : {SpeedButton10, SpeedButton11, SpeedButton12, SpeedButton13, SpeedButton14, SpeedButton15,
                           SpeedButton16, SpeedButton17})
        connect(b, &QToolButton::clicked, this, [this] { FormatButtonsClick(); });

    ExPSI1_CheckBox8->setChecked(true);
    Panel74->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel74->setMinimumWidth(130);
    DGrid7->setFixedColumns(2);
    DGrid7->setGridColour(tColor(kGridColour));
    DgridSBar7->setRange(0, 0);
    connect(DgridSBar7, &QScrollBar::valueChanged, this, &TablePacketPage::FormatButtonsClick);
    connect(DGrid7, &ByteGrid::cellClicked, this, [this](int col, int row) {
        DGrid7SelectCell(col, row);
        FormatButtonsClick(); // a click redraws, with the selected PID marked
    });

    const std::pair<QPushButton*, std::pair<int, int>> slotButtons[] = {
        {ViewPATButton7, {0, 1}},       {ViewCATButton7, {1, 1}},       {ViewNITButton7, {2, 1}},
        {ViewSDTButton7, {3, 1}},       {ViewBATButton7, {4, 1}},       {ViewTDTButton7, {5, 1}},
        {ViewEITButton7, {6, 1}},       {ViewMIPButton7, {7, 1}},       {TSDTButton7, {118, 1}},
        {RSTButton7, {119, 1}},         {INSButton7, {120, 1}},         {MEASButton7, {121, 1}},
        {DITButton7, {122, 1}},         {SITButton7, {123, 1}},         {ViewNITotherButton7, {124, 1}},
        {ViewSDTotherButton7, {125, 1}}, {ViewEITotherButton7, {126, 1}}, {RNTButton7, {127, 1}},
        {ViewPacketsButton7, {0, psi::kSlots}},
    };
    for (const auto& [button, slotRange] : slotButtons)
        connect(button, &QPushButton::clicked, this,
                [this, first = slotRange.first, count = slotRange.second] { SelectPacketSlot(first, count); });
    connect(ViewPMTButton7, &QPushButton::clicked, this, [this] {
        SelectPacketSlot(psiconf::kFirstPmtSlot,
                         ExPSI1_CheckBox8->isChecked() ? psiconf::kPmtEntriesExtended : psiconf::kPmtEntries);
    });
    connect(ViewSelPMTButton7, &QPushButton::clicked, this, [this] {
        selectedPmt = selectedPmtNumber(Edit14->text().toStdString(), ExPSI1_CheckBox8->isChecked());
        Edit14->setText(QString(" %1").arg(selectedPmt));
        SelectPacketSlot(selectedPmt + psiconf::kFirstPmtSlot - 1, 1);
    });

    // Layout: refresh, forms and views on top with the help beside them; the
    // grid with the slot buttons in a column at its right, where the extended
    // mode shows or hides the further tables' buttons.
    auto* top = new QHBoxLayout;
    top->addWidget(RefreshPSIButton7);
    top->addWidget(Panel55);
    top->addSpacing(8);
    top->addWidget(Panel74);
    top->addStretch(1);
    auto* format = new QHBoxLayout;
    format->setSpacing(1);
    for (QToolButton* b : {SpeedButton10, SpeedButton11, SpeedButton12})
        format->addWidget(b);
    format->addSpacing(8);
    for (QToolButton* b : {SpeedButton13, SpeedButton14, SpeedButton15, SpeedButton16, SpeedButton17})
        format->addWidget(b);
    format->addStretch(1);
    auto* controls = new QVBoxLayout;
    controls->setSpacing(2);
    controls->addLayout(top);
    controls->addLayout(format);
    auto* head = new QHBoxLayout;
    head->addLayout(controls, 1);
    head->addWidget(Label68, 0, Qt::AlignTop);

    // The tallest column of any page: its buttons stand without gaps, so that
    // the window keeps room for a status text on two lines.
    auto* slotColumn = new QVBoxLayout;
    slotColumn->setSpacing(0);
    for (QWidget* b : {static_cast<QWidget*>(ViewPATButton7), static_cast<QWidget*>(ViewCATButton7),
                       static_cast<QWidget*>(ViewNITButton7), static_cast<QWidget*>(ViewSDTButton7),
                       static_cast<QWidget*>(ViewBATButton7), static_cast<QWidget*>(ViewTDTButton7),
                       static_cast<QWidget*>(ViewEITButton7), static_cast<QWidget*>(ViewMIPButton7),
                       static_cast<QWidget*>(ViewPMTButton7), static_cast<QWidget*>(ViewSelPMTButton7)})
        slotColumn->addWidget(b);
    auto* pmtNumber = new QHBoxLayout;
    pmtNumber->addWidget(new QLabel("PMT", this));
    pmtNumber->addWidget(Edit14);
    slotColumn->addLayout(pmtNumber);
    slotColumn->addWidget(ExPSI1_CheckBox8);
    auto* further = new QVBoxLayout(Panel12);
    further->setContentsMargins(0, 0, 0, 0);
    further->setSpacing(1);
    for (QPushButton* b : {TSDTButton7, RSTButton7, INSButton7, MEASButton7, DITButton7, SITButton7,
                           ViewNITotherButton7, ViewSDTotherButton7, ViewEITotherButton7, RNTButton7})
        further->addWidget(b);
    slotColumn->addWidget(Panel12);
    slotColumn->addWidget(ViewPacketsButton7);
    slotColumn->addWidget(Button9);
    slotColumn->addStretch(1);

    auto* grid = new QHBoxLayout;
    grid->setSpacing(0);
    grid->addWidget(DGrid7, 1);
    grid->addWidget(DgridSBar7);
    grid->addSpacing(4);
    grid->addLayout(slotColumn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(head);
    layout->addLayout(grid, 1);
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setFixedHeight(19);
    }
    Edit14->setFixedHeight(19);

    SelectPacketSlot(0, psi::kSlots);
}

void TablePacketPage::SelectPacketSlot(int slot, int count)
{
    selectionFirst = slot * kPacketsPerSlot;
    selectionCount = count * kPacketsPerSlot;
    bytesPerRowTag = kBytesPerRow;
    {
        QSignalBlocker block(DgridSBar7);
        DgridSBar7->setRange(0, std::max(0, selectionCount - kRows));
        DgridSBar7->setPageStep(kRows);
        DgridSBar7->setValue(0);
    }
    FormatButtonsClick();
}

void TablePacketPage::FormatButtonsClick()
{
    const ByteForm form = SpeedButton11->isChecked() ? Ascii : SpeedButton12->isChecked() ? Dec : Hexa;
    const View view = SpeedButton14->isChecked()   ? PidView
                      : SpeedButton15->isChecked() ? TableView
                      : SpeedButton16->isChecked() ? SectionView
                      : SpeedButton17->isChecked() ? HeaderView
                                                   : TimeView;
    formatTag = formatWord(form, view);
    ShowSlotPackets(rd_.KXnet.PsiSampleCopy, selectionFirst, formatTag);
}

bool TablePacketPage::isActivePage() const
{
    const auto* stack = qobject_cast<const QStackedWidget*>(parentWidget());
    return stack && stack->currentWidget() == this;
}

void TablePacketPage::ShowSlotPackets(const MemStream& stream, int first, uint32_t format)
{
    TKXnet& k = rd_.KXnet;
    const int bytes = bytesPerRow(format);
    bytesPerRowTag = bytes;
    const int position = DgridSBar7->value();
    ByteGridModel* cells = DGrid7->cells();
    const int last = bytes + 2;
    DGrid7->shapeAsPacketGrid(kGridRows, bytes, 54);

    if (isActivePage()) {
        // A zero stamp is no arrival (no capture yet, or an empty record): it
        // gives no date, never the device's day zero.
        const int64_t stampAt = static_cast<int64_t>(first) * psi::kTrailerSize + psi::kStampInTrailer;
        std::string when;
        const bool known = ReadCounter64BE(0, stampAt, k.PsiSampleInfo) != 0 &&
                           FormatCounterDateTime(0, stampAt, when, k.PsiSampleInfo);
        rd_.setStatus(known ? "Time Base (Time = 0 ms): " + when : std::string("Time Base: unknown"));
    }

    const bool times = showsTimes(format);
    cells->setText(0, 1, times ? " Time (ms)" : " Comment");
    cells->setText(0, last, times ? "  Arrival Time (ns)" : "");
    const int selectionEnd = selectionFirst + selectionCount;
    for (int r = 1; r <= kRows; ++r) {
        const int64_t packet = static_cast<int64_t>(first) + position + r - 1;
        // Rows past the selection or the stream stay empty: nothing is read there.
        const std::vector<uint8_t> bytesOfRow =
            packet < selectionEnd ? stream.bytes(packet * bytes, bytes) : std::vector<uint8_t>{};
        const bool shown = static_cast<int>(bytesOfRow.size()) == bytes;
        cells->setText(r, 0, shown ? QString(" %1").arg(position + r) : QString());
        for (int c = kFirstByteColumn; c < last; ++c)
            cells->setText(r, c, shown ? QString::fromStdString(byteText(bytesOfRow[static_cast<size_t>(c - 2)], format))
                                       : QString());
        cells->setText(r, 1, shown && !times ? " " : "");
        cells->setText(r, last, "");
        if (shown && times)
            writeTimes(r, packet, format);
    }
    ColourSlotRows(stream, first + position, format);
    cells->publish();
}

void TablePacketPage::writeTimes(int row, int64_t packet, uint32_t format)
{
    const MemStream& stamps = rd_.KXnet.PsiArrivalTimes;
    const std::vector<uint8_t> b = stamps.bytes(packet * 8, 8);
    if (b.size() != 8)
        return;
    uint64_t raw = 0;
    for (int i = 7; i >= 0; --i)
        raw = raw << 8 | b[static_cast<size_t>(i)];
    const int64_t ticks = std::max<int64_t>(0, static_cast<int64_t>(raw));
    const QFontMetrics metrics(DGrid7->font());
    ByteGridModel* cells = DGrid7->cells();
    cells->setText(row, 1, padToWidth(QString::fromStdString(FormatThousands(ticks / psi::kTicksPerMs)), kTimeMinWidth,
                                      metrics));
    // Nanoseconds of a stamp past 2^63 / 5 would overflow: such a stamp shows its largest value.
    const int64_t ns = ticks > INT64_MAX / 5 ? INT64_MAX : ticks * 5;
    cells->setText(row, bytesPerRow(format) + 2,
                   padToWidth(QString::fromStdString(FormatThousands(ns)), kArrivalMinWidth, metrics));
}

void TablePacketPage::ColourSlotRows(const MemStream& stream, int firstPacket, uint32_t format)
{
    TKXnet& k = rd_.KXnet;
    const int bytes = bytesPerRow(format);
    RowRules rules;
    // The PMTs are numbered by the capture words of the input the capture was
    // read from: choosing another input does not rename the packets shown.
    const int input = CaptureInput(k);
    if (input >= 1 && input <= static_cast<int>(k.PsiConfTable.size()))
        rules.captureWords = &k.PsiConfTable[static_cast<size_t>(input - 1)];
    rules.selectedPid = selectedPid;
    ByteGridModel* cells = DGrid7->cells();
    const int selectionEnd = selectionFirst + selectionCount;
    SlotRowColours.fill(kGridColour);
    std::vector<uint32_t> colours(static_cast<size_t>(bytes) + 1); // byte columns 2 .. bytes + 2
    for (int r = 1; r <= kRows; ++r) {
        const int64_t packet = static_cast<int64_t>(firstPacket) + r - 1;
        const std::vector<uint8_t> p =
            packet < selectionEnd ? stream.bytes(packet * bytes, bytes) : std::vector<uint8_t>{};
        const RowMark mark = markRow(p, format, rules);
        SlotRowColours[static_cast<size_t>(r - 1)] = mark.entry;
        if (writesLabels(format) && !mark.label.empty())
            cells->setText(r, 1, QString::fromLatin1(mark.label.c_str()));
        if (mark.error)
            cells->setText(r, 1, "Error!");
        cellColours(format, mark.entry, p, colours);
        for (int c = kFirstByteColumn; c < bytes + 3; ++c)
            cells->setBackground(r, c, tColor(colours[static_cast<size_t>(c - kFirstByteColumn)]));
    }
}

void TablePacketPage::DGrid7SelectCell(int col, int row)
{
    (void)col;
    if (row < 1 || row > kRows)
        return;
    const int64_t packet = static_cast<int64_t>(selectionFirst) + DgridSBar7->value() + row - 1;
    if (packet >= selectionFirst + selectionCount)
        return;
    const std::vector<uint8_t> head = rd_.KXnet.PsiSampleCopy.bytes(packet * psi::kPacketSize, 4);
    if (head.size() < 4)
        return;
    selectedPid = (head[1] & 0x1F) << 8 | head[2];
    Panel74->setText(QString("Selected PID:  %1").arg(selectedPid));
}

void TablePacketPage::SaveTSSampleasts1Click()
{
    rd_.setStatus("Comment:");
    const std::string file = theDialogs().saveFile("Save Selected Transport Stream Sample as ...",
                                                   makeDialogFolders(rd_.KXnet.ProgramDir).SaveDialog1,
                                                   "TS Files (*.ts)|*.ts|All files (*.*)|*.*", "ts");
    if (file.empty())
        return;
    const int64_t written = saveSelectedPackets(rd_.KXnet.PsiSample, selectionFirst, selectionCount, file);
    if (written < 0) {
        rd_.setStatus("Cannot write   " + file);
        return;
    }
    rd_.setStatus("Selected TS Sample saved as   " + file + "     Sample Size " + std::to_string(written) + " byte");
}

void TablePacketPage::showExtendedMode(bool on)
{
    QSignalBlocker block(ExPSI1_CheckBox8);
    ExPSI1_CheckBox8->setChecked(on);
    Panel12->setVisible(on);
}
