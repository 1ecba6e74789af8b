/*
 * Edits the sprite cells of one object's image and the animation clips made from them, on a tab
 * for the sheet and a tab for preview, library and timeline. The constructor loads the image and
 * cells; from then on each frame draws the active tab and brings the selected clip in line with
 * the component. Changed cells are held in mCells and written back near the end of the frame,
 * inside any undo step still open. An edit revision, noted after the pane's own writes, shows when
 * something else changed the component and the cells and timeline must be reloaded.
 */
#include "panes/AnimationEditorPane.h"

#include "panes/PaneRows.h"
#include "panes/SpriteCellRects.h"

#include "api/ConstructionCommands.h"
#include "shell/Dock.h"
#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/DragPayloads.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/Toggle.h"
#include "widgets/WidgetServices.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace KS {

namespace {

constexpr float kPaneWidth = 680.0f;
constexpr float kPaneHeight = 740.0f;
// Below this content height the initial docking layout is put off, as EndPane tests.
constexpr float kDockingMinHeight = 100.0f;
constexpr float kFrameMinCanvas = 100.0f;
constexpr float kFitShare = 0.9f;
constexpr float kCanvasGrid = 64.0f;
constexpr int kCanvasBackgroundSlot = 59;
// Smallest divisor used when a pointer movement is turned into a pivot movement.
constexpr float kMinPreviewScale = 0.0001f;
constexpr float kOnionSkinAlpha = 0.3f;
constexpr float kMinLibrarySize = 24.0f;
constexpr float kMaxLibrarySize = 256.0f;
constexpr ImU32 kOutsideImage = IM_COL32(0, 0, 0, 90);
constexpr ImU32 kCellSelectedFill = IM_COL32(42, 80, 156, 128);
constexpr float kCellRounding = 3.0f;
constexpr ImGuiWindowFlags kStillWindow = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

// Can be null, so the callers test it before use.
EditorUI* Shell() { return WidgetServices::GetEditorUI(); }

void MarkSceneDirty() {
    if (EditorUI* editor = Shell())
        editor->UpdateSceneDirty();
}

ImVec2 Add(const ImVec2& a, const ImVec2& b) { return ImVec2(a.x + b.x, a.y + b.y); }

// The window, or one begun inside it, has the focus or the pointer.
bool WindowTakesInput(const char* name) {
    const ImGuiContext& g = *GImGui;
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    if (window == nullptr)
        return false;
    // Comparing root windows lets a child window, such as the canvas or the library's list, count
    // as its parent.
    auto within = [window](const ImGuiWindow* w) { return w != nullptr && w->RootWindow == window; };
    return within(g.NavWindow) || within(g.HoveredWindow);
}

} // namespace

AnimationEditorPane::AnimationEditorPane(uint64_t objectID)
    : Pane(kTitle, kIdentifier, true), mObjectID(objectID), mEdits(objectID, false) {
    char name[96];
    // ImGui takes a window's ID from the part after the three hashes, so the title is free to
    // change and two objects get separate windows. Object 0x2a gives the ID part
    // ANED000000000000002a.
    std::snprintf(name, sizeof name, "%s###ANED%016" PRIx64, kTitle, objectID);
    mWindowName = name;
    // Set on the timeline library's theme, not on this pane's sequencer.
    Sequentity::ListerTheme.width = kListerWidth;
    const unsigned char* pixels = nullptr;
    int32_t width = 0, height = 0;
    GetImageAsset(objectID, &pixels, &width, &height);
    // Without a usable image no texture is made and no cells are loaded.
    if (pixels != nullptr && width > 0 && height > 0) {
        ImTextureID texture = nullptr;
        EditorUI* editor = Shell();
        if (editor != nullptr && editor->Hooks().createImageTexture != nullptr) {
            mSheetTexture = editor->Hooks().createImageTexture(pixels, width, height);
            if (mSheetTexture.handle != kNoTexture)
                texture = reinterpret_cast<ImTextureID>(uintptr_t(mSheetTexture.handle) | ImGui_BgFX::kAlphaBlendFlag);
        }
        mSheet.SetImage(pixels, width, height, texture);
        // Cells may be generated only here, on opening. The reload after an undo passes false, so
        // a list that was undone to empty stays empty.
        LoadCellsFromComponent(true);
    }
    // What is there now is loaded; only later changes reload.
    mSeenRevision = GetFrameAnimationEditRevision(objectID);
}

