#pragma once
// The TS tree of a channel data base: the input's identity, its services with
// their elementary streams and descriptors, and a node per table, as the
// operator sees them on the TS tree page. Plain nodes: the page turns them
// into tree items.

#include <functional>
#include <string>
#include <vector>

#include "platform/MemStream.h"

struct TreeNode {
    std::string text; // UTF-8
    int image = 0;    // index in the tree's picture list
    int selectedImage = 0;
    bool expanded = false;
    std::vector<TreeNode> children;
};

namespace tstree {
// Width of a text in pixels in the window's font; the columns of the first
// lines are padded with blanks by it.
using TextWidth = std::function<int(const std::string&)>;
constexpr int kMaxServices = 250;
} // namespace tstree

// The top-level nodes of the tree of the data base image db (full header at 0,
// the channel body at 4096); channel is the input named on the first line.
// Every read is bounded by the image: a damaged image gives one node naming the
// damage, or the nodes of what can be read.
std::vector<TreeNode> BuildTsReportTree(const MemStream& db, int channel, const tstree::TextWidth& width);
