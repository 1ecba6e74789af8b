/*
 * Turns stage-space mouse events and polled key state into edits of the current scene. Mouse
 * handlers dispatch on mTool: a press captures or creates, drags change objects live, and the
 * release records what changed or hands back to the selection tool. RunFrame polls the keys
 * instead, so a nudge is spread over many frames between its capture and its single undo step.
 * Selection, undo, camera and input managers are looked up through the root's pool at the point of
 * use, since each may be absent. Edits are applied first and recorded afterwards, and the host is
 * then told through callbacks that may be null.
 */
#include "editor/Editor.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "assets/AssetDatabase.h"
#include "assets/FontAsset.h"
#include "components/HitRegionComponent.h"
#include "components/RenderBoundsComponent.h"
#include "components/TextComponent.h"
#include "core/Angles.h"
#include "core/DebugManager.h"
#include "core/HostCallbacks.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "core/SceneSwitchSubscribers.h"
#include "core/TimeManager.h"
#include "data/VariableDatabase.h"
#include "data/VariableScopes.h"
#include "editor/AssetPathRepair.h"
#include "editor/SelectionManager.h"
#include "editor/UndoChangeAssetPath.h"
#include "editor/UndoCreateDeleteObject.h"
#include "editor/UndoManager.h"
#include "input/CameraManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// Atomic, so the hook can be installed on one thread while ReturnToSelectionTool reads it on
// another. Null means the event is not logged.
std::atomic<Editor::UsageEventHook> sUsageEventHook{nullptr};

// Beyond these a pick distance divided by the zoom, or the stage multiplied
// by it, is no longer a finite float, and the view could not come back.
constexpr float kSmallestZoom = 1e-30f;
// A float ends near 3.4e38, so at this zoom a stage length of up to about 3.4e8 still multiplies
// to a finite number. Dividing by the smallest zoom leaves the same headroom.
constexpr float kLargestZoom = 1e30f;

// Stage units per second: about one unit a frame at 60 frames per second, ten with Shift.
constexpr float kNudgePerSecond = 60.0f;
constexpr float kShiftNudgeFactor = 10.0f;
// Caps what a stalled frame can add: at most 6 units, or 60 with Shift, however long the frame
// took.
constexpr float kLongestNudgeFrame = 0.1f;  // seconds
constexpr float kZoomInFactor = 1.1f;
// Not the inverse of the zoom-in factor: one step in and one out gives 1.1 * 0.9 = 0.99 of the
// starting zoom.
constexpr float kZoomOutFactor = 0.9f;
// Serves twice: as the side of a freshly pressed box, and as the distance a drag must exceed on
// both axes before it resizes the box.
constexpr float kTextBoxMinimum = 25.0f;
constexpr int32_t kTextBoxFontSize = 36;
// Within 10 stage units of an edge a region click adds a vertex there.
constexpr float kAddPointDistanceSquared = 100.0f;
constexpr int32_t kPanButton = 2;

// A click's coordinate as a whole number, truncated toward zero; false when
// no 32-bit integer holds it.
bool TruncateToInt(float value, int32_t& out)
{
    // Written as a negated "less than" so that NaN is refused too. The limit lies below 2^31
    // (2147483648), which keeps the cast defined; -3.7 becomes -3.
    if (!(std::fabs(value) < 2.0e9f)) {
        return false;
    }
    out = int32_t(value);
    return true;
}

// A step that creates one object.
Handle<UndoCreateDeleteObject> CreationStep(const char* name, const Handle<GameObject>& object, int32_t pool)
{
    // The step comes back unrecorded, and null when no checkpoint could be made, so callers test
    // it before passing it to Record.
    Handle<UndoCreateDeleteObject> step = UndoManager::CreateCheckpoint<UndoCreateDeleteObject>(name, pool);
    if (step.Valid()) {
        step->SetOperation(UndoCreateDeleteObject::kCreated);
        step->AddObject(object);
    }
    return step;
}

// Takes a pointer to member so that one function serves all three notices. The callbacks are read
// afresh on each call, and an empty slot is skipped.
void CallNotice(HostCallbacks::EditorNotice HostCallbacks::*slot)
{
    if (HostCallbacks::EditorNotice notice = HostCallbacks::Current().get()->*slot; notice != nullptr) {
        notice();
    }
}

// Shared by the whole process, which is why RunFrame hands over its pool: the function learns from
// it which root to work for.
Editor::FrameServices sFrameServices = nullptr;

} // namespace

void Editor::SetFrameServices(FrameServices services)
{
    sFrameServices = services;
}

void Editor::SetUsageEventHook(UsageEventHook hook)
{
    sUsageEventHook.store(hook);
}

