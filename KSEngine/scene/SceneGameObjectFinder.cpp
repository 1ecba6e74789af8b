/*
 * Forwards an identifier lookup to its scene, and gives a null handle without one.
 */
#include "scene/SceneGameObjectFinder.h"

#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace KS {

Handle<GameObject> SceneGameObjectFinder::FindByIdentifier(uint64_t identifier) const
{
    return mScene.Valid() ? mScene->FindObjectByIdentifier(identifier) : Handle<GameObject>();
}

} // namespace KS
