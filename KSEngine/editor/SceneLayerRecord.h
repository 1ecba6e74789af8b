#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/Handle.h"

namespace KS {

class GameObject;
class Scene;

// The layers of a scene's objects and empty folders, taken before a change
// that may renumber them and given back after it is undone.
class SceneLayerRecord {
public:
    void Capture(const Scene& scene);
    // Objects no longer alive and folders no longer there are passed over.
    void Restore(Scene& scene) const;
    void Clear();

private:
    std::vector<std::pair<Handle<GameObject>, int32_t>> mObjects;
    std::vector<int32_t> mFolders;  // by empty folder index
};

} // namespace KS
