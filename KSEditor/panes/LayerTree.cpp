/*
 * Keeps a tree of named folders in one flat vector, where folders refer to each other by index and
 * the root sits at 0. Paths are split at each slash: MakeFolder adds missing segments through
 * Child, while FindFolder only looks. AddItem and TagUp put entries into the same ordered child
 * lists, which Fill replays into a FolderPathHierarchy. No folder is removed singly, so an index
 * holds until Clear.
 */
#include "panes/LayerTree.h"

#include <algorithm>

#include "widgets/FolderPathHierarchy.h"

namespace KS {

void LayerTree::Clear()
{
    mFolders.clear();
    mFolders.emplace_back();
}

int LayerTree::Child(int folder, std::string_view name, bool make)
{
    Folder& holder = mFolders[size_t(folder)];
    if (const auto found = holder.byName.find(name); found != holder.byName.end()) {
        return found->second;
    }
    if (!make) {
        return -1;
    }
    const int made = int(mFolders.size());
    holder.byName.emplace(std::string(name), made);
    holder.children.push_back(FolderEntry(made));
    Folder child; // `holder` may move with the next line
    child.parent = folder;
    child.name = std::string(name);
    mFolders.push_back(std::move(child));
    return made;
}

int LayerTree::MakeFolder(std::string_view path)
{
    // Checked whole first: a refused path leaves no folder made for it.
    for (size_t at = 0, next = 0; at < path.size(); at = next + 1) {
        // In "a//b" the second segment starts and ends at 2 and is refused. In "a/" the next start
        // is 2, the path's size, so the loop ends and the last slash passes. An empty path names
        // the root.
        next = std::min(path.find('/', at), path.size());
        if (next == at) {
            return -1;
        }
    }
    int folder = Root();
    for (size_t at = 0, next = 0; at < path.size(); at = next + 1) {
        next = std::min(path.find('/', at), path.size());
        folder = Child(folder, path.substr(at, next - at), true);
    }
    return folder;
}

// An empty segment matches no child, because MakeFolder refuses to make one without a name, so
// "a//b" gives -1 here too.
int LayerTree::FindFolder(std::string_view path) const
{
    int folder = Root();
    for (size_t at = 0, next = 0; at < path.size() && folder >= 0; at = next + 1) {
        next = std::min(path.find('/', at), path.size());
        const Folder& holder = mFolders[size_t(folder)];
        const auto found = holder.byName.find(path.substr(at, next - at));
        folder = found != holder.byName.end() ? found->second : -1;
    }
    return folder;
}

void LayerTree::AddItem(int folder, int entry)
{
    std::vector<int>& children = mFolders[size_t(folder)].children;
    // Record indices are appended unchecked; only a tag item pays for the scan.
    if (entry == kTagItem) {
        for (const int child : children) {
            if (child == kTagItem) {
                return;
            }
        }
    }
    children.push_back(entry);
}

bool LayerTree::HasTag(int folder) const
{
    return mFolders[size_t(folder)].byName.count(std::string_view(kFolderTag)) != 0;
}

void LayerTree::TagUp(int folder)
{
    // Stops at a folder tagged this way before: all above it are tagged too.
    for (; folder > Root() && !mFolders[size_t(folder)].tagsUp; folder = mFolders[size_t(folder)].parent) {
        // The new tag folder goes behind whatever the folder already holds, and takes up a child
        // index there.
        if (!HasTag(folder)) {
            AddItem(Child(folder, kFolderTag, true), kTagItem);
        }
        mFolders[size_t(folder)].tagsUp = true;
    }
}

void LayerTree::Fill(FolderPathHierarchy& tree) const
{
    // The swap drops whatever the caller's hierarchy held before.
    FolderPathHierarchy fresh;
    tree.Swap(fresh);
    // Each folder is made as the walk enters it, so it takes its place among its siblings.
    struct Frame {
        int folder;
        size_t next;
        size_t length; // of the path to the folder
    };
    std::string path;
    std::vector<Frame> stack{{Root(), 0, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Folder& folder = Get(top.folder);
        if (top.next >= folder.children.size()) {
            stack.pop_back();
            continue;
        }
        const int entry = folder.children[top.next++];
        // Cuts off the name a finished child folder left behind, so the path is this folder's
        // again.
        path.resize(top.length);
        if (!IsFolder(entry)) {
            tree.Add(path.c_str(), entry);
            continue;
        }
        if (!path.empty()) {
            path += '/';
        }
        path += Get(FolderOf(entry)).name;
        tree.CreateNodeChain(path.c_str());
        stack.push_back({FolderOf(entry), 0, path.size()}); // invalidates top
    }
    tree.ClearChanged();
}

} // namespace KS
