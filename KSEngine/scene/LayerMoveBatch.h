#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "scene/Scene.h"

namespace KS {

// Carries out a scene's queued folder moves (Scene::QueueLayerMove) with the
// layers and paths that MoveLayer and the folder strip give one at a time,
// without sorting the whole scene for each. While the layers are 0 to n - 1
// the order is kept as a linked list, and a move next to the same targets as
// the one before, when those targets form one run of the order, only relinks
// the moved entries; anything else goes through MoveLayer itself.
class LayerMoveBatch {
public:
    using Request = Scene::QueuedLayerMove;

    explicit LayerMoveBatch(Scene& scene) : mScene(scene) {}
    void Apply(const std::vector<Request>& requests);

    // Takes the folder out of each object's layer path: "folder/" where the
    // path is longer than that, else the folder's own name.
    static void StripFolder(const std::vector<Handle<GameObject>>& objects, const char* folder);

private:
    using PathIndex = std::multimap<std::string, int32_t>;
    struct Node {
        Scene::LayerFolderData entry;
        int32_t below = -1;  // neighbours in drawing order; -1 past the ends
        int32_t above = -1;
        int64_t rank = 0;    // grows upwards along the list
        PathIndex::iterator indexed;
        size_t mark = 0;     // 1 + index of the request that last moved it
    };
    // The entries that match the targets of the latest move (count 0 is a
    // valid, empty run): they span first to last, with the holes between them.
    // A move may take the run's shortcut only when it moves every hole away.
    struct Run {
        bool valid = false;
        Handle<StringObject> targetPath;
        uint64_t targetID = 0;
        int32_t first = -1;  // lowest
        int32_t last = -1;   // highest
        size_t count = 0;
        std::vector<int32_t> holes;  // entries between first and last that do not match
        std::string targetFolder;    // the folder the moved entries join
    };

    // The list of the saved objects and empty folders by layer; false when
    // their layers are not 0 to n - 1 or an editor-only name sorts apart.
    bool BuildList();
    void WriteLayers() const;
    void FindRun(const Request& request);
    bool SameTargets(const Request& request) const;
    bool Matches(int32_t node) const;
    // The queued move done on the list; false, changing nothing, when it
    // needs what only MoveLayer does.
    bool MoveInList(const Request& request, size_t mark);
    // The run after a block moved beside it: its matching entries extend it.
    void ExtendRun(const std::vector<int32_t>& block, bool below);
    void GatherInside(const Handle<StringObject>& folder, std::vector<int32_t>& out);
    void Unlink(int32_t node);
    // Links the nodes, in their order, as one block between below and above
    // (either may be -1), their ranks next to above's with packHigh, else next to below's.
    void LinkBlock(const std::vector<int32_t>& block, int32_t below, int32_t above, bool packHigh);
    // New ranks for the linked nodes lowest to highest and as many around them as it takes.
    void Respace(int32_t lowest, int32_t highest);
    void Reindex(int32_t node);
    // The stripped objects' nodes get their new paths indexed; false when one
    // of them is not among the moved nodes.
    bool StripAndReindex(const Request& request, size_t mark);

    Scene& mScene;
    bool mEditorOnlyNames = false;  // an editor-only name: the list cannot stand for the sorted order
    std::vector<Node> mNodes;
    int32_t mBottom = -1;
    int32_t mTop = -1;
    PathIndex mByPath;
    std::unordered_map<uint64_t, int32_t> mByObject;  // unique id to node
    std::unordered_set<std::string> mRecordedFolders;  // the empty folders' paths
    Run mRun;
};

} // namespace KS
