/*
 * Builds, checks and loads TS report images: a fixed-size head whose first word is the total size,
 * followed by an offset table and one channel body per appended input. AppendTsReportBody sets a
 * body's size word from a channel data base and inserts it through InsertSection.
 * TsReportBodyStarts reads the body starts back; the first start is implied at the head's end and
 * the others come from the offset table. LoadTsReportFile first checks the file length against the
 * head's size word, then reads the whole file and accepts it only when CheckTsReport, through
 * checkBodies, finds every head word and body consistent.
 */
#include "TsReportFile.h"

#include <algorithm>
#include <utility>

#include "analysis/ChannelDb.h"
#include "device/Routines.h"
#include "platform/FileBytes.h"

namespace {

// A report holds a body per input of the device, and a channel body stays
// well below 16 MB even with the PID records of all 8192 PIDs.
constexpr int64_t kLargestBody = 16 * 1024 * 1024;
// Room for the head plus 64 bodies of the largest size.
constexpr int64_t kLargestReport = chdb::kFullHeaderSize + 64 * kLargestBody;

std::string damaged(const std::string& why) { return "TS Report damaged: " + why; }

std::string n(int64_t v) { return std::to_string(v); }

std::string sizeWordDisagrees(int64_t word, int64_t size)
{
    return damaged("the size word (" + n(word) + ") disagrees with the file of " + n(size) + " bytes");
}

// Each body starts behind the one before, inside the image, and its size word
// keeps it before the next one and holds at least its pointer table.
std::string checkBodies(const MemStream& rep, int64_t total)
{
    const std::vector<int64_t> starts = TsReportBodyStarts(rep);
    // Starts must rise strictly and each must lie inside the file.
    for (size_t k = 1; k < starts.size(); ++k)
        if (starts[k] <= starts[k - 1] || starts[k] >= total)
            return "the start of body " + n(int64_t(k) + 1) + " (" + n(starts[k]) + ") does not lie behind body " +
                   n(int64_t(k)) + " inside the file of " + n(total) + " bytes";
    for (size_t k = 0; k < starts.size(); ++k) {
        const int64_t start = starts[k];
        const int64_t next = k + 1 < starts.size() ? starts[k + 1] : total;
        // The size word sits at a fixed offset inside each body.
        const int64_t size = rep.u32le(start + chdb::kBodySizeAt);
        if (size < chdb::kPointerTableEnd)
            return "the size word of body " + n(int64_t(k) + 1) + " (" + n(size) + ") is shorter than its pointer table";
        if (start + size > total)
            return "the size word of body " + n(int64_t(k) + 1) + " (" + n(size) + ") runs past the end of the file";
        // A body may reach, but not pass, the next body's start; the last body is bounded by the
        // file end instead.
        if (start + size > next)
            return "the size word of body " + n(int64_t(k) + 1) + " (" + n(size) + ") runs into body " +
                   n(int64_t(k) + 2);
        if (const std::string why = CheckBodyPointers(rep, start); !why.empty())
            return "body " + n(int64_t(k) + 1) + ": " + why;
    }
    return {};
}

} // namespace

void BuildTsReportHead(MemStream& rep, const std::string& idText, const std::string& comment)
{
    BuildFullHeader(rep, ExtractNumber(idText), comment);
}

std::string CheckTsReportId(const std::string& idText)
{
    const auto first = idText.find_first_of("0123456789");
    // A text without digits, or whose number ExtractNumber returns as non-negative, passes. A
    // negative result is taken as a number that does not fit.
    if (first == std::string::npos || ExtractNumber(idText) >= 0)
        return {};
    // When the digits run to the end of the text, end is npos and substr takes the rest.
    const auto end = idText.find_first_not_of("0123456789", first);
    return "No TS Report made: TS Report Id " + idText.substr(first, end - first) +
           " does not fit 32 bits (at most 2147483647)";
}

