/*
 * Walks the tree with an explicit stack that holds, for each folder under way, the next child to
 * visit.
 */
#include "panes/FolderRowWalk.h"

#include <vector>

namespace KS {

void FolderRowWalk::Walk(const FolderPathHierarchy& tree, const Visit& visit, const Leave& leave)
{
    struct Level {
        std::string path;
        int depth;
        int next;
        int count;
    };
    std::vector<Level> stack{{std::string(), 0, 0, tree.GetChildCount("")}};
    std::string descend;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.count) {
            // A nested folder is left before its parent, so ends that meet on one row arrive
            // innermost first.
            if (level.count > 0) {
                leave({level.path, level.count, level.depth});
            }
            stack.pop_back();
            continue;
        }
        const int child = level.next++;
        const int depth = level.depth;
        // The level is copied: pushing a child level may move the stack.
        const std::string path = level.path;
        // Cleared each time, or an item after a folder would send the walk into that folder again.
        descend.clear();
        visit(path, child, depth, descend);
        if (!descend.empty()) {
            stack.push_back({descend, depth + 1, 0, tree.GetChildCount(descend.c_str())});
        }
    }
}

} // namespace KS