// Gives back what the pane holds outside itself: a question still open in the modal dialog, and
// the texture made in the constructor. Both need the shell, which may be gone already.
AnimationEditorPane::~AnimationEditorPane() {
    EditorUI* editor = Shell();
    // A question this pane asked draws with it: it goes unanswered.
    if (editor != nullptr && editor->GetStaticPane(kAlertPane) != nullptr)
        editor->GetModalDialog().CloseIfContentOf(this);
    if (mSheetTexture.handle != kNoTexture && editor != nullptr && editor->Hooks().releaseImageTexture != nullptr)
        editor->Hooks().releaseImageTexture(mSheetTexture);
}

// Returns the popup pane that edits this object, or null. The identifier is compared first,
// because the cast to this class is valid only for panes that carry it.
AnimationEditorPane* AnimationEditorPane::FindEditorPane(uint64_t objectID) {
    EditorUI* editor = Shell();
    if (editor == nullptr)
        return nullptr;
    AnimationEditorPane* found = nullptr;
    for (Pane* pane : editor->GetPopupPanes())
        if (pane->GetIdentifier() == kIdentifier && static_cast<AnimationEditorPane*>(pane)->mObjectID == objectID)
            found = static_cast<AnimationEditorPane*>(pane);
    return found;
}

// Makes a nested window's name unique to the object, so that two of these panes do not share
// windows. The suffix stays hidden behind the double hash: "A" becomes "A##" and 16 hex digits,
// while "A##b" already has the marker and gets "_" and the digits.
std::string AnimationEditorPane::Nested(const char* name) const {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%s%016" PRIx64, std::strstr(name, "##") ? "_" : "##", mObjectID);
    return std::string(name) + suffix;
}

// Seeds the hash with the object's ID instead of ImGui's ID stack. UpdateContents and
// SetupInitialDocking can therefore name the same node from different places, while each object
// has its own nodes.
ImGuiID AnimationEditorPane::DockId(const char* name) const {
    return ImHashStr(name, 0, ImHashData(&mObjectID, sizeof mObjectID));
}

int AnimationEditorPane::ClipCount() const {
    FrameAnimationInfo info;
    return GetFrameAnimationInfo(&info, mObjectID)->sequenceCount;
}

// ---------------------------------------------------------------------------
// Frame steps

void AnimationEditorPane::BeginPane(const EditorUIFrameParameters&) {
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(kPaneWidth, kPaneHeight), ImGuiCond_FirstUseEver);
    bool open = IsOpen();
    SimpleWidgets::BeginShadowedWindow(mWindowName.c_str(), &open, 0);
    // Hands the flag given to the window back to the pane; EndPane cleans up in the same frame if
    // the pane has closed.
    SetOpen(open);
}

void AnimationEditorPane::UpdatePane(EditorUIFrameParameters&) {
    if (!ObjectHasFrameAnimation(mObjectID)) {
        // The object or its component went: nothing of the open step is written.
        mPlaying = false;
        if (mUndoOpen)
            CancelFrameAnimationUndo();
        // Cleared before the pane closes, so that EndPane neither stops an animation that no
        // longer exists nor commits the step cancelled above.
        mUndoOpen = mDragUndo = false;
        SetOpen(false);
        return;
    }
    UpdateContents();
}

void AnimationEditorPane::EndPane(const EditorUIFrameParameters& parameters) {
    if (!IsOpen()) {
        // Playback started in the pane must not go on after it closes, so the clip is stopped and
        // put back to its start state.
        if (mPlaying) {
            StopFrameAnimation(mObjectID);
            ResetFrameAnimation(mObjectID);
            mPlaying = false;
        }
        // A drag may still be held when the pane closes. CloseUndo would then not run again for
        // it, so the step is committed here.
        if (mUndoOpen)
            CommitFrameAnimationUndo();
        mUndoOpen = mDragUndo = false;
    }
    // Done once, when the content area has a real size, because the nodes are sized from it. It
    // runs after the frame's dock spaces were submitted, so the layout shows from the next frame
    // on.
    if (!mDockingSetUp && mContentSize.y > kDockingMinHeight) {
        SetupInitialDocking();
        mDockingSetUp = true;
    }
    mFirstFrame = false;
    Pane::EndPane(parameters);
}

