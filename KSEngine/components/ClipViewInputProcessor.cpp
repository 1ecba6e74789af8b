/*
 * Redirects the mouse through clipped views, keeping track of a press across frames. Process tries
 * three states in order: a view captured by the current press, a press that began outside, and no
 * tracked press, where the view under the mouse is looked up afresh. mCaptured and mPressedOutside
 * are never both set, and both end when the button is up.
 */
#include "components/ClipViewInputProcessor.h"

#include "components/ClipViewComponent.h"
#include "core/RootServices.h"
#include "input/CameraManager.h"
#include "input/InputManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

void ClipViewInputProcessor::Init()
{
    ComponentProcessor::Init();
    mCaptured = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mPressedOutside = false;
}

ClipViewInputProcessor::~ClipViewInputProcessor()
{
    mCaptured.Clear();
}

const char* ClipViewInputProcessor::GetName() const
{
    return "ClipViewInputProcessor";
}

bool ClipViewInputProcessor::IsUsableView(const Handle<GameObject>& object, const Handle<Scene>& scene,
                                          Handle<GameObject>& focal)
{
    // Fewer than three points enclose no area that the mouse could be over.
    if (!object.Valid() || !object->GetEnabled() || object->GetBounds().points.size() < 3) {
        return false;
    }
    Handle<ClipViewComponent> view = object->GetComponent<ClipViewComponent>();
    if (!view.Valid() || !view->GetPassClicksThrough()) {
        return false;
    }
    focal = ResolveFocalPoint(view, scene);
    return focal.Valid();
}

Handle<GameObject> ClipViewInputProcessor::FindViewUnderMouse(const InputManager& input, const Handle<Scene>& scene,
                                                              const Vector2& mouse, Handle<GameObject>& focal) const
{
    Handle<GameObject> winner;
    for (int32_t index = 0; index < GetCount(); ++index) {
        Handle<GameObject> object = GetObjectAt(index);
        // Kept apart from the caller's focal, so a candidate that loses on layer can't replace the
        // winner's focal object.
        Handle<GameObject> candidateFocal;
        if (!IsUsableView(object, scene, candidateFocal) || !input.CanObjectReceiveMouseEvents(object->GetIdentifier()) ||
            !object->PointInBounds(mouse)) {
            continue;
        }
        if (!winner.Valid() || object->GetLayer() > winner->GetLayer()) {
            winner = object;
            focal = candidateFocal;
        }
    }
    return winner;
}

void ClipViewInputProcessor::Process()
{
    const RootServices::Found root(GetPool());
    InputManager* input = root.Get<InputManager>();
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    CameraManager* camera = root.Get<CameraManager>();
    if (input == nullptr || !scene.Valid() || camera == nullptr || !mCaptured.Valid()) {
        return;
    }
    // Stage space is what PointInBounds and RemapWorldPointToFocal work in.
    const Vector2 mouse = camera->WindowSpaceToStageSpace(input->GetWindowSpaceMousePosition());
    const bool held = input->GetMouseButton(0);

    if (mCaptured->GetValue() != GameObjectReference::kNone) {
        Handle<GameObject> captured = scene->FindObjectByReference(mCaptured);
        Handle<GameObject> focal;
        // There is no bounds test here: a drag that leaves the view's outline is still remapped,
        // to points beyond the captured rectangle.
        if (IsUsableView(captured, scene, focal)) {
            input->SetMousePosition(RemapWorldPointToFocal(captured, focal, mouse));
            // Checked after the remap, so the frame of the release still sees the mouse in the
            // focal area, where the press happened.
            if (!held) {
                mCaptured->SetValue(GameObjectReference::kNone);
            }
            return;
        }
        mCaptured->SetValue(GameObjectReference::kNone);
        // The view was disabled, removed or lost its focal object during the press. A button still
        // held now counts as pressed outside, which stops another view from picking up the drag
        // halfway.
        mPressedOutside = held;
        return;
    }
    if (mPressedOutside) {
        // The release frame returns as well, so the release isn't remapped; views respond again
        // from the next frame.
        if (!held) {
            mPressedOutside = false;
        }
        return;
    }
    Handle<GameObject> focal;
    Handle<GameObject> winner = FindViewUnderMouse(*input, scene, mouse, focal);
    if (winner.Valid()) {
        // Hovering is remapped without any press; a press only adds the capture that later frames
        // rely on.
        input->SetMousePosition(RemapWorldPointToFocal(winner, focal, mouse));
        if (input->GetMouseButtonDown(winner->GetIdentifier())) {
            mCaptured->SetValue(winner->GetIdentifier());
        }
    } else if (input->GetMouseButtonDown(0)) {
        mPressedOutside = true;
    }
}

} // namespace KS
