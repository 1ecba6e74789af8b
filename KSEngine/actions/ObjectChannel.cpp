/*
 * Routes an object by channel number, either to the pool's action monitor or into the current
 * scene's channels.
 */
#include "actions/ObjectChannel.h"

#include "actions/ActionMonitor.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

void ObjectChannel::Assign(int32_t pool, int32_t channel, const Handle<GameObject>& object)
{
    if (channel == kNone) {
        return;
    }
    if (channel == kCurrentObject) {
        if (ActionMonitor* monitor = ActionMonitor::ForPool(pool)) {
            monitor->SetCurrentObject(object);
        }
        return;
    }
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(pool);
    // Negative channels are dropped here, before the unsigned cast could turn them into huge ids.
    if (scene.Valid() && channel > 0) {
        scene->SetColorChannel(uint64_t(channel), object);
    }
}

} // namespace KS
