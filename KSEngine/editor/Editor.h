#pragma once

#include <cstdint>
#include <vector>

#include "components/ProgressDisplay.h"
#include "core/Handle.h"
#include "core/Vector2.h"
#include "editor/ActionComponentClipboard.h"
#include "editor/FrameAnimationUndoBracket.h"
#include "editor/MaskTool.h"
#include "editor/ObjectClipboard.h"
#include "editor/ProgressBarRelay.h"
#include "editor/UndoChangeTransform.h"
#include "input/InputManager.h"

namespace KS {

class CameraManager;
class FontAsset;
class GameObject;
class SelectionManager;
class UndoManager;
class UndoChangeAssetPath;
class VariableDatabase;

// The scene editor of the editor root: it hears the root's stage input as a
// receiver and turns it into edits by the current tool (selecting and
// dragging, hit regions, text boxes, zoom, the mask), runs the view keys,
// arrow nudging and deletion every frame, records each change as one undo
// step, and keeps the play-mode pause state that the frame driver reads.
class Editor : public InputManager::InputEventReceiver, public ProgressDisplay {
public:
    enum Tool : int32_t { kSelectionTool = 0, kRegionTool = 1, kTextBoxTool = 2, kZoomTool = 3, kMaskTool = 4 };
    static constexpr int32_t kToolCount = 5;
    // The usage event of choosing the selection tool, which the editor logs
    // too when a tool hands back to it.
    static constexpr const char* kSelectionToolEvent = "Tool_set_selection";
    static constexpr const char* kEditorFontPath = "__Internal/KleeOne-SemiBold.ttf";

    using UsageEventHook = void (*)(const char* name);
    // Installed by the layer that sends usage events.
    static void SetUsageEventHook(UsageEventHook hook);

    void Init() override;
    void Shutdown() override;

    // The editing work of one frame, run before any root's frame.
    void RunFrame();
    // The editor root's exports and account sign-in live above the editor;
    // their work of a frame is installed from there and run by RunFrame.
    using FrameServices = void (*)(int32_t pool);
    static void SetFrameServices(FrameServices services);

    // Stage-space input from the root's input manager.
    void MouseDownEvent(float x, float y, int button) override;
    void MouseUpEvent(float x, float y, bool doubleClick, int button) override;
    void MouseDragEvent(float x, float y, float dx, float dy, int button) override;
    void MouseMoveEvent(float x, float y, float dx, float dy) override;
    void MouseScrollEvent(float zoomFactor) override;

    // Leaving a tool cancels a region being drawn and puts back the pixels
    // of an unfinished mask pick; the zoom tool with Option held resets the view.
    void SetCurrentTool(Tool tool);
    Tool GetCurrentTool() const { return mTool; }
    // As the selection-tool command does, logged, and the host told: a tool
    // finished, or Escape left the mask tool.
    void ReturnToSelectionTool();

    // A "Text Box" object with the editor font, selected and recorded as one
    // step; null without a scene or the font.
    Handle<GameObject> CreateTextBox(const Vector2& position, const Vector2& size);
    // A new region being drawn from the point; or, near an edge of the one
    // selected finished region, a vertex added there ("Add Point") and null.
    Handle<GameObject> CreateRegion(int32_t x, int32_t y);
    // The region drawn so far, without its rubber band, becomes a hit region centred on its outline.
    void CompleteRegion();
    // The unfinished region leaves the scene; nothing is recorded.
    void CancelRegion();
    const Handle<GameObject>& GetRegionInProgress() const { return mRegion; }
    const Handle<GameObject>& GetTextBoxInProgress() const { return mTextBox; }
    const MaskTool& GetMaskTool() const { return mMask; }

    // The zoom, then the pan back to the viewport centre.
    void RecenterTo(float zoom);
    // Zoom 1; the pan stays.
    void ResetZoom();
    // The font of new text boxes and the rulers.
    Handle<FontAsset> GetEditorFont() const;

    // While paused, running games are drawn but not advanced.
    bool IsPlayerPaused() const { return mPaused; }
    void SetPlayerPaused(bool paused) { mPaused = paused; }
    // Frames still to advance while paused; a new request replaces, it does not add.
    void SetAdvanceCount(int32_t count) { mAdvanceCount = count; }
    int32_t GetAdvanceCount() const { return mAdvanceCount; }
    // True, using up one pending single step, when one is pending.
    bool ConsumeAdvance();
    // The host's progress bar. Show runs on the main thread; status and hide may
    // be posted from any thread and reach the host at the start of RunFrame.
    void ShowProgressBar(const char* title) override { mProgressBar.Show(title); }
    void SetProgressBarStatus(const char* text, float fraction) override { mProgressBar.SetStatus(text, fraction); }
    void HideProgressBar() override { mProgressBar.Hide(); }
    void FlushProgressBarStatus() { mProgressBar.Flush(); }