void Editor::Init()
{
    // The translator captures nothing and finds the editor through the root on each call, so it
    // holds no pointer that could outlive this editor. A root that is not the editor's, or has no
    // editor, gets its id back unchanged.
    VariableScopes::Instance().SetPasteTranslator([](const RootServices& root, uint64_t variableIdentifier) {
        Handle<Editor> editor = root.Get<Editor>();
        return root.IsEditor() && editor.Valid() ? editor->TranslateVariableToLocalScene(variableIdentifier)
                                                 : variableIdentifier;
    });
    SceneSwitchSubscribers::Instance().SubscribeRootManager<Editor, &Editor::RefreshUI, true>(
        SceneSwitchSubscribers::kEditor);
    mTool = kSelectionTool;
    mMouseDown = Vector2::ZERO;
    mKeyboardMoveActive = false;
    mPaused = false;
    // ConsumeAdvance acts on counts above zero, so -1 and 0 both mean that no step is pending.
    mAdvanceCount = -1;
    mPasting = false;
}

void Editor::Shutdown()
{
    // A bar closed by work that ended with the editor still closes on the host.
    FlushProgressBarStatus();
    // Also lets go of the source scene's variables if a paste was still open.
    EndPaste();
    mObjectClipboard.Clear();
    mActionComponentClipboard.Shutdown();
    mMask.Abandon();
    // Drops the handle alone; unlike CancelRegion it does not take the object out of the scene.
    mRegion.Clear();
    mTextBox.Clear();
    mKeyboardMoved.clear();
    mDragStart.clear();
    mDragObjects.clear();
    mNudgeStart.clear();
}

Handle<UndoManager> Editor::GetUndo() const
{
    return RootServices(GetPool()).Get<UndoManager>();
}

Handle<SelectionManager> Editor::GetSelection() const
{
    return RootServices(GetPool()).Get<SelectionManager>();
}

Handle<CameraManager> Editor::GetCamera() const
{
    return RootServices(GetPool()).Get<CameraManager>();
}

bool Editor::IsKeyHeld(int32_t key) const
{
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    return input.Valid() && input->GetKey(Keycode(key));
}

// Takes a step whose change has already been made. Without an undo manager the edit stands but
// cannot be undone.
void Editor::Record(const Handle<UndoManager::Checkpoint>& step) const
{
    if (Handle<UndoManager> undo = GetUndo(); undo.Valid()) {
        undo->SetUndoCheckpoint(step);
    }
}

// Frame -----------------------------------------------------------------------

void Editor::RunFrame()
{
    // This and the frame services come before the input check, so they run even in a root that has
    // no input manager.
    FlushProgressBarStatus();
    // Exports and sign-ins go on with no pane open.
    if (sFrameServices != nullptr) {
        sFrameServices(GetPool());
    }
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    if (!input.Valid()) {
        return;
    }
    // Objects whose creation was undone, or that a deletion took out, are no longer selectable.
    if (Handle<SelectionManager> selection = GetSelection(); selection.Valid()) {
        // Done before the keys are read, so that nudging and deletion below work on objects still
        // in the scene.
        selection->DropObjectsOutsideScene();
    }
    // View keys need all three modifiers up; otherwise Control with Z or V would also reset the
    // zoom or move the pan.
    if (!input->GetKey(kKeyControl) && !input->GetKey(kKeyShift) && !input->GetKey(kKeyOption)) {
        RunViewKeys(*input);
    }
    // The region, text-box and zoom tools have no branch here, so arrows and Delete do nothing
    // while one of them is current.
    if (mTool == kMaskTool) {
        if (input->GetKey(kKeyEscape)) {
            ReturnToSelectionTool();
        } else {
            mMask.Preview(input->GetMousePosition());
        }
    } else if (mTool == kSelectionTool) {
        RunKeyboardEditing(*input);
    }
}

// View ------------------------------------------------------------------------

bool Editor::IsUsableZoom(float zoom)
{
    // NaN fails both comparisons, so it is refused along with zero, negative and infinite values.
    return zoom >= kSmallestZoom && zoom <= kLargestZoom;
}

void Editor::ChangeZoom(float factor, const Vector2& about) const
{
    Handle<CameraManager> camera = GetCamera();
    // The product is tested before it is applied, so a step past the limit is dropped, not
    // clamped. At 1e30 a factor of 1.1 does nothing, while 0.9 still works.
    if (camera.Valid() && IsUsableZoom(camera->GetZoom() * factor)) {
        camera->IncrementZoom(factor, about);
    }
}

void Editor::RecenterTo(float zoom)
{
    Handle<CameraManager> camera = GetCamera();
    if (!camera.Valid()) {
        return;
    }
    // An unusable zoom is skipped, yet the pan below is still reset.
    if (IsUsableZoom(zoom)) {
        camera->SetZoom(zoom);
    }
    camera->ResetPan();
}

void Editor::ResetZoom()
{
    if (Handle<CameraManager> camera = GetCamera(); camera.Valid()) {
        camera->ResetZoom();
    }
}

