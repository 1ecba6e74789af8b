/*
 * Keeps a tree of named folders and integer items that callers address by slash-separated paths. A
 * lookup walks from the root through each folder's index, and the last path found is cached until
 * an edit calls Touch. InsertChild and RemoveChild keep children, liveChildren, slots and index in
 * step, and folders left empty by a move or removal are pruned upwards. A node is detached from
 * its parent before DestroyNode returns it to the pool. The pool owns the node memory, while the
 * node list, parents, children and namesake chains hold plain pointers.
 */
#include "widgets/FolderPathHierarchy.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace KS {

namespace {

using Node = FolderPathHierarchy::Node;

// Visits every node below start in display order, depth first, with its depth
// below start (children of start are at 1). Iterative: a path comes from game
// data and may be thousands of folders deep.
template <typename Visit>
void WalkBelow(const Node* start, Visit visit)
{
    struct Frame {
        const Node* node;
        size_t next;
    };
    std::vector<Frame> stack{{start, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.node->children.size()) {
            stack.pop_back();
            continue;
        }
        const Node* child = top.node->children[top.next++];
        if (child == nullptr)
            continue;
        // The stack holds start and the open folders above child, so its size is the child's
        // depth: 1 while only start is on it.
        visit(child, static_cast<int>(stack.size()));
        // This push may reallocate the stack and leave top dangling, so next was advanced earlier
        // and top is not used afterwards.
        if (!child->children.empty())
            stack.push_back({child, 0});
    }
}

bool HasEmptySegment(const char* path)
{
    std::vector<std::string> segments;
    FolderPathHierarchy::ExplodePath(path, segments);
    return std::any_of(segments.begin(), segments.end(), [](const std::string& s) { return s.empty(); });
}

// The head of the chain of children of one name or id; null when none.
Node*& HeadFor(FolderPathHierarchy::ChildIndex& index, const Node* child)
{
    return child->isFolder ? index.byName[child->name] : index.byId[child->data];
}

// Puts the child at the head of its chain in constant time, so a chain runs by time of insertion
// and not by slot; FirstOf and LastOf therefore compare slots.
void Index(Node* folder, Node* child)
{
    Node*& head = HeadFor(*folder->index, child);
    child->nextNamesake = head;
    head = child;
}

// Looks the child up by its name or id, so it has to run before the node is reset. Walking a
// pointer to the link lets the head in the map and a link inside the chain be cut the same way.
void Unindex(Node* folder, const Node* child)
{
    FolderPathHierarchy::ChildIndex& index = *folder->index;
    Node** link = nullptr;
    if (child->isFolder) {
        auto at = index.byName.find(child->name);
        if (at == index.byName.end())
            return;
        link = &at->second;
    } else {
        auto at = index.byId.find(child->data);
        if (at == index.byId.end())
            return;
        link = &at->second;
    }
    Node** head = link;
    while (*link != nullptr && *link != child)
        link = &(*link)->nextNamesake;
    if (*link == nullptr)
        return;
    *link = child->nextNamesake;
    // A key whose chain ran empty is erased, so a key found by a lookup has at least one node.
    if (*head == nullptr) {
        if (child->isFolder)
            index.byName.erase(child->name);
        else
            index.byId.erase(child->data);
    }
}

Node* FirstOf(Node* chain)
{
    Node* first = chain;
    for (Node* at = chain; at != nullptr; at = at->nextNamesake)
        if (at->slot < first->slot)
            first = at;
    return first;
}

Node* LastOf(Node* chain)
{
    Node* last = chain;
    for (Node* at = chain; at != nullptr; at = at->nextNamesake)
        if (at->slot > last->slot)
            last = at;
    return last;
}

Node* FolderWithName(const Node* folder, std::string_view name, bool last)
{
    auto at = folder->index->byName.find(name);
    if (at == folder->index->byName.end())
        return nullptr;
    return last ? LastOf(at->second) : FirstOf(at->second);
}

} // namespace

FolderPathHierarchy::FolderPathHierarchy()
{
    mRoot = NewNode(nullptr, std::string(), -1, 1);
}

FolderPathHierarchy::~FolderPathHierarchy() = default;

