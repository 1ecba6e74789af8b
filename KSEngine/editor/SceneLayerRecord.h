#pragma once

#include <cstdint>
#include <vector>

namespace KS {

class Scene;

// The layers of a scene's objects and empty folders, taken before a change
// that may renumber them and given back once the change is undone, when the
// scene holds the same objects again. Kept by position in the scene's object
// order (ascending unique id), not by handle: a large scene's deletion would
// otherwise take and drop a reference for every object it keeps.
class SceneLayerRecord {
public:
    void Capture(const Scene& scene);
    // Nothing when the scene's objects are not the ones captured.
    void Restore(Scene& scene) const;
    void Clear();

private:
    // Tells two memberships apart: the count and a mix of the unique ids.
    static uint64_t Membership(const Scene& scene);

    std::vector<int32_t> mObjects;  // by position in the object order
    std::vector<int32_t> mFolders;  // by empty folder index
    uint64_t mMembership = 0;
};

} // namespace KS
