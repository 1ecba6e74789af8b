#pragma once

#include <cstdint>
#include <string>

namespace KS {

class FolderDescription;

// The file browser's records of the project tree, as the listings fill them.
struct DirectoryItem {
    enum Kind : int32_t { kFile = 0, kFolder = 1 };

    virtual ~DirectoryItem() = default;

    // Whether this folder holds the item at some depth: a listing's root
    // (no parent) holds every item; no record holds itself, a file nothing.
    bool IsParentOf(const DirectoryItem* item) const;
    // Asks for the thumbnails the item lacks: an image file its own, a folder those of all it holds.
    virtual void RefreshThumbnail() {}

    std::string name;          // last path component
    std::string fullPath;      // absolute; a folder's ends in "/"
    std::string relativePath;  // from the project folder; a folder's ends in "/"
    Kind kind = kFile;
    FolderDescription* parent = nullptr;  // the folder holding it; null at the root
};

} // namespace KS
