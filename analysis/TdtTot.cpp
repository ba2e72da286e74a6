#include "TdtTot.h"

#include "device/KXmainR.h"

void TdtTotReport(TKXnet&, ReportLineList& lines, int64_t, int64_t) { lines.assign({" Comment:"}); }
