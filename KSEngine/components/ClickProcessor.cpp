/*
 * Turns one frame of mouse input into sequence starts on the clickables of the object under the
 * mouse. Process gathers the mouse state, settles the target, then runs hover changes, the
 * target's triggers, the drag triggers and finally the update of the pressed object. The two
 * things remembered between frames are the hovered identifier and the pressed object. The pressed
 * object changes last, so the earlier steps still see what a previous frame's press left there.
 */
#include "components/ClickProcessor.h"

#include <vector>

#include "components/ClickableComponent.h"
#include "components/ComponentSequence.h"
#include "core/RootServices.h"
#include "input/InputManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// Returns its own list, so a sequence that alters the object's components does not disturb the
// loop running over it. A null object gives an empty list, which lets callers skip that check.
std::vector<Handle<ClickableComponent>> ClickablesOf(const Handle<GameObject>& object)
{
    std::vector<Handle<ClickableComponent>> clickables;
    if (object.Valid()) {
        object->GetComponents(clickables);
    }
    return clickables;
}

} // namespace

void ClickProcessor::Init()
{
    ComponentProcessor::Init();
    mHovered = 0;
    mLastMouse = Vector2::ZERO;
}

void ClickProcessor::Shutdown()
{
    mDragProcessor.Clear();
    mPressed.Clear();
    ComponentProcessor::Shutdown();
}

const char* ClickProcessor::GetName() const
{
    return "ClickProcessor";
}

bool ClickProcessor::ExecuteClickable(const Handle<GameObject>& object, const Handle<ClickableComponent>& clickable,
                                      const char* name)
{
    return clickable.Valid() && ComponentSequence::RunIfIdle(clickable->GetActions(), name, object, kDebugTagClick);
}

// UpdatePressed calls this in two cases: the release came over something else, or the pressed
// object became disabled.
void ClickProcessor::CancelClick(const Handle<GameObject>& object)
{
    for (const Handle<ClickableComponent>& clickable : ClickablesOf(object)) {
        if (clickable->GetTrigger() == ClickableComponent::kButtonUp) {
            ExecuteClickable(object, clickable, "Button Up");
        }
    }
}

void ClickProcessor::Process()
{
    const RootServices::Found root(GetPool());
    InputManager* input = root.Get<InputManager>();
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    // Leaving here keeps the last position, the hovered identifier and the pressed object as they
    // were, so the next full pass compares against that older state.
    if (input == nullptr || !scene.Valid()) {
        return;
    }
    MouseState mouse;
    // The input manager keeps the last reported delta while the mouse rests,
    // so movement is this frame's change of position.
    const Vector2 position = input->GetMousePosition();
    // The comparison is exact, so the smallest change counts. After Init the last position is
    // zero, so a first frame with the mouse elsewhere counts as movement.
    mouse.moved = position.x != mLastMouse.x || position.y != mLastMouse.y;
    mLastMouse = position;
    mouse.released = input->GetMouseButtonUp(0);
    mouse.pressed = input->GetMouseButtonDown(0);
    mouse.doubleClick = input->DoubleClick(0);
    mouse.held = input->GetMouseButton(0);

    // The carried object stays the target even where the mouse has left it.
    Handle<GameObject> target;
    if (mDragProcessor.Valid() && mDragProcessor->GetCurrentDrag().Valid() &&
        mDragProcessor->GetCurrentDrag()->GetValue() != GameObjectReference::kNone) {
        target = scene->FindObjectByReference(mDragProcessor->GetCurrentDrag());
    }
    // Also reached when a drag names an object the scene cannot find; the mouse position then
    // decides.
    if (!target.Valid()) {
        target = mFinder.Find(*scene, position, input);
    }

    UpdateHover(*scene, target);
    RunTargetTriggers(target, mouse);
    // Must run before UpdatePressed, which clears the pressed object on release and would leave
    // "Drag End" without an object.
    RunDragTriggers(mouse);
    UpdatePressed(target, mouse);
}

