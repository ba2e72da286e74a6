#include "Mip.h"

#include "device/KXmainR.h"

void MipReport(TKXnet&, ReportLineList& lines, int64_t, int64_t) { lines.assign({" Comment:"}); }