    // Re-links the root's assets whose files moved (AssetPathRepair), recording
    // each in undo when it is valid; false when none was re-linked.
    bool FixBrokenAssetPaths(const Handle<UndoChangeAssetPath>& undo);

    // The host's scene-changed, object-list-changed and selected-tool-changed callbacks.
    void RefreshUI();
    void RefreshObjectList();
    void RefreshSelectedTool();

    // Brackets a paste of objects copied from the scene whose variables are
    // given, so their scene variable bindings can follow the names into the
    // current scene.
    void BeginPaste(const Handle<VariableDatabase>& sourceSceneVariables);
    void EndPaste();
    // While pasting and no scene is loading: the id of the current scene's
    // variable named like the source scene's variable with this id. Any other
    // id (no such source variable, no same-named one here) comes back as given.
    uint64_t TranslateVariableToLocalScene(uint64_t variableIdentifier) const;

    // Copies, cuts, pastes and duplicates of objects; kept across scene changes.
    ObjectClipboard& GetObjectClipboard() { return mObjectClipboard; }
    // One copied action or component, and the catalogue of action types.
    ActionComponentClipboard& GetActionComponentClipboard() { return mActionComponentClipboard; }

    // A zoom the stage can use: finite and positive, with every pick
    // distance divided by it and every size multiplied by it finite, so the
    // view can always come back.
    static bool IsUsableZoom(float zoom);
    // The sprite-animation undo bracket: edits of one object of this root
    // between the two calls become one step, named name, when they changed
    // anything. A begin while a bracket is open is ignored.
    void BeginFrameAnimationUndo(uint64_t objectID, const char* name)
    {
        mFrameAnimationBracket.Begin(GetPool(), objectID, name);
    }
    void CommitFrameAnimationUndo() { mFrameAnimationBracket.Commit(GetPool()); }
    // Closes the bracket without a step.
    void CancelFrameAnimationUndo() { mFrameAnimationBracket.Cancel(); }

private:
    bool IsKeyHeld(int32_t key) const;
    // Zooms by the factor about the stage point unless that leaves the usable range.
    void ChangeZoom(float factor, const Vector2& about) const;
    void RunViewKeys(const InputManager& input);
    void PanToSelection() const;
    void RunKeyboardEditing(const InputManager& input);
    // The nudge of this frame in stage units.
    Vector2 KeyboardMove(const InputManager& input) const;
    void RecordKeyboardMove();
    void DeleteSelection();
    // The selected objects as they are now, for the step their move makes.
    std::vector<UndoChangeTransform::Transform> CaptureSelection() const;

    // The selection, and the points of selected paths, as they are at the press.
    void CaptureDragged();
    void SelectionMouseDown(const Vector2& point);
    void SelectionMouseUp(const Vector2& point);
    // The "Drag" step of what the press captured, when the pointer or anything captured moved.
    void RecordDrag(const Vector2& point, SelectionManager& selection);
    void RegionMouseUp(const Vector2& point, bool doubleClick);
    void TextBoxDrag(const Vector2& point);
    void MaskMouseDown(const Vector2& point);
    // One step, when the root records them; the step must be valid.
    void Record(const Handle<UndoManager::Checkpoint>& step) const;
    Handle<UndoManager> GetUndo() const;
    Handle<SelectionManager> GetSelection() const;
    Handle<CameraManager> GetCamera() const;

    ProgressBarRelay mProgressBar;
    Tool mTool = kSelectionTool;
    Handle<GameObject> mRegion;   // the region being drawn
    Handle<GameObject> mTextBox;  // the text box being sized
    Vector2 mMouseDown;           // stage, of the last primary press
    bool mKeyboardMoveActive = false;
    std::vector<UndoChangeTransform::Transform> mDragStart;   // one per object of mDragObjects
    std::vector<Handle<GameObject>> mDragObjects;             // what a drag from the press may move
    // Apart from the press's: a drag that starts during a nudge records the nudge first.
    std::vector<UndoChangeTransform::Transform> mNudgeStart;
    std::vector<Handle<GameObject>> mKeyboardMoved;  // the selection when the nudge began
    MaskTool mMask;
    bool mPaused = false;
    int32_t mAdvanceCount = 0;  // -1 after Init: no step ever requested
    bool mPasting = false;
    Handle<VariableDatabase> mPasteSourceVariables;  // the copied-from scene's; null outside a paste
    FrameAnimationUndoBracket mFrameAnimationBracket;
    ObjectClipboard mObjectClipboard;
    ActionComponentClipboard mActionComponentClipboard;
};

} // namespace KS