// Sets the parent but does not enter the node in its children; InsertChild does that. Data items
// get no index, so code that reads index has to test isFolder or liveChildren first.
Node* FolderPathHierarchy::NewNode(Node* parent, std::string name, int data, int isFolder)
{
    Node* node = mPool.Take();
    node->parent = parent;
    node->name = std::move(name);
    node->data = data;
    node->isFolder = isFolder;
    if (isFolder)
        node->index = std::make_unique<ChildIndex>();
    node->ownerSlot = mNodes.size();
    mNodes.push_back(node);
    return node;
}

// Children are not destroyed with the node, so callers pass data items or folders already emptied.
// The last node fills the gap in mNodes: with five nodes, destroying the one in slot 2 moves the
// one from slot 4 there and updates its ownerSlot.
void FolderPathHierarchy::DestroyNode(Node* node)
{
    size_t slot = node->ownerSlot;
    if (slot >= mNodes.size() || mNodes[slot] != node)
        return;
    Touch();
    if (slot + 1 != mNodes.size()) {
        std::swap(mNodes[slot], mNodes.back());
        mNodes[slot]->ownerSlot = slot;
    }
    mNodes.pop_back();
    mPool.Give(node);
}

FolderPathHierarchy::Node* FolderPathHierarchy::NodePool::Take()
{
    if (!free.empty()) {
        Node* node = free.back();
        free.pop_back();
        return node;
    }
    if (chunks.empty() || used == last) {
        // Chunks hold 16, 32, 64 and so on up to 4096 nodes. A chunk is never resized, so node
        // addresses stay fixed while the tree grows.
        last = chunks.empty() ? 16 : std::min<size_t>(last * 2, 4096);
        chunks.push_back(std::make_unique<Node[]>(last));
        used = 0;
    }
    return &chunks.back()[used++];
}

void FolderPathHierarchy::NodePool::Give(Node* node)
{
    *node = Node();
    free.push_back(node);
}

// ---------------------------------------------------------------- children

void FolderPathHierarchy::Compact(Node* folder)
{
    if (folder->children.size() == folder->liveChildren)
        return;
    size_t kept = 0;
    for (Node* child : folder->children) {
        if (child == nullptr)
            continue;
        child->slot = kept;
        folder->children[kept++] = child;
    }
    folder->children.resize(kept);
}

// position counts live children. Appending keeps the holes and takes the raw size as slot;
// inserting closes them first. With [A, hole, B] and position 1, the list becomes [A, B], then [A,
// child, B], and slots from 1 on are renumbered.
void FolderPathHierarchy::InsertChild(Node* parent, Node* child, int position)
{
    Touch();
    child->parent = parent;
    if (position < 0 || static_cast<size_t>(position) >= parent->liveChildren) {
        child->slot = parent->children.size();
        parent->children.push_back(child);
    } else {
        Compact(parent);
        parent->children.insert(parent->children.begin() + position, child);
        for (size_t i = static_cast<size_t>(position); i < parent->children.size(); ++i)
            parent->children[i]->slot = i;
    }
    ++parent->liveChildren;
    Index(parent, child);
}

// Detaches without freeing: the caller then destroys the node or inserts it elsewhere. The slot
// check makes a call for a child that is not in this parent do nothing.
void FolderPathHierarchy::RemoveChild(Node* parent, Node* child)
{
    if (parent == nullptr || child == nullptr || child->slot >= parent->children.size() ||
        parent->children[child->slot] != child)
        return;
    Touch();
    parent->children[child->slot] = nullptr;
    --parent->liveChildren;
    Unindex(parent, child);
    // Holes are closed once they outnumber the entries, so repeated removals stay constant on average.
    size_t holes = parent->children.size() - parent->liveChildren;
    // Starting from 40 children without holes, the 29th removal in a row leaves 11 entries and 29
    // holes, more than 11 + 16, and compacts.
    if (holes > parent->liveChildren + 16)
        Compact(parent);
}

Node* FolderPathHierarchy::FirstDataWithId(const Node* folder, int id)
{
    if (folder == nullptr)
        return nullptr;
    if (!folder->isFolder)
        return nullptr;
    auto at = folder->index->byId.find(id);
    return at == folder->index->byId.end() ? nullptr : FirstOf(at->second);
}