void Editor::RunViewKeys(const InputManager& input)
{
    Handle<CameraManager> camera = GetCamera();
    if (!camera.Valid()) {
        return;
    }
    // One action per frame, the first match winning. Keys are polled while held, so a zoom key
    // repeats every frame: three frames of minus give 0.9 * 0.9 * 0.9 = 0.729.
    if (input.GetKey(kKey1)) {
        RecenterTo(0.5f);
    } else if (input.GetKey(kKey2)) {
        RecenterTo(1.0f);
    } else if (input.GetKey(kKey3)) {
        RecenterTo(2.0f);
    } else if (input.GetKey(kKeyZ)) {
        ResetZoom();
    } else if (input.GetKey(kKeyV)) {
        PanToSelection();
    } else if (input.GetKey(kKeyR)) {
        // Pans to the stage origin and keeps the zoom, where the number keys go through ResetPan.
        camera->SetPan(Vector2::ZERO);
    } else if (input.GetKey(kKeyMinus)) {
        // Keys zoom about the current pan; the zoom tool and the scroll wheel zoom about the
        // mouse.
        ChangeZoom(kZoomOutFactor, camera->GetPan());
    } else if (input.GetKey(kKeyEquals)) {
        ChangeZoom(kZoomInFactor, camera->GetPan());
    }
}

// Pans to the average of the selected objects' pivots. Each pivot is the object's world origin
// plus its pivot offset, scaled and then rotated.
void Editor::PanToSelection() const
{
    Handle<SelectionManager> selection = GetSelection();
    Handle<CameraManager> camera = GetCamera();
    if (!selection.Valid() || !camera.Valid() || selection->GetSelectedCount() == 0) {
        return;
    }
    // Summed in double so that many large coordinates lose less precision before the division.
    double sumX = 0.0;
    double sumY = 0.0;
    int32_t count = 0;
    for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
        Handle<GameObject> object = selection->GetSelected(i);
        // Skipped objects are not counted either, so the average is over the pivots really summed.
        if (!object.Valid()) {
            continue;
        }
        const Vector2 scale = object->GetScale();
        Vector2 offset{object->GetPivotOffset().x * scale.x, object->GetPivotOffset().y * scale.y};
        const float rotation = object->GetRotation();
        if (rotation != 0.0f) {
            // The angle is measured from the up axis, hence sine for x and cosine for y. An offset
            // of {0, 2} has angle 0; with a rotation of 90 degrees it becomes {2, 0}.
            const float angle = offset.AngleTo(Vector2{0.0f, 1.0f});
            const float length = std::sqrt(offset.LengthSquared());
            const float radians = (rotation + angle) * kDegreesToRadians;
            offset = {length * std::sin(radians), length * std::cos(radians)};
        }
        const Vector2 pivot = object->LocalToWorldSpace(Vector2::ZERO) + offset;
        sumX += pivot.x;
        sumY += pivot.y;
        ++count;
    }
    if (count > 0) {
        camera->SetPan({float(sumX / count), float(sumY / count)});
    }
}

// Keyboard editing ------------------------------------------------------------

Vector2 Editor::KeyboardMove(const InputManager& input) const
{
    Handle<TimeManager> time = RootServices(GetPool()).Get<TimeManager>();
    // Without a time manager the delta is 0, so the move is zero and no nudge starts.
    const float delta = time.Valid() ? std::min(time->GetFrameDelta(), kLongestNudgeFrame) : 0.0f;
    float step = delta * kNudgePerSecond;
    if (input.GetKey(kKeyShift)) {
        step *= kShiftNudgeFactor;
    }
    // With opposite arrows held, left wins over right and up over down. The axes are independent,
    // so a diagonal moves the full step on both.
    const float x = input.GetKey(kKeyLeftArrow) ? -step : input.GetKey(kKeyRightArrow) ? step : 0.0f;
    const float y = input.GetKey(kKeyUpArrow) ? step : input.GetKey(kKeyDownArrow) ? -step : 0.0f;
    return {x, y};
}

// Entry i belongs to selected object i. RecordKeyboardMove pairs entries by index, so none may be
// left out here.
std::vector<UndoChangeTransform::Transform> Editor::CaptureSelection() const
{
    Handle<SelectionManager> selection = GetSelection();
    const int32_t count = selection.Valid() ? selection->GetSelectedCount() : 0;
    std::vector<UndoChangeTransform::Transform> transforms(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        transforms[size_t(i)].InitWithObject(selection->GetSelected(i));
    }
    return transforms;
}

