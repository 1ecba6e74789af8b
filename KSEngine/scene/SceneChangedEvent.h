#pragma once

#include <cstdint>

#include "core/Event.h"
#include "core/Handle.h"

namespace KS {

class Scene;

// Broadcast at once whenever a scene manager selects a scene (or clears it).
// Each manager keeps one and refills it for every broadcast.
class SceneChangedEvent : public Event {
public:
    static constexpr int32_t kIdentifier = 'SCET';

    void Shutdown() override;

    uint64_t GetEventIdentifier() const override;

    // The new current scene; null when the scene was cleared.
    const Handle<Scene>& GetScene() const { return mScene; }
    void SetScene(const Handle<Scene>& scene) { mScene = scene; }

private:
    Handle<Scene> mScene;
};

} // namespace KS
