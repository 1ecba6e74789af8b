#pragma once

#include <functional>
#include <string>

#include "widgets/FolderPathHierarchy.h"

namespace KS {

// A folder whose last child a flattened row ends: its append target sits at that row's bottom.
struct FolderEnd {
    std::string folder;
    int childCount = 0;
    int depth = 0; // of the folder's children
};

// Walks a folder tree depth-first with a stack of its own, not recursion,
// since names can nest thousands of folders deep: the tree panes flatten
// the rows under their open folders with it.
class FolderRowWalk {
public:
    // Called for each child in order; setting `descend` to a folder's path walks its children next.
    using Visit = std::function<void(const std::string& folder, int child, int depth, std::string& descend)>;
    // Called when a folder's children are done; not for an empty folder.
    using Leave = std::function<void(const FolderEnd& end)>;

    static void Walk(const FolderPathHierarchy& tree, const Visit& visit, const Leave& leave);
};

} // namespace KS
