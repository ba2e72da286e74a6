/*
 * Moves alarm settings between ini files, the AlarmLimits struct and the limit words of the alarm
 * data base, and builds the status texts of a load or an edit. Input c maps to section "Channel c"
 * and each check to its kCheckInfo key. Both writers pass the file through beginSettingsUpdate and
 * write their keys as one batch closed by endUpdate. typedLimit clamps a typed limit, and
 * correctionText reports the value used when that changed anything.
 */
#include "AlarmLimits.h"


#include "device/Routines.h"
#include "platform/IniFile.h"
#include "platform/MemStream.h"

namespace tr290 {

namespace {

const char* const kProject = "Project";
const char* const kAlarmCode = "Alarm Code";
const char* const kRepetitionKey = "Repetition Time (sec)";
const char* const kDateKey = "Date";

std::string channelSection(int input) { return "Channel " + std::to_string(input); }

std::string trimmed(const std::string& s)
{
    // Only spaces are trimmed, and all spaces give an empty string: "      1.5." becomes "1.5.".
    const size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

AlarmLimits defaultAlarmLimits()
{
    AlarmLimits d;
    for (auto& input : d.limits)
        for (int k = 0; k < kChecks; ++k)
            input[static_cast<size_t>(k)] = kCheckInfo[static_cast<size_t>(k)].defaultLimit;
    return d;
}

int32_t clampRepetition(int64_t seconds, int lowest)
{
    // For example, 2 with lowest 3 gives 3, and 5000 gives 3600.
    return static_cast<int32_t>(seconds < lowest ? lowest : (seconds > kRepetitionMax ? kRepetitionMax : seconds));
}

LimitsRead readAlarmLimits(const IniFile& ini, AlarmLimits& into)
{
    LimitsRead r;
    for (int c = 1; c <= kInputs; ++c) {
        const std::string section = channelSection(c);
        auto& limits = into.limits[static_cast<size_t>(c - 1)];
        for (int k = 0; k < kChecks; ++k) {
            const CheckInfo& info = kCheckInfo[static_cast<size_t>(k)];
            const int v = ini.readInteger(section, info.key, info.defaultLimit);
            limits[static_cast<size_t>(k)] = clampLimit(k, v);
            // A value counts once when clamping changed it.
            r.clamped += limitInRange(k, v) ? 0 : 1;
        }
        // Codes are stored as signed decimal; the cast turns a negative number back into a code
        // with bit 31 set.
        into.codes[static_cast<size_t>(c - 1)] = static_cast<uint32_t>(ini.readInteger(section, kAlarmCode, 0));
    }
    const int rep = ini.readInteger(kProject, kRepetitionKey, kDefaultRepetition);
    into.repetition = clampRepetition(rep, kFileRepetitionMin);
    // The repetition time counts as one clamped value: 1 in the file is raised to
    // kFileRepetitionMin and counted.
    r.clamped += into.repetition == rep ? 0 : 1;

    const std::string date = ini.readString(kProject, kDateKey, "");
    DateParts t;
    // An empty Date sets savedAt to 0; an unparsable one leaves savedAt as it was and clears
    // dateOk.
    if (date.empty())
        into.savedAt = 0;
    else if (parseDateTimeText(date, t))
        into.savedAt = datePartsToDays(t);
    else
        r.dateOk = false;
    return r;
}

namespace {

// Keys written into a file that holds no settings would leave it refused.
void beginSettingsUpdate(IniFile& ini)
{
    if (!refusedSettingsText(ini).empty())
        ini.startAfresh();
    ini.beginUpdate();
}

} // namespace

bool writeAlarmLimits(IniFile& ini, const AlarmLimits& from, const std::function<void(int input)>& afterInput)
{
    beginSettingsUpdate(ini);
    for (int c = 1; c <= kInputs; ++c) {
        const std::string section = channelSection(c);
        ini.writeInteger(section, kAlarmCode, static_cast<int32_t>(from.codes[static_cast<size_t>(c - 1)]));
        const auto& limits = from.limits[static_cast<size_t>(c - 1)];
        for (int k = 0; k < kChecks; ++k)
            ini.writeInteger(section, kCheckInfo[static_cast<size_t>(k)].key, limits[static_cast<size_t>(k)]);
        if (afterInput)
            afterInput(c);
    }
    ini.writeInteger(kProject, kRepetitionKey, from.repetition);
    DateParts t;
    if (!daysToDateParts(from.savedAt, t))
        t = DateParts{};
    ini.writeString(kProject, kDateKey, dateTimeText(t));
    return ini.endUpdate();
}

TypedLimit typedLimit(int check, const std::string& text, int32_t previous)
{
    TypedLimit t;
    // A text without a digit keeps the previous limit, and correctionText reports it as no number.
    if (text.find_first_of("0123456789") == std::string::npos) {
        t.number = false;
        t.value = previous;
        return t;
    }
    const int32_t n = ExtractNumber(text);
    // Digits beyond the 32-bit range read as the top of the range.
    const int64_t v = n < 0 ? INT64_MAX : n;
    // For example, "9000" for SearchPid gives 8191 with clamped true; "12 ms" for PidDistance
    // gives 12.
    t.value = clampLimit(check, v);
    t.clamped = t.value != v;
    return t;
}

std::string correctionText(int input, int check, const std::string& text, const TypedLimit& used)
{
    if (used.number && !used.clamped)
        return {};
    const CheckInfo& info = kCheckInfo[static_cast<size_t>(check)];
    // For example, input 3, SearchPid, text " 9000 " out of range gives: Channel 3, 1.5. Search
    // PID: "9000" is out of range - 8191 used.
    const std::string field = "Channel " + std::to_string(input) + ", " + trimmed(info.number) + " " +
                              trimmed(info.name) + ": \"" + trimmed(text) + "\"";
    if (!used.number)
        return field + " is no number - kept " + std::to_string(used.value);
    return field + " is out of range - " + std::to_string(used.value) + " used";
}

bool writeAlarmCodes(IniFile& ini, const std::array<uint32_t, kInputs>& codes)
{
    beginSettingsUpdate(ini);
    for (int c = 1; c <= kInputs; ++c)
        ini.writeInteger(channelSection(c), kAlarmCode, static_cast<int32_t>(codes[static_cast<size_t>(c - 1)]));
    return ini.endUpdate();
}

std::string limitsLoadedText(const std::string& fileName, double savedAt)
{
    return "Limits from  " + fileName + "     Date of last saving: " + pcDateTimeText(savedAt);
}

std::string cannotOpenText(const std::string& fileName) { return "Cannot open  " + fileName; }

std::string refusedSettingsText(const IniFile& ini)
{
    const std::string& file = ini.fileName();
    // A missing file is accepted so that loading it yields every default.
    switch (ini.readOutcome()) {
    case FileRead::Missing:
        return {};
    case FileRead::Failed:
        return cannotOpenText(file);
    case FileRead::TooLarge:
        return tooLargeText(file, "alarm settings");
    case FileRead::Read:
        break;
    }
    // UTF-16 text and binary data hold NUL bytes: what keys seem to be
    // there are no settings anyone wrote.
    if (!ini.isIniText())
        return "No alarm settings in  " + file;
    // Any single settings key, whether the repetition time or one code or limit of any input, is
    // enough to accept the file.
    if (ini.valueExists(kProject, kRepetitionKey))
        return {};
    for (int c = 1; c <= kInputs; ++c) {
        if (ini.valueExists(channelSection(c), kAlarmCode))
            return {};
        for (const CheckInfo& info : kCheckInfo)
            if (ini.valueExists(channelSection(c), info.key))
                return {};
    }
    return "No alarm settings in  " + file;
}

std::string clampedText(int clamped)
{
    // The leading spaces let this text follow a load's status text; zero gives an empty text.
    return clamped > 0 ? "   " + std::to_string(clamped) + " values out of range were clamped" : std::string();
}

void limitsFromDataBase(const MemStream& db, AlarmLimits& into)
{
    for (int c = 1; c <= kInputs; ++c)
        for (int k = 0; k < kChecks; ++k)
            into.limits[static_cast<size_t>(c - 1)][static_cast<size_t>(k)] = limitOf(db, c, k);
}

void limitsToDataBase(const AlarmLimits& from, MemStream& db)
{
    for (int c = 1; c <= kInputs; ++c)
        for (int k = 0; k < kChecks; ++k)
            setLimit(db, c, k, from.limits[static_cast<size_t>(c - 1)][static_cast<size_t>(k)]);
}

void clearAlarmDataBase(MemStream& db)
{
    // These 16 bytes hold the report start time and, eight bytes further, the repetition time; if
    // they cannot be read, the whole base stays zeroed.
    const std::vector<uint8_t> kept = db.bytes(kStartTimeAt, 16);
    db.zeroFill();
    if (kept.empty())
        return;
    db.seek(kStartTimeAt);
    db.write(kept);
    db.rewind();
}

} // namespace tr290