Node* FolderPathHierarchy::LastDataItem(const Node* folder)
{
    for (auto it = folder->children.rbegin(); it != folder->children.rend(); ++it)
        if (*it != nullptr && !(*it)->isFolder)
            return *it;
    return nullptr;
}

bool FolderPathHierarchy::IsInside(const Node* node, const Node* folder)
{
    for (const Node* at = node; at != nullptr; at = at->parent)
        if (at == folder)
            return true;
    return false;
}

// ---------------------------------------------------------------- lookups

void FolderPathHierarchy::ExplodePath(const char* path, std::vector<std::string>& segments)
{
    // "a/b/" gives a and b, "/" gives one empty segment, and a null or empty path gives none.
    segments.clear();
    if (path == nullptr)
        return;
    const char* start = path;
    for (const char* at = path;; ++at) {
        if (*at == '/') {
            segments.emplace_back(start, at);
            start = at + 1;
        } else if (*at == '\0') {
            // A trailing "/" adds no segment.
            if (at != start)
                segments.emplace_back(start, at);
            return;
        }
    }
}

namespace {

// One step of a lookup: the child that decides for a segment. Among siblings
// of one name the last decides, even when its search fails, so only that one
// is searched: namesakes never multiply the walk.
Node* MatchSegment(const Node* node, std::string_view segment)
{
    // A data item has no live children, so this test also keeps its null index from being read.
    if (node == nullptr || node->liveChildren == 0)
        return nullptr;
    // Only data items have empty names, and they have no children.
    if (segment.empty())
        return FolderPathHierarchy::LastDataItem(node);
    return FolderWithName(node, segment, true);
}

} // namespace

// Walks from the given node without using the cache. Once a segment fails, MatchSegment passes the
// null through the remaining ones. With no segments left the result is null, where FindNode gives
// the root for an empty path.
Node* FolderPathHierarchy::SearchChildren(const Node* node, const std::vector<std::string>& segments, size_t depth)
{
    if (depth >= segments.size())
        return nullptr;
    Node* match = nullptr;
    for (size_t d = depth; d < segments.size(); ++d) {
        match = MatchSegment(node, segments[d]);
        node = match;
    }
    return match;
}

Node* FolderPathHierarchy::FindNode(const char* path) const
{
    if (path == nullptr || *path == '\0')
        return mRoot;
    if (mCachedNode != nullptr && mCachedPath == path)
        return mCachedNode;
    // Split as ExplodePath does, without building the segments.
    Node* node = mRoot;
    const char* start = path;
    for (const char* at = path;; ++at) {
        if (*at != '/' && *at != '\0')
            continue;
        // An end right after a slash adds no segment, so "A/" finds the same node as "A".
        if (*at == '\0' && at == start)
            break;
        node = MatchSegment(node, std::string_view(start, static_cast<size_t>(at - start)));
        if (node == nullptr || *at == '\0')
            break;
        start = at + 1;
    }
    // Only hits are cached, so a folder created later under a path that failed is still found.
    // Even const readers write this state.
    if (node != nullptr) {
        mCachedPath = path;
        mCachedNode = node;
    }
    return node;
}

Node* FolderPathHierarchy::FindFolder(const char* path) const
{
    Node* node = FindNode(path);
    return node != nullptr && node->isFolder ? node : nullptr;
}

Node* FolderPathHierarchy::ChildAt(const char* path, int index) const
{
    Node* node = FindNode(path);
    if (node == nullptr || index < 0 || static_cast<size_t>(index) >= node->liveChildren)
        return nullptr;
    // index counts live children, so the holes must be closed before it can address the list.
    Compact(node);
    return node->children[static_cast<size_t>(index)];
}

// Tests by text alone whether other is an ancestor of path: ("a/b", "a") is true, ("ab", "a") and
// ("a", "a") are false. Matching length characters proves that path reaches that far, so
// path[length] is at worst its terminator.
bool FolderPathHierarchy::IsAncestorOf(const char* path, const char* other)
{
    if (path == nullptr || *path == '\0' || other == nullptr)
        return false;
    size_t length = std::strlen(other);
    return std::strncmp(path, other, length) == 0 && path[length] == '/';
}

