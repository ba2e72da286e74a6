#include "Eit.h"

#include "device/KXmainR.h"

void EitReport(TKXnet&, ReportLineList& lines, int64_t, int64_t) { lines.assign({" Comment:"}); }
void EitSectionList(TKXnet&, ReportLineList& lines, int64_t, int64_t) { lines.assign({" Comment:"}); }
