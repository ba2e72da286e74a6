// Alarm settings files: any bytes load into sound settings.
// The alarm settings file as shipped, with every input's limits.
// max_len: 19126
#include <cstddef>
#include <cstdint>
#include <span>

#include "measure/AlarmLimits.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No path: the file is only read.
    const IniFile ini("", std::span<const uint8_t>(data, size));
    tr290::AlarmLimits s;
    const tr290::LimitsRead read = tr290::readAlarmLimits(ini, s);
    for (int input = 1; input <= tr290::kInputs; ++input)
        for (int k = 0; k < tr290::kChecks; ++k)
            if (!tr290::limitInRange(k, s.limits[static_cast<size_t>(input - 1)][static_cast<size_t>(k)]))
                __builtin_trap();
    if (s.repetition < tr290::kFileRepetitionMin || s.repetition > tr290::kRepetitionMax)
        __builtin_trap();
    if (read.clamped < 0 || read.clamped > tr290::kInputs * tr290::kChecks + 1)
        __builtin_trap();
    // A date that was read is written back as the same text and read again as the same moment.
    DateParts t, back;
    if (read.dateOk && s.savedAt != 0) {
        if (!daysToDateParts(s.savedAt, t) || !tr290::parseDateTimeText(tr290::dateTimeText(t), back) ||
            datePartsToDays(back) != s.savedAt)
            __builtin_trap();
    }
    tr290::limitsLoadedText("x.ini", s.savedAt);
    return 0;
}
