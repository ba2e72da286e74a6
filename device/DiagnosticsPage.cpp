#include "DiagnosticsPage.h"

#include "device/FormRd.h"
#include "widgets/Widgets.h"

namespace {
constexpr uint32_t kDiagnosticsRefresh = 0x50001; // page 1, sub-page 5
}

DiagnosticsPage::DiagnosticsPage(TFormRd& rd, QWidget* parent) : QWidget(parent), rd_(rd)
{
    setObjectName("TabSheet4");
    addBackdrop(this, "Image3");
}

void DiagnosticsPage::DiagnosticButtonClick() { rd_.poll.state = kDiagnosticsRefresh; }

void DiagnosticsPage::DiagStopButtonClick() { rd_.poll.state = kDiagnosticsRefresh | PollLoop::kStopRequested; }

void DiagnosticsPage::DrawStartMeters() {}