// Runs one frame in a fixed order: input ownership, reload after outside changes, the active tab,
// the clip selection, then writing back. The last steps depend on each other, so their order
// should be kept.
void AnimationEditorPane::UpdateContents() {
    // Set while this pane's library is the source; kept until the drop is delivered.
    if (!GImGui->DragDropActive)
        mDraggingSprite = false;
    mOwnsKeyboard = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows) ||
                    ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);
    // The nested windows are begun by name through Dock::Begin, so focus or hover on them is asked
    // for one by one besides the pane's own window.
    for (const std::string& nested : {SpriteSheetWindow(), PreviewWindow(), LibraryWindow(), TimelineWindow()})
        mOwnsKeyboard = mOwnsKeyboard || WindowTakesInput(nested.c_str());
    if (mOwnsKeyboard && Shell() != nullptr)
        Shell()->SetPaneCapturesKeyboard();

    // Comes before the component's state is read and drawn, so the frame does not use cells or a
    // clip index from before an undo.
    ReloadAfterUndo();
    FrameAnimationInfo info;
    GetFrameAnimationInfo(&info, mObjectID);
    mWasPlaying = mPlaying;
    mPlaying = info.playing != 0;

    mContentSize = ImGui::GetContentRegionAvail();
    // Leaves out the height of the tab bar; the rest is what the dock nodes get.
    mContentSize.y -= ImGui::GetFrameHeight();

    // The tab items submit only their dock space and note which tab is active. The windows docked
    // there are drawn after the tab bar has ended.
    if (ImGui::BeginTabBar("AnimationEditorTabs")) {
        if (ImGui::BeginTabItem("Sprites")) {
            mActiveTab = 0;
            Dock::DockSpace(DockId("AnimEditorSpritesDock"), ImVec2(0.0f, 0.0f), Dock::DockNodeFlags_HiddenTabBar);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Animate")) {
            mActiveTab = 1;
            Dock::DockSpace(DockId("AnimEditorAnimateDock"), ImVec2(0.0f, 0.0f), Dock::DockNodeFlags_HiddenTabBar);
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    if (mActiveTab == 0) {
        DrawCanvas();
    } else {
        DrawPreview();
        DrawSpriteNav();
        DrawTimeline(info);
    }

    // Read again, because drawing the tab may have added, removed or selected clips.
    GetFrameAnimationInfo(&info, mObjectID);
    // One track stands for each clip, so differing counts mean that the timeline is out of date.
    // The first frame is left out.
    if (!mFirstFrame && size_t(info.sequenceCount) != mSequencer.tracks.size())
        SetupTimeline();
    // A valid selection in the component wins. Otherwise a pane without a clip takes the first
    // one, and an index beyond the end moves to the last: index 3 with 2 clips becomes 1, and with
    // no clips it becomes -1.
    if (info.currentSequence >= 0 && info.currentSequence != mCurrentClip) {
        mCurrentClip = info.currentSequence;
    } else if (mCurrentClip == -1 && info.sequenceCount > 0) {
        SelectSequence(mObjectID, 0);
        mCurrentClip = 0;
    } else if (mCurrentClip >= info.sequenceCount) {
        mCurrentClip = info.sequenceCount - 1;
    }
    // The cells are saved before the undo step closes, so that they belong to it. The revision is
    // noted last; noted earlier, this pane's own writes would look like outside changes and cause
    // a reload in the next frame.
    if (mCellsDirty) {
        SaveCellsToComponent();
        mCellsDirty = false;
    }
    CloseUndo();
    AbsorbOwnEdits();
    ClaimKeyboard();
}

void AnimationEditorPane::ClaimKeyboard() {
    // The item tests cover all of ImGui, not just this pane.
    if (mOwnsKeyboard || ImGui::IsAnyItemActive() || ImGui::IsAnyItemFocused()) {
        ImGui::GetIO().WantCaptureKeyboard = true;
        // The flag set above holds for the current frame; this call asks for the same in the next
        // one.
        ImGui::CaptureKeyboardFromApp(true);
    }
}

bool AnimationEditorPane::TextInputActive() { return ImGui::GetIO().WantTextInput; }

bool AnimationEditorPane::DeletePressed() {
    // Both keys repeat while held down.
    return ImGui::IsKeyPressedMap(ImGuiKey_Delete, true) || ImGui::IsKeyPressedMap(ImGuiKey_Backspace, true);
}

// Gives way to text fields, so that Backspace while typing a name does not delete cells or other
// selected things.
bool AnimationEditorPane::OwnsKeyboard() const { return mOwnsKeyboard && !TextInputActive(); }

// ---------------------------------------------------------------------------
// Undo bracket

void AnimationEditorPane::OpenUndo(const char* name) {
    if (mUndoOpen)
        return;
    // Cell changes made before this step are written first, so they are not counted as part of it.
    if (mCellsDirty) {
        SaveCellsToComponent();
        mCellsDirty = false;
    }
    BeginFrameAnimationUndo(mObjectID, name);
    mUndoOpen = true;
}

// For edits that span frames while the left button is held. Called again in every frame of the
// drag, it keeps the first step, so the whole drag is undone at once.
void AnimationEditorPane::OpenDragUndo(const char* name) {
    OpenUndo(name);
    mDragUndo = true;
}

void AnimationEditorPane::CloseUndo() {
    // An ordinary step ends with the frame that opened it; a drag step waits until the left button
    // is up.
    if (!mUndoOpen || (mDragUndo && ImGui::IsMouseDown(ImGuiMouseButton_Left)))
        return;
    mUndoOpen = mDragUndo = false;
    CommitFrameAnimationUndo();
}

// ---------------------------------------------------------------------------
// Cells

void AnimationEditorPane::LoadCellsFromComponent(bool generateIfEmpty) {
    // The qualifier picks the free function, as the bare name would find this member itself.
    // Sorting changes the cells' indices, so the selection is dropped afterwards.
    mCells.cells = KS::LoadCellsFromComponent(mObjectID, mSheet, generateIfEmpty);
    mCells.SortCellsInSheetOrder();
    mCells.DeselectAll();
}

// Writes the whole list in its current order, so the component ends up with exactly the cells held
// here, or with none if the list is empty.
void AnimationEditorPane::SaveCellsToComponent() {
    std::vector<FrameRectInfo> rects;
    rects.reserve(mCells.cells.size());
    for (const ImImageSpriteCell& cell : mCells.cells)
        rects.push_back(FrameRectFromCell(cell));
    SetAuthoringRects(mObjectID, rects.data(), int(rects.size()));
    MarkSceneDirty();
}

void AnimationEditorPane::AbsorbOwnEdits() { mSeenRevision = GetFrameAnimationEditRevision(mObjectID); }

// The revision is noted at the end of each drawn frame, so a different one at the start of the
// next means a change from elsewhere, such as an undo. Cells, event selection and timeline are
// then rebuilt from the component.
void AnimationEditorPane::ReloadAfterUndo() {
    const int32_t revision = GetFrameAnimationEditRevision(mObjectID);
    if (revision == mSeenRevision)
        return;
    mSeenRevision = revision;
    const int count = ClipCount();
    // The clip may be gone after the change. With no clips left this gives -1, and the selection
    // below is skipped.
    if (mCurrentClip >= count)
        mCurrentClip = count - 1;
    LoadCellsFromComponent(false);
    DeselectEvents();
    if (mCurrentClip >= 0)
        SelectSequence(mObjectID, mCurrentClip);
    RebuildTimelineKeepingView();
}

// Builds the starting layout of both tabs. The names passed to DockId must be those used for the
// dock spaces in UpdateContents, or the windows would dock into nodes that are not drawn.
void AnimationEditorPane::SetupInitialDocking() {
    const ImGuiID sprites = DockId("AnimEditorSpritesDock");
    // The dock space may already exist under this ID from the frame just drawn, so it is removed
    // before it is built anew.
    Dock::DockBuilderRemoveNode(sprites);
    Dock::DockBuilderAddNode(sprites, Dock::DockNodeFlags_DockSpace | Dock::DockNodeFlags_HiddenTabBar);
    Dock::DockBuilderSetNodeSize(sprites, mContentSize);
    Dock::DockBuilderDockWindow(SpriteSheetWindow().c_str(), sprites);
    Dock::DockBuilderFinish(sprites);

    const ImGuiID animate = DockId("AnimEditorAnimateDock");
    Dock::DockBuilderRemoveNode(animate);
    Dock::DockBuilderAddNode(animate, Dock::DockNodeFlags_DockSpace | Dock::DockNodeFlags_HiddenTabBar);
    Dock::DockBuilderSetNodeSize(animate, mContentSize);
    ImGuiID upper = 0, lower = 0, left = 0, right = 0;
    // The upper half is split again: of a width of 500, about 180 goes to the preview and 320 to
    // the library. The timeline takes the full width below.
    Dock::DockBuilderSplitNode(animate, ImGuiDir_Up, 0.5f, &upper, &lower);
    Dock::DockBuilderSplitNode(upper, ImGuiDir_Left, 0.36f, &left, &right);
    Dock::DockBuilderDockWindow(PreviewWindow().c_str(), left);
    Dock::DockBuilderDockWindow(LibraryWindow().c_str(), right);
    Dock::DockBuilderDockWindow(TimelineWindow().c_str(), lower);
    Dock::DockBuilderFinish(animate);
}

// ---------------------------------------------------------------------------
// Sprites tab

void AnimationEditorPane::DrawCanvas() {
    if (Dock::Begin(SpriteSheetWindow().c_str(), nullptr, kStillWindow)) {
        ImGui::BeginChild("SpriteCanvas_Child", ImVec2(0.0f, 0.0f), false, kStillWindow);
        mCanvas.UpdateInput();
        mCanvas.BeginCanvas();
        // Sets zoom and pan, so it has to run before the first conversion from canvas to screen.
        FrameSpriteSheet();
        mCanvas.Draw(kCanvasGrid, ImGui::ColorConvertFloat4ToU32(EditorColors::Get(kCanvasBackgroundSlot)),
                     IM_COL32_WHITE);
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        const ImVec2 imageMin = mCanvas.CanvasToScreen(ImVec2(0.0f, 0.0f));
        const ImVec2 imageMax = mCanvas.CanvasToScreen(ImVec2(float(mSheet.GetWidth()), float(mSheet.GetHeight())));
        const ImVec2 canvasMax = Add(mCanvas.origin, mCanvas.size);
        // Darkens what lies outside the image. The left and right strips take the full height, the
        // upper and lower ones only the image's width, so the translucent areas do not overlap and
        // darken the corners twice.
        drawList->AddRectFilled(mCanvas.origin, ImVec2(imageMin.x, canvasMax.y), kOutsideImage);
        drawList->AddRectFilled(ImVec2(imageMax.x, mCanvas.origin.y), canvasMax, kOutsideImage);
        drawList->AddRectFilled(ImVec2(imageMin.x, mCanvas.origin.y), ImVec2(imageMax.x, imageMin.y), kOutsideImage);
        drawList->AddRectFilled(ImVec2(imageMin.x, imageMax.y), ImVec2(imageMax.x, canvasMax.y), kOutsideImage);
        DrawCanvasOverlay();
        mSheet.DrawFullImage(drawList, imageMin, mCanvas.zoom);
        if (mTool == kSelectTool)
            mCanvas.DrawTooling(IM_COL32(0, 0, 128, 64), IM_COL32(0, 0, 128, 255), true);
        else if (mTool == kDrawTool)
            mCanvas.DrawTooling(IM_COL32(40, 190, 90, 60), IM_COL32(40, 220, 100, 255), false);
        DrawSpriteTools();
        // Needs the keyboard as well as a selection, so the key is left alone while another pane
        // or a text field has it.
        if (DeletePressed() && OwnsKeyboard() && !mCells.selection.empty())
            DeleteSelectedCells();
        if (!mOverToolsPanel && mCanvas.hovered) {
            if (mTool == kPanTool)
                ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
            else if (mTool == kSplitTool)
                ImGui::SetMouseCursor(ImGui::GetIO().KeyShift ? ImGuiMouseCursor_ResizeNS : ImGuiMouseCursor_ResizeEW);
        }
        // The tools are held off over their own panel, so a click on a tool button does not also
        // select, draw or split on the sheet below.
        if (!mOverToolsPanel) {
            switch (mTool) {
            case kPanTool: UpdateDragMode(); break;
            case kDrawTool: UpdateDrawingMode(); break;
            case kSplitTool: UpdateSplittingMode(); break;
            default: UpdateSelection(); break;
            }
        }
        mCanvas.EndCanvas();
        ImGui::EndChild();
    }
    Dock::End();
}

void AnimationEditorPane::FrameSpriteSheet() {
    const float w = float(mSheet.GetWidth()), h = float(mSheet.GetHeight());
    // Waits until the canvas has a useful size and then frames the sheet once, leaving the user's
    // later zoom and pan alone. Written as negated comparisons, the tests also turn away a size
    // that is not a number.
    if (mCanvasFramed || !(mCanvas.size.x > kFrameMinCanvas) || !(mCanvas.size.y > kFrameMinCanvas) || w <= 0.0f ||
        h <= 0.0f)
        return;
    // Fills 90 percent of the tighter direction but never shrinks the image. A 128 by 64 sheet on
    // a 640 by 480 canvas gets 0.9 * min(5, 7.5) = 4.5 and a pan of 32 and 96. A sheet 2000 wide
    // stays at zoom 1 with a horizontal pan of -680, so its middle is shown.
    mCanvas.zoom = std::max(kFitShare * std::min(mCanvas.size.x / w, mCanvas.size.y / h), 1.0f);
    mCanvas.pan = ImVec2((mCanvas.size.x - mCanvas.zoom * w) * 0.5f, (mCanvas.size.y - mCanvas.zoom * h) * 0.5f);
    mCanvasFramed = true;
}

void AnimationEditorPane::DrawCanvasOverlay() {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // The number of cells may have changed since the flags were filled; the resize keeps the
    // loop's indices valid and new entries start unhovered.
    mLibraryHovered.resize(mCells.cells.size(), false);
    mCanvasHovered.resize(mCells.cells.size(), false);
    for (size_t i = 0; i < mCells.cells.size(); ++i) {
        const ImImageSpriteCell& cell = mCells.cells[i];
        const ImVec2 from = mCanvas.CanvasToScreen(ImVec2(float(cell.x), float(cell.y)));
        const ImVec2 to = mCanvas.CanvasToScreen(ImVec2(float(cell.x + cell.width), float(cell.y + cell.height)));
        // A black outline for every cell; the white one of a hovered cell is drawn over it at the
        // same place.
        drawList->AddRect(from, to, IM_COL32_BLACK, kCellRounding, 0, 2.0f);
        if (cell.flags & ImImageSpriteCell::kSelected)
            drawList->AddRectFilled(from, to, kCellSelectedFill, kCellRounding);
        if (mCanvasHovered[i] || mLibraryHovered[i])
            drawList->AddRect(from, to, IM_COL32_WHITE, kCellRounding, 0, 2.0f);
    }
}

// ---------------------------------------------------------------------------
// Preview

void AnimationEditorPane::DrawPreview() {
    if (Dock::Begin(PreviewWindow().c_str(), nullptr, 0)) {
        AnimationSequenceInfo clip{};
        g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
        if (IsClip(mCurrentClip)) {
            GetAnimationSequenceInfo(&clip, mObjectID, mCurrentClip);
            ImGui::TextUnformatted(clip.name != nullptr ? clip.name : "");
        } else {
            ImGui::TextDisabled("No clip");
        }
        const ImGuiStyle& style = ImGui::GetStyle();
        const float labelWidth = ImGui::CalcTextSize("Onion Skin").x;
        ImGui::SameLine();
        const float x = ImGui::GetCursorPosX();
        // Aligns the label and toggle to the right. The lower bound keeps them from moving left
        // over the clip's name when the window is narrow.
        ImGui::SetCursorPosX(std::max(x, x + ImGui::GetContentRegionAvail().x - 1.8f * ImGui::GetFrameHeight() -
                                                 labelWidth - style.ItemSpacing.x));
        ImGui::TextUnformatted("Onion Skin");
        ImGui::SameLine();
        ImGui::Toggle("##_onionSkin", &mOnionSkin, MakeToggleStyle(!EditorColors::IsDarkMode()));
        ImGui::PopFont();

        ImGui::BeginChild("Preview_Child", ImVec2(0.0f, 0.0f), false, kStillWindow);
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        const ImVec2 area = ImGui::GetContentRegionAvail();
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        drawList->AddRectFilledMultiColor(origin, Add(origin, area), IM_COL32(42, 54, 189, 128),
                                          IM_COL32(42, 54, 189, 128), IM_COL32(5, 12, 97, 64), IM_COL32(5, 12, 97, 64));
        if (IsClip(mCurrentClip) && GetFrameRectCount(mObjectID) > 0) {
            const float scale = GetPreviewScale(area);
            if (mOnionSkin) {
                // All frames of the clip are drawn faintly at their pivots first, so the current
                // one lies over them at full strength.
                const int frames = GetNumFramesInSequence(mObjectID, mCurrentClip);
                for (int frame = 0; frame < frames; ++frame) {
                    FrameRectInfo rect;
                    GetSequenceFrameRect(&rect, mObjectID, mCurrentClip, frame);
                    DrawPreviewFrame(rect, origin, area, scale, kOnionSkinAlpha);
                }
            }
            FrameRectInfo current;
            GetCurrentFrameRect(&current, mObjectID);
            DrawPreviewFrame(current, origin, area, scale, 1.0f);
            // Comes before the reset button, which lies on top of the drag area and takes its own
            // clicks because that area allows overlap.
            DragCurrentFramePivot(origin, area, scale);
            // Offered only while the clip stands still and the frame is off its zero position, as
            // there is nothing to reset otherwise.
            if (!mPlaying && (current.pivotX != 0.0f || current.pivotY != 0.0f)) {
                const char* label = "Reset Position";
                g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
                const ImVec2 size(ImGui::CalcTextSize(label).x + 2.0f * style.FramePadding.x, ImGui::GetFrameHeight());
                ImGui::SetCursorScreenPos(ImVec2(origin.x + area.x - size.x - style.ItemSpacing.x,
                                                 origin.y + area.y - size.y - style.ItemSpacing.x));
                if (SimpleWidgets::Button(label))
                    ResetCurrentFramePivot();
                ImGui::PopFont();
            }
        }
        ImGui::EndChild();
    }
    Dock::End();
}

// Returns one scale for the whole clip, taken from the largest width and height among its frame
// events, so frames of different sizes keep their proportions. With 32 and 64 as the largest and
// an area of 320 by 256 it is min(10, 4) = 4.
float AnimationEditorPane::GetPreviewScale(const ImVec2& available) const {
    float widest = 0.0f, tallest = 0.0f;
    // The tracks are rebuilt only after the tab is drawn, so for a frame they may be fewer than
    // the clips. The scale then falls back to 1.
    if (IsClip(mCurrentClip) && size_t(mCurrentClip) < mSequencer.tracks.size()) {
        const auto& channels = mSequencer.tracks[size_t(mCurrentClip)].channels;
        if (const auto frames = channels.find(0); frames != channels.end()) {
            for (const Sequentity::Event& e : frames->second.events) {
                widest = std::max(widest, e.size.x);
                tallest = std::max(tallest, e.size.y);
            }
        }
    }
    if (widest > 0.0f && tallest > 0.0f)
        return std::min(available.x / widest, available.y / tallest);
    return 1.0f;
}

void AnimationEditorPane::DrawPreviewFrame(const FrameRectInfo& rect, const ImVec2& origin, const ImVec2& area,
                                           float scale, float alpha) {
    ImImageSpriteCell cell;
    // A rectangle that makes no cell, or a pivot that is not finite, would give no usable
    // position, so the frame is skipped.
    if (!CellFromFrameRect(rect, cell) || !std::isfinite(rect.pivotX) || !std::isfinite(rect.pivotY))
        return;
    // Pivots are kept in unscaled units: a pivot of 5 at scale 4 moves the frame by 20 screen
    // pixels.
    const ImVec2 at(origin.x + rect.pivotX * scale, origin.y + rect.pivotY * scale);
    mSheet.DrawCellScaled(ImGui::GetWindowDrawList(), cell, at, area.x, area.y, scale, alpha);
}

void AnimationEditorPane::DragCurrentFramePivot(const ImVec2& origin, const ImVec2& area, float scale) {
    ImGui::SetCursorScreenPos(origin);
    // Covers the whole preview, so the drag can start anywhere in it. The size is at least 1,
    // since ImGui asserts on a zero size.
    ImGui::InvisibleButton("##_pivotDrag", ImVec2(std::max(area.x, 1.0f), std::max(area.y, 1.0f)));
    ImGui::SetItemAllowOverlap();
    if (ImGui::IsItemHovered() || ImGui::IsItemActive())
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
    const ImVec2 delta = ImGui::GetIO().MouseDelta;
    const int frame = GetCurrentFrameIndexInSequence(mObjectID);
    if (!ImGui::IsItemActive() || (delta.x == 0.0f && delta.y == 0.0f) || frame < 0 || !IsClip(mCurrentClip))
        return;
    // Opened only once the pointer has moved, so a mere click leaves no undo step.
    OpenDragUndo("Move Pivot");
    FrameRectInfo rect;
    GetSequenceFrameRect(&rect, mObjectID, mCurrentClip, frame);
    // Turns screen pixels back into pivot units: 8 pixels at scale 4 move the pivot by 2. The
    // lower bound keeps the division finite when the preview area has shrunk to nothing.
    const float s = std::max(scale, kMinPreviewScale);
    rect.pivotX += delta.x / s;
    rect.pivotY += delta.y / s;
    SetSequenceFrameRect(mObjectID, mCurrentClip, frame, &rect);
    MarkSceneDirty();
}

void AnimationEditorPane::ResetCurrentFramePivot() {
    const int frame = GetCurrentFrameIndexInSequence(mObjectID);
    if (frame < 0 || !IsClip(mCurrentClip))
        return;
    // Comes after the checks, so a reset without a frame or clip opens no step. It closes with
    // this frame.
    OpenUndo("Reset Pivot");
    FrameRectInfo rect;
    GetSequenceFrameRect(&rect, mObjectID, mCurrentClip, frame);
    // The rectangle was read back first, so the rest of it is written unchanged.
    rect.pivotX = rect.pivotY = 0.0f;
    SetSequenceFrameRect(mObjectID, mCurrentClip, frame, &rect);
    MarkSceneDirty();
}

// ---------------------------------------------------------------------------
// Sprite Library

void AnimationEditorPane::DrawSpriteNav() {
    if (Dock::Begin(LibraryWindow().c_str(), nullptr, 0)) {
        g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
        ImGui::TextUnformatted("Size:");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(200.0f);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.5f, 0.5f, 0.5f, 0.25f));
        ImGui::SliderFloat("##_spriteLibrarySize", &mSpriteLibrarySize, kMinLibrarySize, kMaxLibrarySize, "%.0f px",
                           ImGuiSliderFlags_AlwaysClamp);
        ImGui::PopStyleColor();
        ImGui::PopFont();
        ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0.42f, 0.42f, 0.42f, 1.0f));
        ImGui::BeginChild("SpriteNav_Child");
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        const float size = mSpriteLibrarySize;
        // A row of n cells needs n sizes and n - 1 spacings, so one spacing is added before
        // dividing. A width of 310 with size 70 and spacing 10 gives 320 / 80 = 4 columns. At
        // least one column keeps the remainder below valid.
        const int columns = std::max(1, int((ImGui::GetContentRegionAvail().x + spacing) / (spacing + size)));
        // Hover flags start afresh in each frame, while scroll requests are only resized, so one
        // that is set stays until its cell is drawn.
        mLibraryHovered.assign(mCells.cells.size(), false);
        mScrollIntoView.resize(mCells.cells.size(), false);
        for (size_t i = 0; i < mCells.cells.size(); ++i) {
            const int cell = int(i);
            if (cell % columns != 0)
                ImGui::SameLine();
            ImGui::PushID(cell);
            // Noted before the button moves the cursor, as the sprite is drawn at this place
            // afterwards, on top of the selection highlight.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const bool selected = (mCells.cells[i].flags & ImImageSpriteCell::kSelected) != 0;
            if (ImGui::Selectable(PaneRows::IdLabel("##cell", uint64_t(cell)), selected, 0, ImVec2(size, size)))
                ClickCellSelection(cell, true);
            mLibraryHovered[i] = ImGui::IsItemHovered();
            if (mScrollIntoView[i]) {
                ImGui::SetScrollHereY(0.5f);
                // Used up at once, so the list does not jump back when the user scrolls away.
                mScrollIntoView[i] = false;
            }
            if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoDisableHover |
                                           ImGuiDragDropFlags_SourceNoHoldToOpenOthers)) {
                // Only a cell index: the timeline takes it only while this pane is the source.
                const int32_t payload = cell;
                ImGui::SetDragDropPayload(DragPayloads::kAnimationSprite, &payload, sizeof payload);
                // Stays set after the source ends; UpdateContents clears it once ImGui has no drag
                // going on.
                mDraggingSprite = true;
                ImGui::TextUnformatted("Adding Sprite");
                ImGui::EndDragDropSource();
            }
            mSheet.DrawCell(ImGui::GetWindowDrawList(), mCells.cells[i], at, size, size, 1.0f);
            ImGui::PopID();
        }
        ImGui::EndChild();
        ImGui::PopStyleColor();
    }
    Dock::End();
}

} // namespace KS
