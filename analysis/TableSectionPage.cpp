#include "TableSectionPage.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "analysis/Cat.h"
#include "analysis/Pat.h"
#include "analysis/Pmt.h"
#include "analysis/PsiCapture.h"
#include "device/FormRd.h"
#include "platform/Seams.h"
#include "platform/TextFile.h"
#include "widgets/DialogFolders.h"
#include "widgets/Palette.h"
#include "widgets/Widgets.h"

namespace {

// Capture slots of the tables: PAT 0, CAT 1, PMTs from 8.
constexpr int64_t kPatStart = 0;
constexpr int64_t kCatStart = psi::kSlotBytes;
constexpr int64_t kPmtStart = 8 * psi::kSlotBytes;

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

TableSectionPage::TableSectionPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel25(makeLamp(this, "Panel25")), Memo9(new QPlainTextEdit(this)),
      Label3(new QLabel("PSI Analyzer", this)),
      ViewPATButton8(makeButton(this, "ViewPATButton8", "View Program Association Table - PAT")),
      ViewPMTButton8(makeButton(this, "ViewPMTButton8", "View Program Map Table - PMT")),
      ViewCATButton8(makeButton(this, "ViewCATButton8", "View Conditional Association T... - CAT")), rd_(rd)
{
    setObjectName("TabSheet14");
    Memo9->setObjectName("Memo9");
    Memo9->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo9->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo9->setPlainText("\n Select a Table !");
    Label3->setObjectName("Label3");

    auto* buttons = new QGridLayout;
    buttons->addWidget(Label3, 0, 0, 1, 2);
    buttons->addWidget(Panel25, 0, 2, Qt::AlignRight);
    buttons->addWidget(ViewPATButton8, 1, 0);
    buttons->addWidget(ViewPMTButton8, 1, 1);
    buttons->addWidget(ViewCATButton8, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(Memo9, 1);

    connect(ViewPATButton8, &QPushButton::clicked, this, &TableSectionPage::ViewPATButton8Click);
    connect(ViewPMTButton8, &QPushButton::clicked, this, &TableSectionPage::ViewPMTButton8Click);
    connect(ViewCATButton8, &QPushButton::clicked, this, &TableSectionPage::ViewCATButton8Click);
}

template <class Report> void TableSectionPage::showReport(int code, const char* errorText, Report report)
{
    TKXnet& k = rd_.KXnet;
    rd_.setStatus("Comment:");
    tableShown = code;
    try {
        report(k);
    } catch (const std::exception&) {
        rd_.setStatus(errorText);
    }
    QStringList lines;
    for (const std::string& line : k.ReportLines)
        lines << QString::fromStdString(line);
    Memo9->setPlainText(lines.join('\n'));
}

void TableSectionPage::ViewPATButton8Click()
{
    showReport(1, "Data Error found in the PAT Sample !", [](TKXnet& k) {
        PatReport(k, k.ReportLines, kPatStart, kPatStart + psi::kSlotBytes);
    });
}

void TableSectionPage::ViewPMTButton8Click()
{
    showReport(2, "Data Error found in the PMT Sample !", [this](TKXnet& k) {
        const int n = PatProgramCount(k.PsiSample);
        PmtReport(k, k.ReportLines, kPmtStart, kPmtStart + n * psi::kSlotBytes, [this](const std::string& text) {
            // The status line shows the report's progress while it runs.
            rd_.setStatus(text);
            if (rd_.ComLab)
                rd_.ComLab->repaint();
        });
    });
}

void TableSectionPage::ViewCATButton8Click()
{
    showReport(5, "Data Error found in the CAT Sample !", [](TKXnet& k) {
        CatReport(k, k.ReportLines, kCatStart, kCatStart + psi::kSlotBytes);
    });
}

void TableSectionPage::showTableAgain()
{
    switch (tableShown) {
    case 1:
        ViewPATButton8Click();
        break;
    case 2:
        ViewPMTButton8Click();
        break;
    case 5:
        ViewCATButton8Click();
        break;
    default:
        break;
    }
}

void TableSectionPage::SaveTableReportastxt1Click()
{
    rd_.setStatus("Comment:");
    const std::string file =
        theDialogs().saveFile("Save Table Report as ...", makeDialogFolders(rd_.KXnet.ProgramDir).SaveDialog3,
                              "Text files (*.txt)|*.txt|All files (*.*)|*.*", "txt");
    if (file.empty())
        return;
    std::vector<std::string> lines;
    for (const QString& line : Memo9->toPlainText().split('\n'))
        lines.push_back(line.toStdString());
    if (!writeTextLines(file, lines))
        rd_.setStatus("Cannot write   " + file);
}
