/*
 * Shows one player's render target in an ImGui window and tells the host, through the frame
 * parameters, what size that target should have. BeginPane, UpdatePane and EndPane run in this
 * order each frame: the window is opened, the image and its overlays are drawn, and then it is
 * settled whether the pointer belongs to the scene. Player 0 is the docked main stage, which alone
 * takes drops, shows the snapshot frame and reports the mouse to the scene. The other players get
 * floating windows and dispose of their player instance when the pane goes.
 */
#include "panes/StagePane.h"

#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "api/ConstructionCommands.h"
#include "api/FlipbookCommands.h"
#include "api/HostInterface.h"
#include "api/PlayerCommands.h"
#include "panes/InspectorPane.h"
#include "platform/FileDescription.h"
#include "platform/FileSystem_Base.h"
#include "platform/FolderDescription.h"
#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "shell/PaneIdentifiers.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/DragPayloads.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

constexpr const char* kTitles[kPlayerCount] = {"Stage", "Player 2", "Player 3", "Player 4"};
constexpr float kExtraPaneStep = 80.0f;
constexpr float kFPSInset = 10.0f;
constexpr float kSnapshotFrameThickness = 10.0f;

// A steady clock never runs backwards, so the unsigned difference of two ticks in DrawFPS can't
// wrap.
uint64_t SteadyNanoseconds()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Shared by all stage panes, so SetClock changes the frame-rate counter of each one.
StagePane::Clock sClock = SteadyNanoseconds;

// An index out of range, such as -1, becomes player 0, which keeps the per-player arrays within
// bounds.
int ClampedPlayer(int playerIndex)
{
    return playerIndex >= 0 && playerIndex < kPlayerCount ? playerIndex : 0;
}

uint32_t IdentifierOf(int playerIndex)
{
    return playerIndex == 0 ? kMainStageIdentifier : kFirstPlayerStage + uint32_t(playerIndex);
}

} // namespace

// Each base argument is clamped by itself, so title, identifier and index agree even for a bad
// index.
StagePane::StagePane(int playerIndex)
    : PlayerStage(kTitles[ClampedPlayer(playerIndex)], IdentifierOf(ClampedPlayer(playerIndex)),
                  ClampedPlayer(playerIndex))
{
}

// Undoes IdentifierOf for the extra players. The subtraction is unsigned, so an identifier below
// kFirstPlayerStage wraps round instead of going negative. Anything that isn't an extra player
// gives 0, so a result of 0 doesn't prove that the identifier is the main stage's.
int StagePane::PlayerOf(uint32_t identifier)
{
    const uint32_t player = identifier - kFirstPlayerStage;
    return player >= 1 && player < uint32_t(kPlayerCount) ? int(player) : 0;
}

StagePane::~StagePane()
{
    if (GetPlayerIndex() > 0) {
        DisposePlayerInstance(GetPlayerIndex());
    }
}

void StagePane::SetClock(Clock clock)
{
    sClock = clock != nullptr ? clock : SteadyNanoseconds;
}

// The padding pushed here is popped in EndPane, so the two must be called as a pair; without it
// the image wouldn't reach the window's edges.
void StagePane::BeginPane(const EditorUIFrameParameters&)
{
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    const ImGuiIO& io = ImGui::GetIO();
    if (GetPlayerIndex() == 0) {
        ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_FirstUseEver);
        BeginDockedWindow(io.DisplaySize, flags);
        return;
    }
    // Placed once only, so the user's later moves and resizes of the window are kept.
    if (!mPlaced) {
        int width = 0, height = 0;
        GetViewportSize(&width, &height);
        const ImVec2 scale = io.DisplayFramebufferScale;
        // Half the viewport, turned from framebuffer pixels into ImGui units: 1600 pixels at scale
        // 2 give 400. A size of 0 leaves that axis to ImGui's auto-fit, which covers a scale of 0
        // without dividing by it.
        ImGui::SetNextWindowSize(ImVec2(scale.x > 0.0f ? float(width) / scale.x * 0.5f : 0.0f,
                                        scale.y > 0.0f ? float(height) / scale.y * 0.5f : 0.0f));
        // Extra panes cascade: player 1 opens at 80, player 2 at 160, player 3 at 240.
        const float offset = kExtraPaneStep * float(GetPlayerIndex());
        ImGui::SetNextWindowPos(ImVec2(offset, offset), ImGuiCond_Always, ImVec2(0, 0));
        mPlaced = true;
    }
    BeginWindow(true, flags);
}