// ---------------------------------------------------------------- edits

Node* FolderPathHierarchy::CreateNodeChain(const char* path)
{
    // A folder with an empty name could only hang under a data item.
    if (HasEmptySegment(path))
        return nullptr;
    std::vector<std::string> segments;
    ExplodePath(path, segments);
    Node* current = mRoot;
    for (std::string& segment : segments) {
        if (Node* existing = FolderWithName(current, segment, false)) {
            current = existing;
            continue;
        }
        Node* folder = NewNode(current, std::move(segment), -1, 1);
        InsertChild(current, folder, -1);
        current = folder;
    }
    return current;
}

Node* FolderPathHierarchy::AddNode(const char* path, int id, int position)
{
    Node* folder = FindNode(path);
    if (folder != nullptr) {
        if (!folder->isFolder || FirstDataWithId(folder, id) != nullptr)
            return nullptr;
    } else {
        folder = CreateNodeChain(path);
        if (folder == nullptr)
            return nullptr;
        // When the path had to be created, the requested position is dropped and the item is
        // appended.
        position = -1;
    }
    Node* item = NewNode(folder, std::string(), id, 0);
    InsertChild(folder, item, position);
    mChanged = true;
    return item;
}

bool FolderPathHierarchy::Move(int id, const char* from, const char* to, int position)
{
    Node* source = FindNode(from);
    Node* item = FirstDataWithId(source, id);
    if (item == nullptr)
        return false;
    // Refused up front what AddNode would refuse after the item was freed.
    if (Node* target = FindNode(to)) {
        if (!target->isFolder)
            return false;
        for (Node* same = FirstDataWithId(target, id); same != nullptr; same = same->nextNamesake)
            if (same != item)
                return false;
    } else if (HasEmptySegment(to)) {
        return false;
    }
    // Closing the holes makes slot comparable with position, which counts live children.
    Compact(source);
    size_t index = item->slot;
    RemoveChild(source, item);
    DestroyNode(item);
    // Taking the item out shifts later siblings down by one. Moving B in [A, B, C, D] to position
    // 3 leaves [A, C, D], so the insert uses 2 and gives [A, C, B, D]. The paths are compared as
    // text.
    bool adjust = position >= 0 && index < static_cast<size_t>(position) && from != nullptr && to != nullptr &&
                  std::strcmp(from, to) == 0;
    AddNode(to, id, position - (adjust ? 1 : 0));
    // Pruning waits until the item is back: a folder whose only item moves within it would
    // otherwise be removed and re-created at the end of its siblings.
    PruneEmptyNodes(source);
    return adjust;
}

// Climbs from node, removing folders without live children, and stops at the root, a data item or
// a folder still in use. parent is read first because DestroyNode resets the node. Afterwards the
// pointer passed in may refer to a freed node.
void FolderPathHierarchy::PruneEmptyNodes(Node* node)
{
    while (node != nullptr && node->liveChildren == 0 && node->isFolder && node->parent != nullptr) {
        Node* parent = node->parent;
        RemoveChild(parent, node);
        DestroyNode(node);
        node = parent;
    }
}

Node* FolderPathHierarchy::DestinationOutside(Node* node, const char* path)
{
    Node* target = FindNode(path);
    if (target == node)
        return nullptr;
    bool created = target == nullptr;
    if (created)
        target = CreateNodeChain(path);
    if (target == nullptr || !target->isFolder)
        return nullptr;
    // The target may have been created inside node just to be tested; the new chain is then pruned
    // again.
    if (IsInside(target, node)) {
        if (created)
            PruneEmptyNodes(target);
        return nullptr;
    }
    return target;
}

