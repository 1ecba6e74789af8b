#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "editor/FrameAnimationUndoBracket.h"
#include "editor/ProgressBarRelay.h"
#include "input/InputManager.h"

namespace KS {

class VariableDatabase;

// Per-frame scene editing of the editor root, and the play-mode pause state
// that the frame driver reads. It hears the editor root's input as a receiver.
class Editor : public InputManager::InputEventReceiver {
public:
    void Init() override;
    void Shutdown() override;

    // The editing work of one frame, run before any root's frame.
    void RunFrame();

    // The editing tools take the mouse here; without them it is not used.
    void MouseDownEvent(float x, float y, int button) override;
    void MouseUpEvent(float x, float y, bool doubleClick, int button) override;
    void MouseDragEvent(float x, float y, float dx, float dy, int button) override;
    void MouseMoveEvent(float x, float y, float dx, float dy) override;
    void MouseScrollEvent(float zoomFactor) override;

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
    void ShowProgressBar(const char* title) { mProgressBar.Show(title); }
    void SetProgressBarStatus(const char* text, float fraction) { mProgressBar.SetStatus(text, fraction); }
    void HideProgressBar() { mProgressBar.Hide(); }
    void FlushProgressBarStatus() { mProgressBar.Flush(); }

    // Tells the host's panes that the scene changed (its scene-changed callback).
    void RefreshUI();

    // Brackets a paste of objects copied from the scene whose variables are
    // given, so their scene variable bindings can follow the names into the
    // current scene.
    void BeginPaste(const Handle<VariableDatabase>& sourceSceneVariables);
    void EndPaste();
    // While pasting and no scene is loading: the id of the current scene's
    // variable named like the source scene's variable with this id. Any other
    // id (no such source variable, no same-named one here) comes back as given.
    uint64_t TranslateVariableToLocalScene(uint64_t variableIdentifier) const;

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
    ProgressBarRelay mProgressBar;
    bool mPaused = false;
    int32_t mAdvanceCount = 0;  // -1 after Init: no step ever requested
    bool mPasting = false;
    Handle<VariableDatabase> mPasteSourceVariables;  // the copied-from scene's; null outside a paste
    FrameAnimationUndoBracket mFrameAnimationBracket;
};

} // namespace KS