// A nudge opens on the first frame with a move, shifts its objects on each moving frame, and is
// recorded on the first frame without one. An arrow held for a second therefore makes one "Move"
// step, not sixty.
void Editor::RunKeyboardEditing(const InputManager& input)
{
    Handle<SelectionManager> selection = GetSelection();
    if (!selection.Valid()) {
        return;
    }
    // Stays zero while the mouse drags the selection. That counts as standing still below and
    // closes an open nudge.
    Vector2 move = Vector2::ZERO;
    if (!selection->IsDraggingSelection()) {
        move = KeyboardMove(input);
        const bool moving = move.x != 0.0f || move.y != 0.0f;
        if (selection->GetSelectedCount() > 0 && moving && !mKeyboardMoveActive) {
            // Captured once, before anything moves. The object list is frozen with it, so a later
            // change of selection does not alter which objects this nudge moves and records.
            mNudgeStart = CaptureSelection();
            mKeyboardMoved.clear();
            for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
                mKeyboardMoved.push_back(selection->GetSelected(i));
            }
            mKeyboardMoveActive = true;
        }
        if (mKeyboardMoveActive && moving) {
            for (const Handle<GameObject>& object : mKeyboardMoved) {
                // A locked object stays put but keeps its place in the list, so it still lines up
                // with its entry in mNudgeStart.
                if (!object.Valid() || object->GetLocked()) {
                    continue;
                }
                // The step is added in world space and converted back, so an object under a scaled
                // or rotated parent moves by the same amount on the stage.
                const Vector2 from = object->LocalToWorldSpace(Vector2::ZERO);
                Vector2 to = from + move;
                // A long step lands on whole units; a fine one keeps its fraction.
                if (std::fabs(from.x - to.x) > 1.0f) {
                    // From 10.4 a step of 10 gives 20.4, floored to 20; a step of 0.5 gives 10.9
                    // and is kept.
                    to.x = std::floor(to.x);
                }
                if (std::fabs(from.y - to.y) > 1.0f) {
                    to.y = std::floor(to.y);
                }
                object->SetLocalPosition(object->WorldToLocalSpace(to));
            }
        }
        // While the host reports text input, Delete and Backspace belong to the text field. A host
        // without this callback counts as not typing.
        HostCallbacks::IsTextInputActive typing = HostCallbacks::Current()->isTextInputActive;
        // Acts on release, so holding the key does not delete again every frame.
        const bool deleting = input.GetKeyUp(kKeyDelete) || input.GetKeyUp(kKeyBackspace);
        if ((typing == nullptr || !typing()) && deleting && selection->GetSelectedCount() > 0 &&
            SceneManager::GetCurrentSceneOfRoot(RootServices(GetPool())).Valid()) {
            if (mKeyboardMoveActive) {
                // Recorded before the deletion so that the "Move" step precedes "Delete Object",
                // and undo first brings the objects back, then moves them back. It also clears the
                // active flag, which keeps the check below from recording twice.
                RecordKeyboardMove();
            }
            DeleteSelection();
        }
    }
    const bool still = move.x == 0.0f && move.y == 0.0f;
    if (mKeyboardMoveActive && (selection->GetSelectedCount() == 0 || still || selection->IsDraggingSelection())) {
        RecordKeyboardMove();
    }
}

void Editor::RecordKeyboardMove()
{
    mKeyboardMoveActive = false;
    Handle<UndoChangeTransform> step = UndoManager::CreateCheckpoint<UndoChangeTransform>("Move", GetPool());
    if (step.Valid()) {
        // Both lists are filled together when the nudge begins; the smaller size keeps the
        // indexing in range whatever happens.
        const size_t count = std::min(mKeyboardMoved.size(), mNudgeStart.size());
        for (size_t i = 0; i < count; ++i) {
            UndoChangeTransform::Transform after;
            after.InitWithObject(mKeyboardMoved[i]);
            step->Add(mNudgeStart[i], after, mKeyboardMoved[i]);
        }
        Record(step);
    }
    // Emptied even when no step could be made, so the next nudge starts from a fresh capture.
    mNudgeStart.clear();
    mKeyboardMoved.clear();
}

// The caller must have checked that the selection manager is valid; it is used here without a
// test.
void Editor::DeleteSelection()
{
    Handle<SelectionManager> selection = GetSelection();
    Handle<UndoCreateDeleteObject> step =
        UndoManager::CreateCheckpoint<UndoCreateDeleteObject>("Delete Object", GetPool());
    if (step.Valid()) {
        step->SetOperation(UndoCreateDeleteObject::kDeleted);
        for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
            step->AddObject(selection->GetSelected(i));
        }
        // The step itself carries out the deletion, so the first delete and a later redo take the
        // same path.
        step->Redo();
        Record(step);
    }
    // Comes after the loop, which still reads the selected objects.
    selection->ClearSelection();
    RefreshObjectList();
}

// Tools -----------------------------------------------------------------------

void Editor::SetCurrentTool(Tool tool)
{
    // Choosing the current tool again leaves a half-drawn region alone.
    if (tool != mTool && mRegion.Valid()) {
        CancelRegion();
    }
    if (tool != mTool) {
        mMask.Abandon();
    }
    // Not tied to a change of tool: choosing the zoom tool again with Option held resets the view
    // each time.
    if (tool == kZoomTool && IsKeyHeld(kKeyOption)) {
        if (Handle<CameraManager> camera = GetCamera(); camera.Valid()) {
            camera->ResetZoom();
            camera->ResetPan();
        }
    }
    mTool = tool;
}

void Editor::ReturnToSelectionTool()
{
    if (UsageEventHook hook = sUsageEventHook.load(); hook != nullptr) {
        hook(kSelectionToolEvent);
    }
    SetCurrentTool(kSelectionTool);
    // The host is told last, so a callback that asks for the current tool already gets the
    // selection tool.
    RefreshSelectedTool();
}

