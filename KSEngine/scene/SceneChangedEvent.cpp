/*
 * Empties the event's scene handle on shutdown and returns its fixed event identifier.
 */
#include "scene/SceneChangedEvent.h"

#include "scene/Scene.h"

namespace KS {

void SceneChangedEvent::Shutdown()
{
    mScene.Clear();
}

uint64_t SceneChangedEvent::GetEventIdentifier() const
{
    return uint64_t(uint32_t(kIdentifier));
}

} // namespace KS
