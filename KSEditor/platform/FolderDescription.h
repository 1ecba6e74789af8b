#pragma once

#include <memory>
#include <vector>

#include "platform/DirectoryItem.h"

namespace KS {

class FolderDescription : public DirectoryItem {
public:
    FolderDescription() { kind = kFolder; }

    // Deletes the children.
    void Reset() { children.clear(); }
    // Natural order of the names, folders and files mixed.
    void SortItems();

    std::vector<std::unique_ptr<DirectoryItem>> children;
};

} // namespace KS
