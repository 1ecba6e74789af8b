#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace KS {

class FolderPathHierarchy;

// The Layers pane's groups over its records: folders whose children are
// record indices, groups and tag items, in the order a FolderPathHierarchy
// built from the same calls holds them. It has no node per record, so the
// pane builds it on every list change; the full hierarchy is made only
// when an edit is applied to it.
class LayerTree {
public:
    // A group's tag folder, named so no group is.
    static constexpr const char* kFolderTag = "__FOLDER_TAG__";
    // The one item a tag folder holds: it keeps its group when the group's objects leave.
    static constexpr int kTagItem = -1;

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct Folder {
        int parent = -1; // -1 only for the root
        std::string name; // empty for the root
        // Record indices (>= 0), kTagItem, and folders as FolderEntry(index).
        std::vector<int> children;
        std::unordered_map<std::string, int, NameHash, std::equal_to<>> byName; // child folders
        bool tagsUp = false; // this folder and every one above it hold a tag
    };

    static bool IsFolder(int entry) { return entry < kTagItem; }
    static int FolderOf(int entry) { return -2 - entry; }
    static int FolderEntry(int folder) { return -2 - folder; }

    LayerTree() { Clear(); }
    void Clear();

    // The folder a "a/b/c" path names, made with those above it when
    // missing; -1 when the path has an empty segment (a last "/" is allowed).
    int MakeFolder(std::string_view path);
    // The folder at the path, or -1.
    int FindFolder(std::string_view path) const;
    // An item at the end of the folder; a second tag item in one folder is refused.
    void AddItem(int folder, int entry);
    // Gives the folder and every one above it a tag folder, where missing.
    void TagUp(int folder);

    // The same groups and items, in the same order, as a hierarchy the drop
    // and group edits work on.
    void Fill(FolderPathHierarchy& tree) const;

    const Folder& Get(int folder) const { return mFolders[size_t(folder)]; }
    size_t FolderCount() const { return mFolders.size(); }
    int Root() const { return 0; }
    bool HasTag(int folder) const;

private:
    int Child(int folder, std::string_view name, bool make);

    std::vector<Folder> mFolders; // the root first
};

} // namespace KS
