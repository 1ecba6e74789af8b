#pragma once

#include <cstddef>
#include <vector>

#include "scene/LayerMoveQueue.h"
#include "scene/Scene.h"

namespace KS {

// Decides which queued folder moves (Scene::QueueLayerMove) the scene may
// hold back until the frame's end and then drop: spawn placements whose whole
// instance the frame destroys. Held only where carrying them out would merely
// rearrange those instances among themselves at the top of the order: every
// other entry keeps its layer, its path and its place, so dropping them
// leaves the rest of the scene exactly as the moves would have.
class DoomedLayerMoves {
public:
    // The index from which every request places an instance the frame
    // destroys, each without a parent folder, in front of the same targets;
    // requests.Size() when the last one does not.
    static size_t FindDoomedTail(const Scene& scene, const LayerMoveQueue& requests);
    // Whether the requests from first on, from FindDoomedTail, only rearrange
    // their own objects: those lie above every target, the targets above
    // everything else, the layers are 0 to n - 1, and nothing else lies in their folders.
    static bool OnlyRearrangeThemselves(const Scene& scene, const LayerMoveQueue& requests, size_t first);
    // Whether every object the first count requests would strip still leaves with the frame.
    static bool StillDoomed(const Scene& scene, const LayerMoveQueue& requests, size_t count);

private:
    // The object, or one of its ancestors, is to be removed at the frame's end.
    static bool IsDoomed(const Scene& scene, const Handle<GameObject>& object);
};

} // namespace KS