void Editor::MouseDownEvent(float x, float y, int button)
{
    if (button != 0) {
        return;
    }
    const Vector2 point{x, y};
    // The anchor for later events: TextBoxDrag measures the box from it, and RecordDrag compares
    // the release point with it.
    mMouseDown = point;
    switch (mTool) {
    case kSelectionTool:
        SelectionMouseDown(point);
        break;
    case kTextBoxTool:
        // The box exists from the press on, so a click without a drag leaves one of 25 by 25.
        mTextBox = CreateTextBox(point, {kTextBoxMinimum, kTextBoxMinimum});
        break;
    case kMaskTool:
        MaskMouseDown(point);
        break;
    // The region and zoom tools act on the release instead.
    default:
        break;
    }
}

void Editor::MouseUpEvent(float x, float y, bool doubleClick, int button)
{
    if (button != 0) {
        return;
    }
    const Vector2 point{x, y};
    switch (mTool) {
    case kSelectionTool:
        SelectionMouseUp(point);
        break;
    case kRegionTool:
        RegionMouseUp(point, doubleClick);
        break;
    case kTextBoxTool:
        // If the press created no box, the text-box tool stays current and the next press tries
        // again.
        if (mTextBox.Valid()) {
            mTextBox.Clear();
            ReturnToSelectionTool();
            RefreshObjectList();
        }
        break;
    case kZoomTool: {
        Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
        if (input.Valid()) {
            ChangeZoom(input->GetKey(kKeyOption) ? kZoomOutFactor : kZoomInFactor, input->GetMousePosition());
        }
        break;
    }
    case kMaskTool:
        mMask.Release(point, GetUndo());
        break;
    }
}

void Editor::MouseDragEvent(float x, float y, float dx, float dy, int button)
{
    // Tested before the tool, so this button pans whichever tool is current.
    if (button == kPanButton) {
        if (Handle<CameraManager> camera = GetCamera(); camera.Valid()) {
            // The pan moves against the pointer, so the stage seems to follow it: a drag of +5 in
            // x takes a pan of 100 to 95.
            camera->SetPan(camera->GetPan() - Vector2{dx, dy});
        }
        return;
    }
    if (button != 0) {
        return;
    }
    if (mTool == kSelectionTool) {
        if (Handle<SelectionManager> selection = GetSelection(); selection.Valid()) {
            selection->DragSelection({dx, dy}, {x, y});
        }
    } else if (mTool == kTextBoxTool) {
        TextBoxDrag({x, y});
    }
}

void Editor::MouseMoveEvent(float x, float y, float dx, float dy)
{
    (void)dx;
    (void)dy;
    if (mTool != kRegionTool || !mRegion.Valid()) {
        return;
    }
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    // The rubber band follows the pointer only while the primary button is up.
    if (!input.Valid() || input->GetMouseButton(0) || mRegion->GetBounds().points.empty()) {
        return;
    }
    // The last vertex is the rubber band.
    Region bounds = mRegion->GetBounds();
    // Replaces the last point instead of adding one, so the number of vertices changes on clicks,
    // not on moves.
    bounds.points.back() = {x, y};
    mRegion->SetBounds(bounds);
}

void Editor::MouseScrollEvent(float zoomFactor)
{
    if (Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>(); input.Valid()) {
        ChangeZoom(zoomFactor, input->GetMousePosition());
    }
}

bool Editor::FixBrokenAssetPaths(const Handle<UndoChangeAssetPath>& undo)
{
    RootServices root(GetPool());
    Handle<AssetDatabase> database = root.Get<AssetDatabase>();
    if (!database.Valid()) {
        return false;
    }
    Handle<DebugManager> debug = root.Get<DebugManager>();
    // The debug manager is optional and goes in as null when absent; the database is required.
    return AssetPathRepair::Run(*database, debug.Valid() ? debug.Get() : nullptr, undo);
}

// Selection tool --------------------------------------------------------------

void Editor::SelectionMouseDown(const Vector2& point)
{
    Handle<SelectionManager> selection = GetSelection();
    if (!selection.Valid()) {
        return;
    }
    // Shift on a selected object removes it, and Shift elsewhere adds. A plain press on something
    // unselected replaces the selection. A plain press on a selected object changes nothing, so
    // that a group can be dragged together; SelectionMouseUp narrows it if no drag followed.
    const bool hit = selection->IsObjectAtPointSelected(point);
    const bool shift = IsKeyHeld(kKeyShift);
    if (shift && hit) {
        selection->RemoveSelection(point);
    } else if (shift) {
        selection->AddSelection(point);
    } else if (!hit) {
        selection->SetSelection(point);
    }
    // Every press can start a drag of what is selected now, however it was selected.
    CaptureDragged();
}