// to names the folder that receives the moved one: from "a/b" and to "c" give "c/b". A namesake
// already there stays beside it, unmerged. position counts the target's children after the moved
// folder was taken out.
void FolderPathHierarchy::MoveFolder(const char* from, const char* to, int position)
{
    const char* fromPath = from != nullptr ? from : "";
    const char* toPath = to != nullptr ? to : "";
    if (std::strcmp(fromPath, toPath) == 0 || IsAncestorOf(toPath, fromPath))
        return;
    Node* node = FindFolder(fromPath);
    if (node == nullptr || node == mRoot)
        return;
    // "A/" names A as well, so the text test alone misses a move into itself.
    Node* target = DestinationOutside(node, toPath);
    if (target == nullptr)
        return;
    Node* oldParent = node->parent;
    RemoveChild(oldParent, node);
    InsertChild(target, node, position);
    PruneEmptyNodes(oldParent);
    mChanged = true;
}

// Moves the folder's entries into the folder at newPath, created when missing, and prunes the
// emptied one. If newPath already exists, the entries are appended behind its own, so equal names
// or ids can end up side by side.
void FolderPathHierarchy::Rename(const char* oldPath, const char* newPath)
{
    Node* node = FindFolder(oldPath);
    if (node == nullptr)
        return;
    // Moving a folder's entries into its own sub-folder would cut them off the tree.
    Node* target = DestinationOutside(node, newPath);
    if (target == nullptr)
        return;
    std::vector<Node*> entries;
    entries.reserve(node->liveChildren);
    for (Node* child : node->children)
        if (child != nullptr)
            entries.push_back(child);
    node->children.clear();
    node->liveChildren = 0;
    // The entries' nextNamesake links are rewritten as they enter the target's index, so this
    // folder's chains cannot be kept.
    node->index->byName.clear();
    node->index->byId.clear();
    for (Node* entry : entries)
        InsertChild(target, entry, -1);
    // A sibling target takes over the old folder's place: [x, old, y, new] becomes [x, new, y,
    // old], and pruning then removes old. The slots are swapped too, as RemoveChild finds the
    // folder by its slot.
    if (node->parent != nullptr && node->parent == target->parent) {
        std::vector<Node*>& siblings = node->parent->children;
        std::swap(siblings[node->slot], siblings[target->slot]);
        std::swap(node->slot, target->slot);
    }
    mChanged = true;
    PruneEmptyNodes(node);
}

void FolderPathHierarchy::Remove(int id, const char* path)
{
    Node* folder = FindNode(path);
    Node* item = FirstDataWithId(folder, id);
    if (item == nullptr)
        return;
    RemoveChild(folder, item);
    DestroyNode(item);
    mChanged = true;
    PruneEmptyNodes(folder);
}

void FolderPathHierarchy::SwapChildren(const char* path, int a, int b)
{
    Node* node = FindNode(path);
    if (node == nullptr || a < 0 || b < 0 || static_cast<size_t>(a) >= node->liveChildren ||
        static_cast<size_t>(b) >= node->liveChildren)
        return;
    // The swap can change which namesake or data item comes last, and with it what the cached path
    // names.
    Touch();
    Compact(node);
    std::swap(node->children[static_cast<size_t>(a)], node->children[static_cast<size_t>(b)]);
    node->children[static_cast<size_t>(a)]->slot = static_cast<size_t>(a);
    node->children[static_cast<size_t>(b)]->slot = static_cast<size_t>(b);
    mChanged = true;
}

// The chunks change owner without moving, so nodes keep their addresses and the swapped pointers
// stay valid. The caches are cleared, not swapped.
void FolderPathHierarchy::Swap(FolderPathHierarchy& other)
{
    std::swap(mPool, other.mPool);
    std::swap(mNodes, other.mNodes);
    std::swap(mRoot, other.mRoot);
    std::swap(mChanged, other.mChanged);
    Touch();
    other.Touch();
}

// ---------------------------------------------------------------- reading

int FolderPathHierarchy::GetChildCount(const char* path) const
{
    const Node* node = FindNode(path);
    return node == nullptr ? 0 : static_cast<int>(node->liveChildren);
}

bool FolderPathHierarchy::IsChildAFolder(const char* path, int index) const
{
    const Node* child = ChildAt(path, index);
    return child != nullptr && child->isFolder;
}

// Null means no such child, while a data item gives an empty string. The pointer leads into the
// node's own name and lasts only as long as the node.
const char* FolderPathHierarchy::GetChildFolderName(const char* path, int index) const
{
    const Node* child = ChildAt(path, index);
    return child == nullptr ? nullptr : child->name.c_str();
}

