/*
 * Helpers for actions that load assets while running: one turns a text into a path, the other
 * tells a failed load from one still under way.
 */
#include "actions/ActionAssetLoad.h"

#include "actions/Action.h"
#include "assets/AddressablePrefix.h"
#include "assets/Asset.h"
#include "core/StringObject.h"
#include "data/AddressableString.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

std::string ActionAssetLoad::ResolvePath(const Action& action, const char* text)
{
    if (text == nullptr) {
        return std::string();
    }
    if (!IsAddressableString(text)) {
        return std::string(text);
    }
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(action.GetPool());
    const uint64_t owner = action.GetOwnerObjectID();
    // Owner id 0 means no object, so no lookup is made; the text is still resolved, with an
    // invalid object handle.
    const Handle<GameObject> object =
        scene.Valid() && owner != 0 ? scene->FindObjectByIdentifier(owner) : Handle<GameObject>();
    const Handle<StringObject> resolved = ResolveAddressableString(text, object, action.GetPool(), nullptr);
    return resolved.Valid() ? std::string(resolved->CString()) : std::string();
}

bool ActionAssetLoad::Failed(const Asset& asset)
{
    // All three tests are needed: a new load queued after a failure still counts as waiting.
    return !asset.Loaded() && asset.IsLoadFailed() && !asset.IsLoadPending();
}

} // namespace KS