// Needs a valid selection manager, which SelectionMouseDown has checked. Fills two lists of equal
// length, paired by index, that RecordDrag reads on release.
void Editor::CaptureDragged()
{
    Handle<SelectionManager> selection = GetSelection();
    mDragObjects.clear();
    for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
        Handle<GameObject> object = selection->GetSelected(i);
        mDragObjects.push_back(object);
        // A path point's handle moves a child object, and a moved pivot shifts
        // the children: undo puts back their exact values.
        if (object.Valid()) {
            // Direct children only; deeper descendants are not captured.
            mDragObjects.insert(mDragObjects.end(), object->GetChildren().begin(), object->GetChildren().end());
        }
    }
    mDragStart.assign(mDragObjects.size(), {});
    for (size_t i = 0; i < mDragObjects.size(); ++i) {
        mDragStart[i].InitWithObject(mDragObjects[i]);
    }
}

void Editor::SelectionMouseUp(const Vector2& point)
{
    Handle<SelectionManager> selection = GetSelection();
    if (selection.Valid() && selection->IsDraggingSelection()) {
        selection->StopDraggingSelection();
        // Must run before the captures and the selected control are cleared below, since it
        // compares against the first and names the step after the second.
        RecordDrag(point, *selection);
    } else if (selection.Valid() && selection->GetSelectedCount() > 0 && !IsKeyHeld(kKeyShift)) {
        // A click on one object of several keeps only that one.
        selection->SetSelection(point);
    }
    // The next press captures afresh.
    mDragStart.clear();
    mDragObjects.clear();
    if (selection.Valid()) {
        selection->ClearSelectedControl();
    }
}

void Editor::RecordDrag(const Vector2& point, SelectionManager& selection)
{
    // A drag back to its press point can still have snapped what it moved.
    bool moved = (point - mMouseDown).LengthSquared() > 0.0f && selection.GetSelectedCount() > 0;
    // Reached with work to do only when the pointer test found no move; it stops at the first
    // object that differs from its capture.
    for (size_t i = 0; i < mDragStart.size() && !moved; ++i) {
        UndoChangeTransform::Transform now;
        now.InitWithObject(mDragObjects[i]);
        moved = !(now == mDragStart[i]);
    }
    if (moved) {
        const Handle<GameObject>& control = selection.GetSelectedControl();
        const char* name = !control.Valid()                                                  ? "Drag"
                           : control->GetName().Valid() && control->GetName()->EndsWith("Pivot")
                               ? "Move Pivot"
                               : "Drag Control";
        Handle<UndoChangeTransform> step = UndoManager::CreateCheckpoint<UndoChangeTransform>(name, GetPool());
        if (step.Valid()) {
            // Every captured object goes into the step, including those that did not change.
            for (size_t i = 0; i < mDragStart.size(); ++i) {
                const Handle<GameObject>& object = mDragObjects[i];
                UndoChangeTransform::Transform after;
                after.InitWithObject(object);
                step->Add(mDragStart[i], after, object);
            }
            Record(step);
        }
    }
}

// Region tool -----------------------------------------------------------------

void Editor::RegionMouseUp(const Vector2& point, bool doubleClick)
{
    if (!mRegion.Valid()) {
        int32_t x = 0;
        int32_t y = 0;
        // CreateRegion takes whole numbers, so a click that fits no integer, or is NaN, is
        // ignored.
        if (TruncateToInt(point.x, x) && TruncateToInt(point.y, y)) {
            // Null when the click added a point to a finished region or nothing could be created.
            // The next click then starts over.
            mRegion = CreateRegion(x, y);
        }
    } else if (doubleClick) {
        CompleteRegion();
    } else {
        Region bounds = mRegion->GetBounds();
        // The old last point stays as a vertex and the new one becomes the rubber band. Starting
        // from {A, A}, a move to B gives {A, B}, and a click at B gives {A, B, B}.
        bounds.points.push_back(point);
        mRegion->SetBounds(bounds);
    }
}