void StagePane::UpdatePane(EditorUIFrameParameters& parameters)
{
    const int player = GetPlayerIndex();
    const ImVec2 available = ImGui::GetContentRegionAvail();
    const ImVec2 cursor = ImGui::GetCursorPos();
    const ImVec2 contentStart = ImGui::GetCursorScreenPos();
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    // A collapsed or squeezed pane still asks for a drawable target.
    const float width = std::max(1.0f, float(int(available.x * scale.x)));
    // Both sides are cut to whole pixels, which lets the handshake compare floats exactly: 300.5
    // units at scale 1.5 are 450.75 and count as 450.
    const float height = std::max(1.0f, float(int(available.y * scale.y)));
    parameters.playerWidth[player] = int32_t(width);
    parameters.playerHeight[player] = int32_t(height);
    UpdateSizeHandshake(parameters, width, height);
    SetWindowSizeForPlayer(player, int(width), int(height));

    ImGui::SetCursorPos(cursor);
    const uint16_t texture = parameters.playerTexture[player];
    const ImVec2 shown(std::max(available.x, 1.0f), std::max(available.y, 1.0f));
    // The empty item takes the image's place, so layout and the drop targets below work before a
    // texture exists.
    if (texture == kNoTexture) {
        ImGui::Dummy(shown);
    } else {
        // A render target whose first row is at the bottom is shown flipped.
        const bool flip = parameters.originBottomLeft;
        ImGui::Image(reinterpret_cast<ImTextureID>(uintptr_t(texture) | ImGui_BgFX::kAlphaBlendFlag), shown,
                     ImVec2(0, flip ? 1.0f : 0.0f), ImVec2(1, flip ? 0.0f : 1.0f));
    }
    // Both calls refer to the last ImGui item, so they must directly follow the image, before
    // DrawFPS adds its text.
    if (player == 0) {
        AcceptDrop();
        AcceptDesktopDrop();
    }
    DrawFPS(cursor);
    if (player == 0) {
        DrawSnapshotFrame(contentStart, available);
    }
}

// Holds back the resize signal until a size has settled, so dragging a border doesn't ask for a
// new target on each frame. A new size is noted on its first frame, counted on the second and
// reported on the third; another size in between starts the count again.
void StagePane::UpdateSizeHandshake(EditorUIFrameParameters& parameters, float width, float height)
{
    if (width == mReportedSize[0] && height == mReportedSize[1]) {
        mCandidateFrames = 0;
    } else if (width == mCandidateSize[0] && height == mCandidateSize[1]) {
        if (mCandidateFrames++ > 0) {
            mReportedSize[0] = width;
            mReportedSize[1] = height;
            mCandidateFrames = 0;
            // Raised here but not cleared, and only on the frame that accepts the size.
            parameters.playerResized[GetPlayerIndex()] = true;
        }
    } else {
        mCandidateSize[0] = width;
        mCandidateSize[1] = height;
        mCandidateFrames = 0;
    }
}

void StagePane::AcceptDrop()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    // Once BeginDragDropTarget returns true, EndDragDropTarget must be reached, so there is no
    // return in between.
    if (editor == nullptr || !ImGui::BeginDragDropTarget()) {
        return;
    }
    DragPayloads::FileRef file;
    // The listing may have been rebuilt since the drag began: the file is found again by its path.
    if (DragPayloads::FileRef::Decode(ImGui::AcceptDragDropPayload(DragPayloads::kFile), file)) {
        if (const DirectoryItem* item = file.Resolve(editor->GetProjectListing())) {
            AddToScene(*item, int32_t(editor->GetMouseSceneX()), int32_t(editor->GetMouseSceneY()));
        }
    }
    ImGui::EndDragDropTarget();
}

// Takes the files only if the image is hovered and also holds the drop point; otherwise they stay
// untaken. The hover test rules out a drop on another window that covers the stage.
void StagePane::AcceptDesktopDrop()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr || !editor->HasDroppedFiles() || !ImGui::IsItemHovered() ||
        !ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()).Contains(ImVec2(editor->GetDropX(), editor->GetDropY()))) {
        return;
    }
    editor->TakeDroppedFiles();
    // The client moved the pointer to the drop, so the scene point under it is the drop's.
    const int32_t x = int32_t(editor->GetMouseSceneX()), y = int32_t(editor->GetMouseSceneY());
    for (const std::string& path : editor->GetDroppedFiles()) {
        // A desktop file needs no entry in the project listing: a temporary description with path
        // and extension is passed on. Being a FileDescription, it never takes the folder branch of
        // AddToScene.
        FileDescription file;
        file.fullPath = path;
        file.extension = FileSystem_Base::GetFileExtension(std::filesystem::path(path).filename().string());
        AddToScene(file, x, y);
    }
}

