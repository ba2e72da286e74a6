#include "DiagnosticsPage.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "device/FormRd.h"
#include "widgets/Widgets.h"

namespace {
constexpr uint32_t kDiagnosticsRefresh = 0x50001; // page 1, sub-page 5
}

DiagnosticsPage::DiagnosticsPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Memo6(named(new QPlainTextEdit(this), "Memo6")), Label11(named(new QLabel(this), "Label11")),
      rd_(rd)
{
    setObjectName("TabSheet4");
    addBackdrop(this, "Image3");
    Memo6->setReadOnly(true);
    Memo6->hide();
    Label11->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Label11);
    layout->addWidget(Memo6, 1);
}

void DiagnosticsPage::DiagnosticButtonClick() { rd_.poll.state = kDiagnosticsRefresh; }

void DiagnosticsPage::DiagStopButtonClick() { rd_.poll.state = kDiagnosticsRefresh | PollLoop::kStopRequested; }

void DiagnosticsPage::DrawStartMeters() {}
