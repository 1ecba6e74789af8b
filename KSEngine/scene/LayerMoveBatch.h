#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Handle.h"
#include "core/OrderList.h"
#include "core/StringObject.h"
#include "scene/LayerMoveQueue.h"
#include "scene/Scene.h"

namespace KS {

// Carries out a scene's queued folder moves (Scene::QueueLayerMove) with the
// layers and paths that MoveLayer and the folder strip give one at a time,
// without sorting the whole scene for each. While the layers are 0 to n - 1
// the order is kept as a linked list, and a move whose targets form one run
// of the order (found again only when the targets change) only relinks the
// moved entries; anything else goes through MoveLayer itself. The entries
// are found by the moved folders alone, not by every path in the scene.
class LayerMoveBatch {
public:
    using Request = LayerMoveQueue::View;

    explicit LayerMoveBatch(Scene& scene) : mScene(scene) {}
    // The requests from begin to end; lets go of each one's strip objects once it is carried out.
    void Apply(LayerMoveQueue& requests, size_t begin, size_t end);

    // Takes the folder out of each object's layer path: "folder/" where the
    // path is longer than that, else the folder's own name; and a trailing
    // "/folder" with its separator.
    static void StripFolder(std::span<const Handle<GameObject>> objects, const char* folder);
    // Asks for the strip objects of the requests a few places after current
    // (before end), and for the paths (and, when asked, the names) of those
    // half as far on: whatever walks the requests in order reads them there.
    static void FetchAhead(const LayerMoveQueue& requests, size_t current, size_t end, bool names);

private:
    // Plain pointers: the scene keeps its objects for the whole batch, and a
    // counted reference each would be one more visit to every object.
    struct Node {
        GameObject* object = nullptr;              // null for a folder
        Scene::EmptyFolderData* folder = nullptr;  // into the scene's empty folders; null for an object
        // The entry's path as last read: the batch alone changes paths, and reads them again when it does.
        std::string_view path;
        uint64_t objectID = 0;  // the object's unique id; 0 for a folder
        size_t mark = 0;        // 1 + index of the request that last moved it
    };
    // The entries that match the targets of the latest move (count 0 is a
    // valid, empty run): they span first to last, with the holes between them.
    // A move may take the run's shortcut only when it moves every hole away.
    struct Run {
        bool valid = false;
        std::optional<std::string> targetPath;  // a copy: the run outlives its requests
        uint64_t targetID = 0;
        int32_t first = -1;  // lowest
        int32_t last = -1;   // highest
        size_t count = 0;
        std::vector<int32_t> holes;  // entries between first and last that do not match
        std::string targetFolder;    // the folder the moved entries join
    };

    // The list of the saved objects and empty folders by layer, without a
    // run yet; false when their layers are not 0 to n - 1 or an editor-only name sorts apart.
    bool BuildList();
    void WriteLayers() const;
    void FindRun(const Request& request);
    bool SameTargets(const Request& request) const;
    bool Matches(int32_t node) const;
    static Scene::LayerFolderData EntryOf(const Node& node);
    // The entry's path as EntryOf(node).GetPath() reads it.
    static std::string_view PathOf(const Node& node);
    // The queued move done on the list, whose run is for the move's targets;
    // false, changing nothing, when it needs what only MoveLayer does.
    bool MoveInList(const Request& request, size_t mark);
    // The run after a block moved beside it: its matching entries extend it.
    void ExtendRun(const std::vector<int32_t>& block, bool below);
    // The nodes inside the folder (a request's source path), in order.
    void GatherInside(std::string_view path, std::vector<int32_t>& out);
    // Files the node under the requests' folders its path lies in.
    void Index(int32_t node);
    // After the node's path changed.
    void Reread(int32_t node);
    // Strips the request's objects and indexes the changed ones; false when
    // one of them is not among the moved nodes (the marked ones).
    bool StripAndReindex(const Request& request, const std::vector<int32_t>& moved, size_t mark);
    // The object's node, -1 when it is not in the list.
    int32_t FindNode(const Handle<GameObject>& object, const std::vector<int32_t>& moved);
    // Takes the folder (inside: the folder and '/') out of the object's path; true when that changed it.
    static bool StripFolderFrom(const GameObject& object, const char* folder, const std::string& inside);

    Scene& mScene;
    bool mEditorOnlyNames = false;  // an editor-only name: the list cannot stand for the sorted order
    std::vector<Node> mNodes;
    OrderList mOrder;  // of mNodes, bottom first
    // By each request's source path, the nodes that lay inside it when they
    // were indexed: a node is indexed again whenever its path changes, and
    // those that have left are dropped when the folder is gathered.
    std::unordered_map<std::string_view, std::vector<int32_t>> mInside;
    std::vector<bool> mFolderLengths;  // the lengths of those paths
    std::unordered_map<uint64_t, int32_t> mByObject;  // unique id to node; filled when first needed
    std::unordered_set<std::string> mRecordedFolders;  // the empty folders' paths
    Run mRun;
    std::vector<int32_t> mMoved;  // the latest move's nodes; kept for its room
    std::string mInsideFolder;    // the latest stripped folder and '/'; kept for its room
    std::vector<int32_t> mBetween;  // ExtendRun's entries above its latest match; kept for its room
};

} // namespace KS
