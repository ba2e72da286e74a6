#pragma once
// The PSI analyzer configuration's rule for the PMT capture slots: which
// programs of a captured PAT get a slot, in slot order. The configuration
// that programs the device's slots and every reader of the PMT slots (channel
// data base, PMT report) follow this one rule, so no slot that holds another
// table is read as a PMT.

#include <cstdint>
#include <vector>

#include "analysis/Pat.h"
#include "analysis/PsiCapture.h"
#include "platform/MemStream.h"

namespace psiconf {
constexpr int kFirstPmtSlot = 8;
// PAT entries, the network entry among them, that slots 8..127 take, and that
// slots 8..117 take when "Extended PSI Analyzer Mode" keeps 118..127 for the extra tables.
constexpr int kPmtEntries = 120;
constexpr int kPmtEntriesExtended = 110;
} // namespace psiconf

// The programs that get PMT slots from slot 8 on, in slot order: the first
// entries of PAT section 0 (at most 120, 110 in extended mode), the network
// entry counted among them but given no slot.
std::vector<PatEntry> PmtSlotPrograms(const AssembledSection& patSection0, bool extended);
// The number of PMT slots for the PAT captured in slot 0 of the sample; 0 without a PAT.
int PmtSlotCount(const MemStream& sample, bool extended);
