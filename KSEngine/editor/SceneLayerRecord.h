#pragma once

#include <cstdint>
#include <vector>

namespace KS {

class Scene;

// The layers of a scene's objects and empty folders, taken before a change
// that may renumber them and given back once the change is undone, when the
// scene holds the same objects again. Kept by unique id in the scene's object
// order (ascending unique id), not by handle: a large scene's deletion would
// otherwise take and drop a reference for every object it keeps.
class SceneLayerRecord {
public:
    void Capture(const Scene& scene);
    // Stops at the first object that is not the one captured there.
    void Restore(Scene& scene) const;
    void Clear();

private:
    struct Entry {
        uint64_t objectID;  // the unique id, which the object order follows
        int32_t layer;
    };
    std::vector<Entry> mObjects;    // in the object order
    std::vector<int32_t> mFolders;  // by empty folder index
};

} // namespace KS
