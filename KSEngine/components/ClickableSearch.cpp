/*
 * Walks a candidate list front to back and stops at the first object that could answer the mouse,
 * so the caller's ordering alone decides which of several suitable objects wins.
 */
#include "components/ClickableSearch.h"

#include "components/ButtonComponent.h"
#include "components/ClickableComponent.h"
#include "components/DraggableComponent.h"
#include "input/InputManager.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

bool ReactsToMouse(const GameObject& object)
{
    return object.GetComponent<ClickableComponent>().Valid() || object.GetComponent<DraggableComponent>().Valid() ||
           object.GetComponent<ButtonComponent>().Valid();
}

} // namespace

Handle<GameObject> FindFirstClickable(const std::vector<Handle<GameObject>>& candidates,
                                      const Handle<InputManager>& inputManager)
{
    for (const Handle<GameObject>& object : candidates) {
        if (!object.Valid()) {
            continue;
        }
        // The input manager filters by identifier, so validity has to be settled first; a rejected
        // object doesn't end the search, the next candidate is tried.
        if (inputManager.Valid() && !inputManager->CanObjectReceiveMouseEvents(object->GetIdentifier())) {
            continue;
        }
        if (ReactsToMouse(*object)) {
            return object;
        }
    }
    return Handle<GameObject>();
}

} // namespace KS
