#pragma once

#include "panes/Canvas.h"
#include "panes/ImImageSpriteSheet.h"
#include "panes/Sequentity.h"
#include "panes/SpriteCellSelection.h"
#include "panes/SpriteClipEdits.h"

#include "api/FrameAnimationCommands.h"
#include "shell/ModalDialog.h"
#include "shell/Pane.h"
#include "shell/PaneIdentifiers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KS {

// The floating "Sprite Animation Tool" of one object: its image cut into
// cells on the Sprites tab, and its sprite animation's clips played and
// edited on the Animate tab (Preview, Sprite Library, Timeline). Every user
// action is one undo step: an edit opens the frame-animation bracket with its
// name, the first name of a frame wins, drags keep it open until the button
// is released. Changes from elsewhere (undo, tools) raise the component's edit
// revision, and the pane reloads keeping its timeline view. It closes itself,
// writing nothing, when its object or component goes. Main thread.
class AnimationEditorPane : public Pane {
public:
    static constexpr uint32_t kIdentifier = FourCC("ANED");
    static constexpr const char* kTitle = "Sprite Animation Tool";
    static constexpr float kListerWidth = 100.0f;

    enum Tool : int32_t { kSelectTool = 0, kPanTool = 1, kSplitTool = 2, kDrawTool = 3 };

    explicit AnimationEditorPane(uint64_t objectID);
    ~AnimationEditorPane() override;

    // The open editor of that object, the last one opened; null for none.
    static AnimationEditorPane* FindEditorPane(uint64_t objectID);

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;
    void EndPane(const EditorUIFrameParameters& parameters) override;

    uint64_t GetObjectID() const { return mObjectID; }
    // The window's ImGui name: the title, told apart per object.
    const char* GetWindowName() const { return mWindowName.c_str(); }
    // The nested windows' names, likewise.
    std::string SpriteSheetWindow() const { return Nested("Sprite Sheet"); }
    std::string PreviewWindow() const { return Nested("Preview"); }
    std::string LibraryWindow() const { return Nested("Sprite Library"); }
    std::string TimelineWindow() const { return Nested("Timeline##AnimEditorTimeline"); }

    const SpriteCellSelection& GetCells() const { return mCells; }
    const Sequentity::SeqRegistry& GetSequencer() const { return mSequencer; }
    int GetCurrentClip() const { return mCurrentClip; }
    int GetActiveTab() const { return mActiveTab; }
    int GetTool() const { return mTool; }
    const std::vector<int>& GetEventSelection() const { return mEventSelection; }
    float GetDefaultFrameTime() const { return mDefaultFrameTime; }
    const Canvas& GetCanvas() const { return mCanvas; }

private:
    std::string Nested(const char* name) const;
    ImGuiID DockId(const char* name) const;
    void UpdateContents();
    void ClaimKeyboard();
    bool OwnsKeyboard() const;
    static bool DeletePressed(); // Delete or Backspace, with key repeat
    static bool TextInputActive();

    // Undo bracket.
    void OpenUndo(const char* name);
    void OpenDragUndo(const char* name);
    void CloseUndo();

    // Cells.
    void LoadCellsFromComponent(bool generateIfEmpty);
    void SaveCellsToComponent();
    void MarkCellsDirty() { mCellsDirty = true; }
    void ReloadAfterUndo();
    // The pane's own edits raise the revision too: they are no reason to reload.
    void AbsorbOwnEdits();
    void SetupInitialDocking();

    // Sprites tab.
    void DrawCanvas();
    void DrawCanvasOverlay();
    void FrameSpriteSheet();
    void DrawSpriteTools();
    void DrawToolButton(const char* icon, const char* id, Tool tool, const ImVec2& at);
    void UpdateSelection();
    void UpdateDragMode();
    void UpdateSplittingMode();
    void UpdateDrawingMode();
    void DeleteSelectedCells();
    void ShowCutSpritesDialog();
    static void DrawCutSpritesContent(void* pane);
    void CutSpritesDialogClosed(const ModalDialog::ReturnValues& answer);
    void ClickCellSelection(int cell, bool fromLibrary);
    int GetCellIndexFromPoint(const ImVec2& screen) const;