Handle<GameObject> Editor::CreateRegion(int32_t x, int32_t y)
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(RootServices(GetPool()));
    Handle<SelectionManager> selection = GetSelection();
    if (!scene.Valid() || !selection.Valid()) {
        return Handle<GameObject>();
    }
    const Vector2 click{float(x), float(y)};
    // With several objects selected there is no single outline to extend, so the click starts a
    // new region.
    Handle<GameObject> selected = selection->GetSelectedCount() == 1 ? selection->GetSelected(0) : Handle<GameObject>();
    Handle<RenderBoundsComponent> outline =
        selected.Valid() ? selected->GetComponent<RenderBoundsComponent>() : Handle<RenderBoundsComponent>();
    if (outline.Valid() && outline->GetEditMode() == RenderBoundsComponent::kFreePolygon) {
        // Taken to world space because the click is in stage coordinates; the changed outline is
        // converted back before it is stored.
        Region world = selected->LocalToWorldSpace(selected->GetBounds());
        const size_t count = world.points.size();
        int32_t best = -1;
        float bestDistance = 0.0f;
        for (size_t i = 0; i < count; ++i) {
            // The modulo joins the last point to the first, so the closing edge is tested too.
            const Vector2 closest = Vector2::ClosestPointOnLine(world.points[i], world.points[(i + 1) % count], click);
            const float distance = (closest - click).LengthSquared();
            // Distances are squared: a click 6 units off gives 36 and counts, while exactly 10
            // units gives 100 and does not. On a tie the earlier edge wins.
            if (distance < kAddPointDistanceSquared && (best < 0 || distance < bestDistance)) {
                best = int32_t(i);
                bestDistance = distance;
            }
        }
        if (best >= 0) {
            UndoChangeTransform::Transform before;
            before.InitWithObject(selected);
            // Goes between the two ends of the nearest edge. With four points, edge 1 inserts at
            // index 2, and the closing edge 3 appends at index 4.
            world.points.insert(world.points.begin() + best + 1, click);
            selected->SetBounds(selected->WorldToLocalSpace(world));
            UndoChangeTransform::Transform after;
            after.InitWithObject(selected);
            Handle<UndoChangeTransform> step =
                UndoManager::CreateCheckpoint<UndoChangeTransform>("Add Point", GetPool());
            if (step.Valid()) {
                step->Add(before, after, selected);
                Record(step);
            }
            ReturnToSelectionTool();
            selection->ClearSelectedControl();
            return Handle<GameObject>();
        }
    }
    Handle<GameObject> region(ObjectTracker::GetInstance()->CreateObject<GameObject>(scene->GetPool()));
    if (!region.Valid()) {
        return region;
    }
    Region bounds;
    // The first point is a real vertex and the second the rubber band, which MouseMoveEvent moves.
    bounds.points = {click, click};
    region->SetBounds(bounds);
    if (Handle<RenderBoundsComponent> drawn = region->AddComponent<RenderBoundsComponent>(); drawn.Valid()) {
        drawn->SetEditMode(RenderBoundsComponent::kFreePolygon);
    }
    // Puts the object's origin at the world origin, so the stage points stored as its bounds while
    // drawing need no conversion.
    region->SetLocalPosition(region->WorldToLocalSpace(Vector2::ZERO));
    scene->AddObject(region);
    // No step is recorded yet; CompleteRegion does that once the shape is final.
    selection->SetSelection(region);
    return region;
}

void Editor::CompleteRegion()
{
    if (!mRegion.Valid()) {
        return;
    }
    Handle<GameObject> region = mRegion;
    Region outline = region->GetBounds();
    if (!outline.points.empty()) {
        outline.points.pop_back();  // the rubber band
    }
    // Fewer than three vertices enclose nothing: no region, no step.
    if (outline.points.size() < 3) {
        // Must come while mRegion is still set, as it removes that object from the scene.
        CancelRegion();
        ReturnToSelectionTool();
        return;
    }
    // The points shift by minus the centre and the object moves to the centre, so the outline
    // stays where it was drawn. For (0,0), (6,0), (0,6) the centroid is (2,2): the points become
    // (-2,-2), (4,-2), (-2,4) and the object sits at (2,2).
    const Vector2 centre = outline.GetCentroid();
    region->SetBounds(outline.ApplyOffset(Vector2::ZERO - centre));
    region->SetLocalPosition(region->WorldToLocalSpace(centre));
    region->AddComponent<HitRegionComponent>();
    if (Handle<SelectionManager> selection = GetSelection(); selection.Valid()) {
        selection->SetSelection(region);
    }
    if (Handle<UndoCreateDeleteObject> step = CreationStep("Create Region", region, GetPool()); step.Valid()) {
        Record(step);
    }
    // Has to be cleared before the tool changes: SetCurrentTool cancels a region still in progress
    // and would take the finished one out of the scene.
    mRegion.Clear();
    ReturnToSelectionTool();
    RefreshObjectList();
}

void Editor::CancelRegion()
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(RootServices(GetPool()));
    if (!mRegion.Valid() || !scene.Valid()) {
        return;
    }
    // Deselected first, so the selection does not keep an object that has left the scene.
    if (Handle<SelectionManager> selection = GetSelection(); selection.Valid()) {
        selection->RemoveSelection(mRegion);
    }
    scene->RemoveObject(mRegion);
    mRegion.Clear();
}

// Text-box tool ---------------------------------------------------------------

Handle<FontAsset> Editor::GetEditorFont() const
{
    Handle<AssetDatabase> assets = RootServices(GetPool()).Get<AssetDatabase>();
    return assets.Valid() ? assets->LoadAsset<FontAsset>(kEditorFontPath, true) : Handle<FontAsset>();
}

