#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "scene/GameObjectFinder.h"

namespace KS {

class Scene;

// Finds objects among one scene's objects, pending additions included.
class SceneGameObjectFinder : public GameObjectFinder {
public:
    explicit SceneGameObjectFinder(const Handle<Scene>& scene) : mScene(scene) {}

    Handle<GameObject> FindByIdentifier(uint64_t identifier) const override;

private:
    Handle<Scene> mScene;
};

} // namespace KS
