#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <vector>

namespace KS {

// The virtual folders of a list of items carrying "a/b/c" paths: folders by
// name, integer leaves by id, walked by path and child index as a pane draws.
// Panes rebuild their trees every frame, so every lookup is indexed: a
// folder's children by id and by name, removals constant (a hole, closed on
// the next read by index), a node's place in `nodes` kept in the node.
class FolderPathHierarchy {
public:
    struct Node;
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // A folder's children by name (folders) and data items by id: each key
    // holds one of them, the others chained through `nextNamesake`; order
    // among them follows `slot`. Namesakes come only from moves and merges.
    struct ChildIndex {
        std::unordered_map<std::string, Node*, StringHash, std::equal_to<>> byName;
        std::unordered_map<int, Node*> byId;
    };
    struct Node {
        Node* parent = nullptr; // null only for the root
        std::string name;       // empty for data items and the root
        int data = -1;          // the item id of a data item; -1 for folders
        int isFolder = 1;       // 1 for folders and the root, 0 for data items

        // Children in display order; a removed child leaves a null hole until
        // the next read by index compacts the list.
        std::vector<Node*> children;
        size_t liveChildren = 0;
        size_t slot = 0;      // index in the parent's children
        size_t ownerSlot = 0; // index in the tree's `nodes`
        Node* nextNamesake = nullptr; // the next sibling of this name (folders) or id (data items)
        std::unique_ptr<ChildIndex> index; // folders only
    };

    FolderPathHierarchy();
    ~FolderPathHierarchy();
    FolderPathHierarchy(const FolderPathHierarchy&) = delete;
    FolderPathHierarchy& operator=(const FolderPathHierarchy&) = delete;

    Node* Add(const char* path, int id) { return AddNode(path, id, -1); }
    Node* AddToPosition(const char* path, int id, int position) { return AddNode(path, id, position); }
    // Null when the folder already holds a data item with the id, or when the
    // path cannot name a folder (an empty segment on the way).
    Node* AddNode(const char* path, int id, int position);
    // True when the item moved inside one folder from below the position
    // (which was reduced by one). A move that the target would refuse (the id
    // already there) leaves the item where it is.
    bool Move(int id, const char* from, const char* to, int position);
    Node* FindNode(const char* path) const;
    void PruneEmptyNodes(Node* node);
    void MoveFolder(const char* from, const char* to, int position);
    static bool IsAncestorOf(const char* path, const char* other);
    // Null when a segment on the way is empty: folders always have names.
    Node* CreateNodeChain(const char* path);
    void RemoveChild(Node* parent, Node* child);
    // Refused when the new path lies inside the old folder.
    void Rename(const char* oldPath, const char* newPath);
    void Remove(int id, const char* path);

    int GetChildCount(const char* path) const;
    bool IsChildAFolder(const char* path, int index) const;
    const char* GetChildFolderName(const char* path, int index) const;
    void SwapChildren(const char* path, int a, int b);
    void ComputeChildFullPath(const char* path, int index, std::string& out) const;
    static void ComputePathToNode(const Node* node, std::string& out);
    int GetChildData(const char* path, int index) const;
    void ComputeParentPath(const char* path, std::string& out) const;

    void CollectAllData(std::vector<int>& ids, std::vector<std::string>& paths, const char* path) const;
    static void CollectAllChildData(const Node* node, std::vector<int>& ids, std::vector<std::string>& paths);
    void CollectAllDataAndFolders(std::vector<int>& ids, std::vector<std::string>& paths, const char* path) const;
    static void CollectAllChildDataAndFolders(const Node* node, std::vector<int>& ids,
                                              std::vector<std::string>& paths);

    static void ExplodePath(const char* path, std::vector<std::string>& segments);
    static Node* SearchChildren(const Node* node, const std::vector<std::string>& segments, size_t depth);
    static void PrintNode(const Node* node, std::string& out, int depth);

    void Swap(FolderPathHierarchy& other);
    static Node* LastDataItem(const Node* folder);

    Node* GetRoot() const { return mRoot; }
    size_t GetNodeCount() const { return mNodes.size(); }
    bool IsChanged() const { return mChanged; }
    void ClearChanged() { mChanged = false; }

private:
    Node* NewNode(Node* parent, std::string name, int data, int isFolder);
    // Removes the node from `nodes` and frees it; it must be out of its parent.
    void DestroyNode(Node* node);
    // The folder at the path; null when missing or when the path names a data item.
    Node* FindFolder(const char* path) const;
    Node* ChildAt(const char* path, int index) const;
    // The folder at the path, created when missing, when it lies outside
    // node; null otherwise, leaving no folder made for it.
    Node* DestinationOutside(Node* node, const char* path);

    void InsertChild(Node* parent, Node* child, int position);
    static void Compact(Node* folder);
    static Node* FirstDataWithId(const Node* folder, int id);
    static bool IsInside(const Node* node, const Node* folder);
    static void CollectFrom(const Node* node, const std::string& path, std::vector<int>& ids,
                            std::vector<std::string>& paths);

    void Touch() { mCachedPath.clear(); mCachedNode = nullptr; }

    // Nodes live in chunks that double in size, so a tree of many items is
    // a few allocations read in order; a destroyed node is reset and reused.
    struct NodePool {
        std::vector<std::unique_ptr<Node[]>> chunks;
        size_t used = 0; // nodes handed out from the last chunk
        size_t last = 0; // size of the last chunk
        std::vector<Node*> free;
        Node* Take();
        void Give(Node* node);
    };
    NodePool mPool;
    std::vector<Node*> mNodes; // live nodes, root first; a removal moves the last node into its place
    Node* mRoot = nullptr;
    bool mChanged = false;
    // The last path found: a pane reads one folder index by index. Cleared
    // by every edit.
    mutable std::string mCachedPath;
    mutable Node* mCachedNode = nullptr;
};

} // namespace KS