    // Animate tab.
    void DrawPreview();
    float GetPreviewScale(const ImVec2& available) const;
    void DrawPreviewFrame(const FrameRectInfo& rect, const ImVec2& origin, const ImVec2& area, float scale,
                          float alpha);
    void DragCurrentFramePivot(const ImVec2& origin, const ImVec2& area, float scale);
    void ResetCurrentFramePivot();
    void DrawSpriteNav();

    // Timeline.
    void DrawTimeline(FrameAnimationInfo& info);
    void DrawTransport(const AnimationSequenceInfo& clip);
    void SetupTimeline();
    void RebuildTimelineKeepingView();
    void ResizeTimelineToFit(float length);
    void UpdateFramesFromTimeline();
    int GetTimelineSlotFromScreenX(int clip, float x) const;
    void AddCellsToSequence(int clip, const std::vector<int>& cells, int slot);
    void DrawClipButtons(FrameAnimationInfo& info);
    void DeleteCurrentClip(FrameAnimationInfo& info);
    void DuplicateCurrentClip();
    void ShowAddClipDialog();
    static void DrawAddClipContent(void* pane);
    void DrawFrameTimeField();
    void AddClipDialogClosed(const ModalDialog::ReturnValues& answer);
    float GetFrameTimeForSequence(int clip) const;
    void DrawPlayModePopup();
    void RefreshTrackBadges();
    void DrawFrameMenu();
    void DrawEventProperties();
    void HandleSpriteDrop();
    void ClickEventSelection(int clip, int index);
    void DeselectEvents();
    void ApplyEventSelectionToTimeline();
    void DeleteSelectedEvents();
    bool IsClip(int clip) const { return mEdits.IsClip(clip); }
    int ClipCount() const;

    uint64_t mObjectID;
    std::string mWindowName;
    std::vector<int> mPendingCells; // dropped on the timeline, waiting for "Add Clip"
    bool mFirstFrame = true;        // the timeline's width and track-count checks wait a frame
    int32_t mTool = kSelectTool;
    int32_t mCutMethod = 0; // 0 "Automatic", 1 "Fixed Size"
    bool mOverToolsPanel = false;
    bool mPlaying = false;
    bool mWasPlaying = false;
    float mDefaultFrameTime = 0.06f;              // seconds
    uint8_t mFrameTimeUnit = 0;                   // 0 seconds, 1 frames per second
    float mTimelineWidth = 0.0f;                  // the sequencer's event area, points
    bool mAddingFromDrop = false;
    bool mDraggingSprite = false; // the sprite being dragged comes from this pane's library
    bool mOwnsKeyboard = false;
    bool mCellsDirty = false;
    bool mOnionSkin = false;
    float mSpriteLibrarySize = 64.0f; // points, 24..256
    int32_t mActiveTab = 0;           // 0 Sprites, 1 Animate
    bool mDockingSetUp = false;
    bool mCanvasFramed = false;
    ImVec2 mContentSize{0.0f, 0.0f};
    int32_t mFixedCutSize[2] = {0, 0};
    ImImageSpriteSheet mSheet;
    TextureRecord mSheetTexture;
    SpriteCellSelection mCells;
    std::vector<bool> mCanvasHovered;  // per cell, this frame
    std::vector<bool> mLibraryHovered; // per cell, last frame
    std::vector<bool> mScrollIntoView; // per cell: the library scrolls to it once
    int mCurrentClip = -1;
    bool mUndoOpen = false;
    bool mDragUndo = false;
    int32_t mSeenRevision = 0;
    SpriteClipEdits mEdits;

    // Timeline state.
    int mFrameMenuTarget[2] = {-1, -1};
    int mEventSelectionTrack = -1;
    std::vector<int> mEventSelection;
    int mEventAnchor = -1;
    bool mOverPropertiesBox = false;
    int mPlayModeTarget = -1;
    int mLastSelectedFrame[2] = {-1, -1};
    char mNewClipName[256] = {};
    Sequentity::SeqRegistry mSequencer;
    Canvas mCanvas;
};

} // namespace KS