bool AppendTsReportBody(MemStream& rep, MemStream& db, MemStream& part)
{
    // db's word 0 is its total size, head included.
    const int64_t total = db.u32le(0);
    const int64_t body = total - chdb::kFullHeaderSize;
    // db is left unchanged on this rejection; the size word is written only after the check
    // passes.
    if (total > db.size() || body < chdb::kPointerTableEnd)
        return false;
    // The size word is written into db before the copy, so the copied body carries its own length.
    db.putU32le(chdb::kFullHeaderSize + chdb::kBodySizeAt, static_cast<uint32_t>(body));
    part.setSize(body);
    part.seek(0);
    // std::as_const picks the const data() overload for reading.
    part.write(std::as_const(db).data() + chdb::kFullHeaderSize, body);
    part.rewind();
    return InsertSection(rep, part, chdb::kAppend);
}

std::vector<int64_t> TsReportBodyStarts(const MemStream& rep)
{
    std::vector<int64_t> starts;
    // A head-only report, or a shorter image, lists no bodies.
    if (rep.size() < chdb::kFullHeaderSize || rep.u32le(0) <= chdb::kFullHeaderSize)
        return starts;
    starts.push_back(chdb::kFullHeaderSize);
    // Scanning stops at the first zero word, so a zero entry ends the list.
    for (int64_t at = 4; at < chdb::kOffsetTableEnd && rep.u32le(at) != 0; at += 4)
        starts.push_back(rep.u32le(at));
    return starts;
}

std::string CheckTsReport(const MemStream& rep)
{
    const int64_t size = rep.size();
    if (size < chdb::kFullHeaderSize)
        return damaged("the file (" + n(size) + " bytes) is shorter than its head of 4096 bytes");
    const int64_t total = rep.u32le(0);
    if (total != size)
        return sizeWordDisagrees(total, size);
    // The comment length may be at most kMaxNameLength.
    if (rep.u32le(chdb::kNameLengthAt) > static_cast<uint32_t>(chdb::kMaxNameLength))
        return damaged("the comment length (" + n(rep.u32le(chdb::kNameLengthAt)) + ") is above 256");
    const int64_t listed = static_cast<int64_t>(TsReportBodyStarts(rep).size());
    if (total == chdb::kFullHeaderSize && rep.u32le(4) != 0)
        return damaged("the offset table lists bodies, but the file holds none");
    // Behind the first empty word the offset table holds nothing.
    for (int64_t at = 4 * std::max<int64_t>(listed, 1); at < chdb::kOffsetTableEnd; at += 4)
        if (rep.u32le(at) != 0)
            return damaged("the offset table lists a body (" + n(rep.u32le(at)) + ") behind its end");
    const std::string why = checkBodies(rep, total);
    return why.empty() ? std::string() : damaged(why);
}

std::string LoadTsReportFile(const std::string& path, MemStream& out)
{
    InputFile in;
    if (in.open(path) != FileRead::Read)
        return "Cannot open  " + path;
    const int64_t length = in.size();
    if (length > kLargestReport)
        return tooLargeText(path, "a TS Report");
    // The head says how long the report is: a file of another length is not read on.
    if (length >= chdb::kFullHeaderSize) {
        // Only the first word is read, so a file of the wrong length is rejected before it is read
        // whole.
        MemStream word0(4);
        if (!in.readAt(0, word0.data(), 4))
            return "Cannot open  " + path;
        if (word0.u32le(0) != length)
            return sizeWordDisagrees(word0.u32le(0), length) + "   " + path;
    }
    MemStream image(length);
    if (length > 0 && !in.readAt(0, image.data(), static_cast<size_t>(length)))
        return "Cannot open  " + path;
    const std::string why = CheckTsReport(image);
    if (!why.empty())
        return why + "   " + path;
    // out is replaced only after every check has passed.
    out = std::move(image);
    out.rewind();
    return {};
}
