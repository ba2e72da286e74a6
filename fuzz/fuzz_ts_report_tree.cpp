// A channel data base image as loaded from a file, shown as the TS tree: every
// read stays inside the image, and the tree is the four top-level nodes of a
// readable image or the one node naming the damage.
// A channel data base file the program builds from the simulator's multiplex.
// max_len: 87040
#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/ChannelDb.h"
#include "analysis/TsReportTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemStream db;
    db.write(data, static_cast<int64_t>(size));
    const auto width = [](const std::string& text) { return 6 * static_cast<int>(text.size()); };
    const bool readable = CheckChannelDatabase(db).empty();
    const auto top = BuildTsReportTree(db, 1, width);
    if (top.size() != (readable ? 4u : 1u))
        __builtin_trap();
    return 0;
}
