#include "Sdt.h"

#include "device/KXmainR.h"

void SdtReport(TKXnet&, ReportLineList& lines, int64_t, int64_t) { lines.assign({" Comment:"}); }
