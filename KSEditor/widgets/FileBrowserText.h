#pragma once

#include <string>

namespace KS {

struct DirectoryItem;
struct FileDescription;

// The file browser's small shared helpers: the order and icon of its
// records, and the text tests the panes use on names and paths.
class FileBrowserText {
public:
    // Natural order of the names (Scene2 before Scene10, letters without case).
    static bool DirectoryItemCompare(const DirectoryItem* a, const DirectoryItem* b);
    // UTF-8 of one icon glyph of the icon font for the file's kind.
    static const char* IconForFile(const FileDescription* file);
    // Not null, not empty, no '/' at either end, no "//".
    static bool isPathValid(const char* path);
    // ASCII case-insensitive; an empty part is in every text.
    static bool StringContains(const std::string& text, const std::string& part);
    // Replaces a middle stretch with "..." so that the name fits the current
    // line; false when it already fitted.
    static bool TruncateName(std::string& name);
};

} // namespace KS
