/*
 * Moves one object at a time through three states: none, candidate, started. The state is spread
 * over the monitored reference, which names the object, and mStarted, which tells a candidate from
 * a drag. Each frame either handles a press or follows the object already named, so following
 * begins at the earliest one frame after the press.
 */
#include "components/DragProcessor.h"

#include "components/ComponentSequence.h"
#include "components/DraggableComponent.h"
#include "core/RootServices.h"
#include "input/InputManager.h"
#include "scene/GameObject.h"
#include "scene/ResolveGameObjectReference.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

void DragProcessor::Init()
{
    ComponentProcessor::Init();
    mCurrentDrag = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mGrabOffset = Vector2::ZERO;
    mPressPosition = Vector2::ZERO;
    mStarted = false;
}

void DragProcessor::Shutdown()
{
    mCurrentDrag.Clear();
    ComponentProcessor::Shutdown();
}

const char* DragProcessor::GetName() const
{
    return "DragProcessor";
}

void DragProcessor::Process()
{
    const RootServices::Found root(GetPool());
    InputManager* input = root.Get<InputManager>();
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (input == nullptr || !scene.Valid() || !mCurrentDrag.Valid()) {
        return;
    }
    if (input->GetMouseButtonDown(0)) {
        BeginCandidate(*scene, *input);
    } else if (mCurrentDrag->GetValue() != GameObjectReference::kNone) {
        Follow(*scene, *input);
    }
}

void DragProcessor::BeginCandidate(const Scene& scene, const InputManager& input)
{
    const Vector2 mouse = input.GetMousePosition();
    Handle<GameObject> target = mFinder.Find(scene, mouse, &input);
    if (!target.Valid() || !target->GetComponent<DraggableComponent>().Valid()) {
        return;
    }
    // The identifier is kept instead of a handle, so Follow looks the object up again each frame
    // and notices when it has left the scene.
    mCurrentDrag->SetValue(target->GetIdentifier());
    // With the object at (100, 50) and the mouse at (90, 45) the offset is (10, 5); a mouse at
    // (200, 100) later asks for (210, 105).
    mGrabOffset = target->LocalToWorldSpace(Vector2::ZERO) - mouse;
    mPressPosition = mouse;
    // The flag stays true after a drag ends, so a new candidate must clear it.
    mStarted = false;
}

void DragProcessor::Follow(const Scene& scene, const InputManager& input)
{
    Handle<GameObject> object = scene.FindObjectByReference(mCurrentDrag);
    Handle<DraggableComponent> draggable =
        object.Valid() ? object->GetComponent<DraggableComponent>() : Handle<DraggableComponent>();
    const Vector2 mouse = input.GetMousePosition();
    if (object.Valid()) {
        // Squares are compared: a move of (2, 1) gives 5 and starts nothing, (2, 2) gives 8 and
        // does. Moving back later does not undo the start.
        if (!mStarted && (mouse - mPressPosition).LengthSquared() > kStartDistanceSquared) {
            mStarted = true;
            if (draggable.Valid()) {
                ComponentSequence::Run(draggable->GetStartActions(), "Draggable Start", object, kDebugTagDrag);
            }
        }
        if (mStarted) {
            const Vector2 wanted = KeepWithinRegion(object, draggable, mGrabOffset + mouse);
            object->SetLocalPosition(object->WorldToLocalSpace(wanted));
        }
    }
    // Checked after the move, so the release frame still places the object. A release below the
    // threshold clears the candidate and runs neither script.
    if (!input.GetMouseButton(0) || !object.Valid()) {
        mCurrentDrag->SetValue(GameObjectReference::kNone);
        // A drag whose item left the scene ends without its script.
        if (draggable.Valid() && mStarted) {
            ComponentSequence::Run(draggable->GetEndActions(), "Draggable End", object, kDebugTagDrag);
        }
    }
}

Vector2 DragProcessor::KeepWithinRegion(const Handle<GameObject>& object, const Handle<DraggableComponent>& draggable,
                                        const Vector2& wanted) const
{
    if (!draggable.Valid()) {
        return wanted;
    }
    Handle<GameObject> region = ResolveGameObjectReference(object, draggable->GetKeepWithinRegion());
    if (!region.Valid()) {
        return wanted;
    }
    const Region bounds = region->LocalToWorldSpace(region->GetBounds());
    return bounds.PointInRegion(wanted) ? wanted : bounds.ClosestPointOnEdge(wanted);
}

} // namespace KS
