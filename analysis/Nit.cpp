#include "Nit.h"

#include "device/KXmainR.h"

void NitReport(TKXnet&, ReportLineList& lines, int64_t, int64_t) { lines.assign({" Comment:"}); }
void BatReport(TKXnet&, ReportLineList& lines, int64_t, int64_t) { lines.assign({" Comment:"}); }