Handle<GameObject> Editor::CreateTextBox(const Vector2& position, const Vector2& size)
{
    Handle<FontAsset> font = GetEditorFont();
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(RootServices(GetPool()));
    // Tested before anything is created, so a failure leaves the scene and the selection
    // untouched.
    if (!font.Valid() || font->IsLoadFailed() || !scene.Valid()) {
        return Handle<GameObject>();
    }
    Handle<GameObject> box(ObjectTracker::GetInstance()->CreateObject<GameObject>(scene->GetPool()));
    if (!box.Valid()) {
        return box;
    }
    box->GetName()->Set("Text Box");
    if (Handle<TextComponent> text = box->AddComponent<TextComponent>(); text.Valid()) {
        text->SetFont(font);
        text->SetFontSize(kTextBoxFontSize);
        text->SetTextBoxSize(size);
        text->SetTextKey("Lorem Ipsum");
    }
    if (Handle<RenderBoundsComponent> outline = box->AddComponent<RenderBoundsComponent>(); outline.Valid()) {
        outline->SetEditMode(RenderBoundsComponent::kTextBox);
    }
    box->SetLocalPosition(box->WorldToLocalSpace(position));
    scene->AddObject(box);
    if (Handle<SelectionManager> selection = GetSelection(); selection.Valid()) {
        selection->SetSelection(box);
    }
    // Recorded at creation. The drag that then sizes the box records nothing of its own, so one
    // undo removes the box whatever its size.
    if (Handle<UndoCreateDeleteObject> step = CreationStep("Create Text Box", box, GetPool()); step.Valid()) {
        Record(step);
    }
    return box;
}

void Editor::TextBoxDrag(const Vector2& point)
{
    if (!mTextBox.Valid()) {
        return;
    }
    const float width = point.x - mMouseDown.x;
    const float height = point.y - mMouseDown.y;
    // Only right and down (y grows upward) from the press.
    if (!(width > kTextBoxMinimum && height < -kTextBoxMinimum)) {
        return;
    }
    if (Handle<TextComponent> text = mTextBox->GetComponent<TextComponent>(); text.Valid()) {
        // The height is negative for a downward drag, so its sign is flipped for the size.
        text->SetTextBoxSize({width, -height});
    }
    mTextBox->SetBounds(Region(mTextBox->GetBounds()));
    // The position is the middle between press and pointer. A press at (100,200) dragged to
    // (160,150) gives width 60 and height -50: a 60 by 50 box at (130,175).
    mTextBox->SetPosition({mMouseDown.x + width / 2.0f, mMouseDown.y + height / 2.0f});
}

// Mask tool -------------------------------------------------------------------

void Editor::MaskMouseDown(const Vector2& point)
{
    Handle<SelectionManager> selection = GetSelection();
    // A mask press needs exactly one selected object; otherwise the press is ignored and the mask
    // tool stays current.
    if (!selection.Valid() || selection->GetSelectedCount() != 1) {
        return;
    }
    if (!mMask.Press(selection->GetSelected(0), point)) {
        // The press goes on as the selection tool's: a drag from it is a step.
        ReturnToSelectionTool();
        // Called directly because MouseDownEvent has already dispatched this press. With the tool
        // switched first, the drags and the release that follow reach the selection tool as well.
        SelectionMouseDown(point);
    }
}

// Host notices ----------------------------------------------------------------

void Editor::RefreshUI()
{
    // An undo or redo may have taken selected objects out of the scene.
    if (Handle<SelectionManager> selection = GetSelection(); selection.Valid()) {
        selection->DropObjectsOutsideScene();
    }
    // Sent after the selection is trimmed, so a host that reads it in the callback does not see
    // the dropped objects.
    CallNotice(&HostCallbacks::sceneChanged);
}

void Editor::RefreshObjectList()
{
    CallNotice(&HostCallbacks::objectListChanged);
}

void Editor::RefreshSelectedTool()
{
    CallNotice(&HostCallbacks::selectedToolChanged);
}

// A count of 2 yields true twice and then false. The pause state is not looked at here; that is up
// to the caller.
bool Editor::ConsumeAdvance()
{
    if (mAdvanceCount > 0) {
        --mAdvanceCount;
        return true;
    }
    return false;
}

void Editor::BeginPaste(const Handle<VariableDatabase>& sourceSceneVariables)
{
    mPasting = true;
    // The handle is held until EndPaste, because each translated id is looked up in these
    // variables.
    mPasteSourceVariables = sourceSceneVariables;
}

void Editor::EndPaste()
{
    mPasting = false;
    mPasteSourceVariables.Clear();
}

uint64_t Editor::TranslateVariableToLocalScene(uint64_t variableIdentifier) const
{
    // A scene being read keeps its own ids.
    if (!mPasting || Scene::sSceneLoadInProgress || !mPasteSourceVariables.Valid()) {
        return variableIdentifier;
    }
    const char* name = mPasteSourceVariables->GetName(variableIdentifier);
    // The source scene has no variable with this id, so there is no name to follow.
    if (name == nullptr) {
        return variableIdentifier;
    }
    RootServices root(GetPool());
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(root);
    if (!scene.Valid() || !scene->GetSceneVariables().Valid()) {
        return variableIdentifier;
    }
    uint64_t local = scene->GetSceneVariables()->GetIdentifier(name);
    // Zero means the current scene has no variable of that name. If id 7 is "score" in the source
    // and "score" is 12 here, the result is 12; without a "score" here it stays 7.
    return local != 0 ? local : variableIdentifier;
}

} // namespace KS