void ClickProcessor::UpdateHover(const Scene& scene, const Handle<GameObject>& target)
{
    const uint64_t hovered = target.Valid() ? target->GetIdentifier() : 0;
    if (hovered == mHovered) {
        return;
    }
    // The new object's "Hover On" runs before the old one's "Hover Off".
    if (hovered != 0) {
        for (const Handle<ClickableComponent>& clickable : ClickablesOf(target)) {
            if (clickable->GetTrigger() == ClickableComponent::kHoverOn) {
                ExecuteClickable(target, clickable, "Hover On");
            }
        }
    }
    // A previous object that is not found comes back null and yields no clickables, so only the
    // identifier is replaced.
    if (mHovered != 0) {
        // An object that has left the scene gets no "Hover Off".
        Handle<GameObject> previous = scene.FindObjectByIdentifier(mHovered);
        for (const Handle<ClickableComponent>& clickable : ClickablesOf(previous)) {
            if (clickable->GetTrigger() == ClickableComponent::kHoverOff) {
                ExecuteClickable(previous, clickable, "Hover Off");
            }
        }
    }
    // Set after both loops, so GetHoveredIdentifier still names the old object while they start
    // their sequences.
    mHovered = hovered;
}

void ClickProcessor::RunTargetTriggers(const Handle<GameObject>& target, const MouseState& mouse)
{
    for (const Handle<ClickableComponent>& clickable : ClickablesOf(target)) {
        const int32_t trigger = clickable->GetTrigger();
        if (trigger == ClickableComponent::kButtonUp && mouse.released) {
            ExecuteClickable(target, clickable, "Button Up");
        } else if (trigger == ClickableComponent::kDoubleClick && mouse.doubleClick) {
            ExecuteClickable(target, clickable, "Double Click");
        } else if (trigger == ClickableComponent::kButtonDown && mouse.pressed) {
            ExecuteClickable(target, clickable, "Button Down");
        } else if (trigger == ClickableComponent::kClick && mouse.released) {
            // A click needs press and release on the same object: pressing A and releasing over B
            // runs no "Click" on either.
            if (mPressed.Equal(target)) {
                ExecuteClickable(target, clickable, "Click");
            }
        } else if (trigger == ClickableComponent::kDrag && mouse.pressed) {
            ComponentSequence::Run(clickable->GetDragStartActions(), "Drag Start", target, kDebugTagDrag);
        }
    }
}

void ClickProcessor::RunDragTriggers(const MouseState& mouse)
{
    // Works on the pressed object, not the target, so a drag goes on after the mouse has left the
    // object. The press frame runs "Drag Start" on the target, and "Drag" can follow from the next
    // frame, once the press is recorded.
    for (const Handle<ClickableComponent>& clickable : ClickablesOf(mPressed)) {
        if (clickable->GetTrigger() != ClickableComponent::kDrag) {
            continue;
        }
        if (mouse.moved && mouse.held) {
            ExecuteClickable(mPressed, clickable, "Drag");
        } else if (mouse.released) {
            ComponentSequence::Run(clickable->GetDragEndActions(), "Drag End", mPressed, kDebugTagDrag);
        }
    }
}

void ClickProcessor::UpdatePressed(const Handle<GameObject>& target, const MouseState& mouse)
{
    if (mouse.released) {
        // When the release is over the pressed object, RunTargetTriggers has already run its
        // "Button Up", so running it here too would double it. Pressing A and releasing over B
        // runs B's there and A's here.
        if (!mPressed.Equal(target) && mPressed.Valid()) {
            CancelClick(mPressed);
        }
        mPressed.Clear();
    } else if (mouse.pressed) {
        mPressed = target;
    } else if (!mouse.held) {
        // Covers a release that no pass saw, such as one during frames that Process left early;
        // the press is dropped without running "Button Up".
        mPressed.Clear();
    }
    // Checked after the branches above, so it also catches an object disabled by its own press
    // actions in the same frame.
    if (mPressed.Valid() && !mPressed->GetEnabled()) {
        CancelClick(mPressed);
        mPressed.Clear();
    }
}

} // namespace KS