int FolderPathHierarchy::GetChildData(const char* path, int index) const
{
    const Node* child = ChildAt(path, index);
    return child == nullptr || child->isFolder ? -1 : child->data;
}

void FolderPathHierarchy::ComputeChildFullPath(const char* path, int index, std::string& out) const
{
    ComputePathToNode(ChildAt(path, index), out);
}

// The root is left out of the path. Folder b in a gives "a/b", a data item in b gives "a/b/"
// because its own name is empty, and the root gives an empty text.
void FolderPathHierarchy::ComputePathToNode(const Node* node, std::string& out)
{
    out.clear();
    if (node == nullptr)
        return;
    std::vector<const Node*> ancestors;
    for (const Node* at = node->parent; at != nullptr && at->parent != nullptr; at = at->parent)
        ancestors.push_back(at);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        out += (*it)->name;
        out += '/';
    }
    out += node->name;
}

void FolderPathHierarchy::ComputeParentPath(const char* path, std::string& out) const
{
    const Node* node = FindNode(path);
    ComputePathToNode(node == nullptr ? nullptr : node->parent, out);
}

void FolderPathHierarchy::CollectFrom(const Node* node, const std::string& path, std::vector<int>& ids,
                                      std::vector<std::string>& paths)
{
    // One path string cut back to the folder being left; lengthAt[d] is the
    // length of the folder's path at depth d, so deep trees stay linear.
    std::string current = path;
    std::vector<size_t> lengthAt{path.size()};
    // Starting at "a" with item 5 and folder b holding item 7: 5 is stored with "a", b makes the
    // path "a/b" and lengthAt {1, 3}, and 7 at depth 2 is cut back to length 3 and stored with
    // "a/b".
    WalkBelow(node, [&](const Node* child, int depth) {
        size_t d = static_cast<size_t>(depth);
        current.resize(lengthAt[d - 1]);
        if (child->isFolder) {
            if (!current.empty())
                current += '/';
            current += child->name;
            lengthAt.resize(d + 1);
            lengthAt[d] = current.size();
        } else {
            ids.push_back(child->data);
            paths.push_back(current);
        }
    });
}

void FolderPathHierarchy::CollectAllChildData(const Node* node, std::vector<int>& ids,
                                              std::vector<std::string>& paths)
{
    if (node == nullptr)
        return;
    std::string path;
    ComputePathToNode(node, path);
    CollectFrom(node, path, ids, paths);
}

void FolderPathHierarchy::CollectAllData(std::vector<int>& ids, std::vector<std::string>& paths,
                                         const char* path) const
{
    CollectAllChildData(FindNode(path), ids, paths);
}

void FolderPathHierarchy::CollectAllChildDataAndFolders(const Node* node, std::vector<int>& ids,
                                                        std::vector<std::string>& paths)
{
    if (node == nullptr)
        return;
    std::string path;
    ComputePathToNode(node, path);
    // The root has an empty path and gets no entry; for another starting folder, -1 takes the
    // place of an item id.
    if (!path.empty()) {
        ids.push_back(-1);
        paths.push_back(path);
    }
    // Folders below the starting one get no entry of their own.
    CollectFrom(node, path, ids, paths);
}

void FolderPathHierarchy::CollectAllDataAndFolders(std::vector<int>& ids, std::vector<std::string>& paths,
                                                   const char* path) const
{
    CollectAllChildDataAndFolders(FindNode(path), ids, paths);
}

void FolderPathHierarchy::PrintNode(const Node* node, std::string& out, int depth)
{
    if (node == nullptr)
        return;
    auto print = [&out](const Node* at, int indent) {
        out.append(static_cast<size_t>(indent), ' ');
        if (at->isFolder) {
            out += at->name;
            out += '\n';
        } else {
            out += "(data: " + std::to_string(at->data) + ")\n";
        }
    };
    // Each level is indented by one space; the root has no name, so its line holds only the
    // indent.
    print(node, depth);
    WalkBelow(node, [&](const Node* child, int below) { print(child, depth + below); });
}

} // namespace KS
