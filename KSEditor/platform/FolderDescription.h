#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/DirectoryItem.h"

namespace KS {

class FolderDescription : public DirectoryItem {
public:
    FolderDescription() { kind = kFolder; }

    // Every item's in list order, sub-folders' too.
    void RefreshThumbnail() override;
    // Deletes the children; the revision moves, so holders of rows built from them build again.
    void Reset()
    {
        children.clear();
        ++revision;
    }
    // Natural order of the names, folders and files mixed.
    void SortItems();
    // The item at a '/'-separated path below this folder, names compared
    // exactly; this folder for null or "". Null when a component is missing,
    // empty ("a//b", "/a", "a/") or a file with more path after it.
    DirectoryItem* FindItem(const char* path);

    std::vector<std::unique_ptr<DirectoryItem>> children;
    uint64_t revision = 0;
};

} // namespace KS