void StagePane::AddToScene(const DirectoryItem& item, int32_t x, int32_t y)
{
    if (const auto* folder = dynamic_cast<const FolderDescription*>(&item); folder != nullptr) {
        // Every item in it, in its order: the command keeps the images.
        std::vector<const char*> paths;
        paths.reserve(folder->children.size());
        for (const std::unique_ptr<DirectoryItem>& child : folder->children) {
            paths.push_back(child->fullPath.c_str());
        }
        // The pointers borrow the children's fullPath strings, so the folder must stay unchanged
        // until the command returns.
        CreateAndAddFlipbookToScene(paths.data(), int32_t(paths.size()), x, y, kNewFlipbookCompression);
        return;
    }
    const auto* file = dynamic_cast<const FileDescription*>(&item);
    if (file == nullptr) {
        return;
    }
    const char* path = file->fullPath.c_str();
    switch (file->GetFileType()) {
    case FileType::IMAGE:
    case FileType::ASEPRITE:
        AddImageToScene(path, x, y);
        break;
    case FileType::SOUND:
    case FileType::AUDIO_SET:
        AddSoundToScene(path, x, y);
        break;
    case FileType::SNIPPET:
        AddSnippetToScene(path, x, y);
        break;
    case FileType::FONT:
        AddFontToScene(path, x, y);
        break;
    case FileType::FLIPBOOK:
        AddFlipbookToScene(path, x, y);
        break;
    // Other file types are ignored without a message.
    default:
        break;
    }
}

// Counts frames between ticks and renews the rate once more than a second has gathered, so the
// text reads 0 until then. Whenever the counter is hidden its state is cleared, so time spent
// stopped isn't counted.
void StagePane::DrawFPS(const ImVec2& cursor)
{
    const EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr || !editor->IsPlaying() || !editor->GetShowFPS()) {
        mLastTick = 0;
        mCountedFrames = 0.0f;
        mElapsed = 0.0f;
        mFPS = 0.0f;
        return;
    }
    const uint64_t now = sClock();
    // A tick of 0 means there is no earlier frame; the first one only sets the starting point.
    if (mLastTick != 0) {
        mElapsed += float(double(now - mLastTick) / 1e9);
        if (mElapsed > 1.0f) {
            mFPS = mCountedFrames / mElapsed;
            mElapsed -= 1.0f;
            mCountedFrames = 0.0f;
        }
    }
    mCountedFrames += 1.0f;
    mLastTick = now;
    ImGui::SetCursorPos(ImVec2(cursor.x + kFPSInset, cursor.y + kFPSInset));
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
    ImGui::PushStyleColor(ImGuiCol_Text, EditorColors::Get(EditorColors::StageFPSText));
    char text[100];
    std::snprintf(text, sizeof(text), "FPS: %g", double(mFPS));
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

// Goes through the draw list after the image, so it lies on top and leaves the layout alone. A
// negative snapshot index means none is selected.
void StagePane::DrawSnapshotFrame(const ImVec2& contentStart, const ImVec2& available)
{
    const EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr || editor->IsPlaying() || editor->GetSelectedSnapshot() < 0) {
        return;
    }
    // Tells that the stage shows the selected snapshot's state.
    ImGui::GetWindowDrawList()->AddRect(contentStart, ImVec2(contentStart.x + available.x, contentStart.y + available.y),
                                        ImGui::GetColorU32(EditorColors::Get(EditorColors::SnapshotFrame)), 0.0f,
                                        ImDrawFlags_None, kSnapshotFrameThickness);
}

// Before the window first exists there is nothing to be busy with. A press on the bare image makes
// the window's MoveId active, so that id is let through; otherwise clicking the scene would count
// as using the UI. The image itself has no id and so isn't a hovered item.
bool StagePane::MouseBusyWithUIOperation() const
{
    const ImGuiWindow* window = ImGui::FindWindowByName(GetTitle());
    if (window == nullptr) {
        return false;
    }
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    return ImGui::IsAnyItemHovered() || (context.ActiveId != 0 && context.ActiveId != window->MoveId);
}

void StagePane::EndPane(const EditorUIFrameParameters& parameters)
{
    ImGui::PopStyleVar();
    Pane::EndPane(parameters);
    // Read after the base class has ended the pane, then narrowed and stored back, so later
    // readers of IsHovered see false while a UI item has the mouse.
    const bool inStage = IsHovered() && !MouseBusyWithUIOperation();
    SetHovered(inStage);
    // The scene follows only the main stage's pointer; a click there also tells the inspector that
    // an object was chosen.
    if (GetPlayerIndex() == 0) {
        SetMouseInStage(inStage);
        if (inStage && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            InspectorPane::ObjectChosen();
        }
    }
    if (IsFocused()) {
        // Keys go to the game and the scene editor, not the UI.
        ImGui::CaptureKeyboardFromApp(false);
    }
}

} // namespace KS
