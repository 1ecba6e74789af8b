/*
 * Moves the focus one step per Tab press. Process picks a target identifier, from the focused
 * object's neighbour links or from FindFirstFocus when nothing has the focus, and resolves it in
 * the current scene. Only a target that resolves moves the focus; the lost and acquired sequences
 * run after that.
 */
#include "components/FocusProcessor.h"

#include <cmath>

#include "components/ComponentSequence.h"
#include "components/FocusableComponent.h"
#include "core/RootServices.h"
#include "input/FocusManager.h"
#include "input/InputManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

const char* FocusProcessor::GetName() const
{
    return "FocusProcessor";
}

Handle<GameObject> FocusProcessor::FindFirstFocus() const
{
    Handle<GameObject> best;
    Vector2 bestPosition;
    // Disabled objects count too: a hidden menu can take the first focus.
    for (const Entry& entry : GetEntries()) {
        if (!entry.object.Valid()) {
            continue;
        }
        const Vector2 position = entry.object->LocalToWorldSpace(Vector2::ZERO);
        const bool higher = position.y > bestPosition.y;
        const bool levelAndLeft = std::fabs(position.y - bestPosition.y) < kLevelTolerance && position.x < bestPosition.x;
        // The first live entry is taken whatever bestPosition holds. Then from (3, 5), an entry at
        // (1, 5) wins by being level and further left, and one at (9, 7) wins over both by height.
        if (!best.Valid() || higher || levelAndLeft) {
            best = entry.object;
            bestPosition = position;
        }
    }
    return best;
}

void FocusProcessor::Process()
{
    const RootServices::Found root(GetPool());
    FocusManager* focus = root.Get<FocusManager>();
    InputManager* input = root.Get<InputManager>();
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (focus == nullptr || input == nullptr || !scene.Valid()) {
        return;
    }
    Handle<GameObject> focused = focus->GetFocusedObject();
    if (!input->GetKeyDown(kKeyTab)) {
        return;
    }
    Handle<FocusableComponent> leaving;
    uint64_t next = 0;
    if (focused.Valid()) {
        leaving = focused->GetComponent<FocusableComponent>();
        // A focused object without this component has no links to follow, so Tab leaves the focus
        // there.
        if (!leaving.Valid()) {
            return;
        }
        next = leaving->GetNeighbour(input->GetKey(kKeyShift) ? FocusableComponent::kPrevious
                                                               : FocusableComponent::kNext);
    } else {
        Handle<GameObject> first = FindFirstFocus();
        next = first.Valid() ? first->GetIdentifier() : 0;
    }
    Handle<GameObject> arriving = scene->FindObjectByIdentifier(next);
    // A link to an object the scene does not hold ends here, with the focus unmoved and no
    // sequence run.
    if (!arriving.Valid()) {
        return;
    }
    focus->SetFocus(arriving);
    if (leaving.Valid()) {
        // The old object's handle was taken before SetFocus, so its sequence still runs on the
        // object that lost the focus.
        ComponentSequence::RunIfIdle(leaving->GetLostActions(), "Lost Focus", focused, kDebugTagFocus);
    }
    Handle<FocusableComponent> acquiring = arriving->GetComponent<FocusableComponent>();
    if (acquiring.Valid()) {
        ComponentSequence::RunIfIdle(acquiring->GetAcquiredActions(), "Acquired Focus", arriving, kDebugTagFocus);
    }
}

} // namespace KS
