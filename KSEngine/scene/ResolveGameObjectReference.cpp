/*
 * Turns a reference's value into an object: reserved values are answered from the context or with
 * null, and the rest go to the current scene.
 */
#include "scene/ResolveGameObjectReference.h"

#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

Handle<GameObject> ResolveGameObjectReference(const Handle<GameObject>& context,
                                              const Handle<GameObjectReference>& reference)
{
    if (!reference.Valid()) {
        return Handle<GameObject>();
    }
    const uint64_t value = reference->GetValue();
    switch (value) {
    case GameObjectReference::kNone:
    case GameObjectReference::kCurrentObject:
    case GameObjectReference::kThisLayerFolder:
        return Handle<GameObject>();
    case GameObjectReference::kThisObject:
        return context.Valid() ? context : Handle<GameObject>();
    case GameObjectReference::kParentObject:
        return context.Valid() && context->GetParent().Valid() ? context->GetParent() : Handle<GameObject>();
    default:
        break;
    }
    // The pool is the reference's, not the context's, so a plain identifier resolves even with a
    // null context.
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(reference->GetPool());
    if (!scene.Valid()) {
        return Handle<GameObject>();
    }
    // A channel holds a reference of its own, so the scene takes one more step to reach the
    // object.
    if (GameObjectReference::IsChannel(value)) {
        return scene->GetColorChannel(value);
    }
    return scene->FindObjectByIdentifier(value);
}

} // namespace KS
