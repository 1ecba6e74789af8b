/*
 * Shows the scene's snapshots as a scrolling grid of thumbnails with editable names, above a bar
 * of buttons that act on the selected one. Each frame BeginPane brings the cached thumbnail list
 * back in step with the scene, then UpdatePane draws it and handles clicks. A change of selection
 * goes to both the pane and the scene. When the selected snapshot has unapplied changes, the new
 * choice waits as a pending index until a dialog is answered or a capture brings a refresh.
 * Thumbnail textures are released a frame late.
 */
#include "panes/SnapshotsPane.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>

#include "api/SnapshotCommands.h"
#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/EditField.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

constexpr float kFirstUseWidth = 200.0f;
constexpr float kFirstUseHeight = 512.0f;
constexpr float kWideBarHeight = 50.0f;
// Room for five stacked rows: 5 * 25 = 125 points of buttons, leaving 25 for the gaps between
// them.
constexpr float kNarrowBarHeight = 150.0f;
constexpr float kBarLeft = 20.0f;
constexpr float kSmallButton = 25.0f;
constexpr float kObjectButtonWidth = 170.0f;
constexpr float kUpdateButtonWidth = 125.0f;
constexpr float kButtonHeight = 25.0f;
constexpr float kSelectedOutline = 3.0f;
constexpr int kSelectedOutlineSlot = 15;
constexpr int kApplyButton = 0;
constexpr int kDiscardButton = 1;

// Null when there is no editor. Callers test the single hook as well, since each may be unset on
// its own.
EditorUIHooks* Hooks()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    return editor != nullptr ? &editor->Hooks() : nullptr;
}

// Images that fail this, with an empty side or one above the limit, get no texture and are shown
// as a placeholder frame.
bool MakesTexture(int width, int height)
{
    return width > 0 && height > 0 && width <= SnapshotsPane::kMaxTextureSide &&
           height <= SnapshotsPane::kMaxTextureSide;
}

} // namespace

SnapshotsPane::TextureFunctions SnapshotsPane::sTextures;

SnapshotsPane::~SnapshotsPane()
{
    ClearThumbnails();
    DestroyRetired();
}

void SnapshotsPane::SceneLoaded()
{
    UpdateSnapshots();
}

void SnapshotsPane::BeginPane(const EditorUIFrameParameters&)
{
    // The frame that drew them has been rendered by now.
    DestroyRetired();
    // Only a requested refresh completes a pending selection. A mismatch found by comparison
    // rebuilds the list and leaves the pending index waiting.
    if (IsRefreshRequested()) {
        UpdateSnapshots();
        if (mPending) {
            MakePendingSelection();
        }
    } else if (!MatchesScene()) {
        UpdateSnapshots();
    }
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiWindowFlags_None);
    ClearRefreshRequest();
}

void SnapshotsPane::UpdatePane(EditorUIFrameParameters&)
{
    const bool wide = ImGui::GetContentRegionAvail().x > kWideLayoutWidth;
    const float barHeight = wide ? kWideBarHeight : kNarrowBarHeight;
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // ImGui reads a child size of zero or below as "fill the remaining space", so a pane shorter
    // than the bar is floored at one point.
    if (ImGui::BeginChild("Snapshot_Child", ImVec2(avail.x, std::max(1.0f, avail.y - barHeight)), true)) {
        DrawThumbnails();
    }
    ImGui::EndChild();
    DrawBottomBar(wide, barHeight);
}

// ---------------------------------------------------------------------------
// Thumbnails

void SnapshotsPane::ClearThumbnails()
{
    for (const SnapshotData& thumbnail : mThumbnails) {
        RetireTexture(thumbnail.handle);
    }
    mThumbnails.clear();
}

// Rebuilds the whole list from the scene. The old textures are retired first, and the selection is
// then found again by identifier, because indices shift: with 2 selected, removing snapshot 0
// makes it 1.
void SnapshotsPane::UpdateSnapshots()
{
    ClearThumbnails();
    const int count = GetSnapshotCount();
    for (int i = 0; i < count; ++i) {
        SnapshotData data;
        data.identifier = GetSnapshotIdentifier(i);
        const char* name = GetSnapshotName(i);
        data.name = name != nullptr ? name : "";
        const uint8_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        GetSnapshotImage(i, &pixels, &width, &height);
        // The pointer and the raw size are kept so that MatchesScene can compare them. The drawn
        // size is separate, since a placeholder replaces it.
        data.pixels = pixels;
        data.pixelWidth = width;
        data.pixelHeight = height;
        if (pixels != nullptr && MakesTexture(width, height) && sTextures.create != nullptr) {
            const TextureRecord texture = sTextures.create(pixels, width, height);
            data.handle = texture.handle;
        }
        if (data.handle != kNoTexture) {
            data.width = width;
            data.height = height;
        } else {
            data.width = kPlaceholderWidth;
            data.height = kPlaceholderHeight;
        }
        mThumbnails.push_back(std::move(data));
    }
    mSelected = FindSnapshotIndex(mSelectedID);
    if (mSelected < 0) {
        mSelectedID = 0;
    }
}

// Runs on every frame without a requested refresh, so it compares image pointers and sizes, not
// pixel contents. Pixels rewritten in place at the same address do not count as a change here.
bool SnapshotsPane::MatchesScene() const
{
    if (GetSnapshotCount() != int(mThumbnails.size())) {
        return false;
    }
    for (int i = 0; i < int(mThumbnails.size()); ++i) {
        const SnapshotData& thumbnail = mThumbnails[size_t(i)];
        const char* name = GetSnapshotName(i);
        const uint8_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        GetSnapshotImage(i, &pixels, &width, &height);
        if (thumbnail.identifier != GetSnapshotIdentifier(i) || thumbnail.name != (name != nullptr ? name : "") ||
            thumbnail.pixels != pixels ||
            thumbnail.pixelWidth != width || thumbnail.pixelHeight != height) {
            return false;
        }
    }
    return true;
}

// Queues the handle instead of destroying it, because this frame's draw list may already refer to
// it, as when "-" is pressed after the grid was drawn. The next BeginPane destroys it.
void SnapshotsPane::RetireTexture(uint16_t handle)
{
    if (handle != kNoTexture) {
        mRetired.push_back(handle);
    }
}

void SnapshotsPane::DestroyRetired()
{
    for (uint16_t handle : mRetired) {
        if (sTextures.destroy != nullptr) {
            sTextures.destroy(handle);
        }
    }
    mRetired.clear();
}

// Each thumbnail is counted with a gap after it: 500 points with 128 wide thumbnails and a gap of
// 8 give 500 / 136 = 3.67, so 3. At least 1 is returned, so the caller's modulo never divides by
// zero.
int SnapshotsPane::ThumbnailsPerRow(float available, float thumbnailWidth, float spacing)
{
    const float step = thumbnailWidth + spacing;
    return step > 0.0f ? std::max(1, int(available / step)) : 1;
}

void SnapshotsPane::DrawThumbnails()
{
    mThumbnailRects.clear();
    if (mThumbnails.empty()) {
        const ImVec2 rest = ImGui::GetContentRegionAvail();
        // ImGui asserts on an invisible button of zero size, hence the test of both sides first. A
        // click on the empty area drops the selection.
        if (rest.x > 0.0f && rest.y > 0.0f && ImGui::InvisibleButton("##cancel_area", rest)) {
            Deselect();
        }
        return;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    // The first thumbnail's width stands for all when counting columns, while x below advances by
    // each one's own width.
    const int perRow = ThumbnailsPerRow(ImGui::GetContentRegionAvail().x, float(mThumbnails.front().width),
                                        style.ItemSpacing.x);
    const ImVec2 start = ImGui::GetCursorPos();
    float x = start.x;
    float y = start.y;
    float rowBottom = y;
    for (int i = 0; i < int(mThumbnails.size()); ++i) {
        DrawThumbnail(i, x, y);
        // DrawThumbnail leaves the cursor under the name field, so the tallest cell of the row,
        // field included, decides where the next row starts.
        rowBottom = std::max(rowBottom, ImGui::GetCursorPosY());
        if ((i + 1) % perRow != 0) {
            x += float(mThumbnails[size_t(i)].width) + style.ItemSpacing.x;
        } else {
            x = start.x;
            y = rowBottom + 2.0f * ImGui::GetTextLineHeightWithSpacing();
        }
    }
    ImGui::SetCursorPos(ImVec2(start.x, rowBottom));
    const ImVec2 rest = ImGui::GetContentRegionAvail();
    if (rest.x > 0.0f && rest.y > 0.0f && ImGui::InvisibleButton("##cancel_area", rest)) {
        Deselect();
    }
}

void SnapshotsPane::DrawThumbnail(int index, float x, float y)
{
    SnapshotData& thumbnail = mThumbnails[size_t(index)];
    const ImVec2 size(float(thumbnail.width), float(thumbnail.height));
    ImGui::SetCursorPos(ImVec2(x, y));
    ImGui::PushID(index);
    if (thumbnail.handle != kNoTexture) {
        // The texture id carries the handle and a blend flag in one integer, not a real pointer.
        const uintptr_t texture = uintptr_t(thumbnail.handle) | ImGui_BgFX::kAlphaBlendFlag;
        ImGui::Image(reinterpret_cast<ImTextureID>(texture), size, ImVec2(0, 0), ImVec2(1, 1));
    } else {
        ImGui::Dummy(size);
        ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                            ImGui::GetColorU32(ImGuiCol_Border), 0.0f, 0, 1.0f);
    }
    ImGui::PopID();
    // The item rectangle and the click test refer to the last item submitted, so both must come
    // before the name field is drawn.
    mThumbnailRects.emplace_back(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
        ClickThumbnail(index);
    }
    // Tested after the click was handled, so a new selection gets its outline in the same frame.
    if (index == mSelected) {
        ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                            ImGui::GetColorU32(EditorColors::Get(kSelectedOutlineSlot)), 0.0f, 0,
                                            kSelectedOutline);
    }
    ImGui::SetCursorPosX(x);
    ImGui::SetNextItemWidth(size.x);
    std::string text = thumbnail.name.substr(0, 255);
    // One step per commit: Enter, or leaving the field after an edit.
    char label[32];
    std::snprintf(label, sizeof label, "##snapshottxt_%d", index);
    if (EditField::TextInput(label, EditField::kOnCommit, text)) {
        SetSnapshotName(index, text.c_str());
        // Keeps the cached name equal to the scene's. Otherwise MatchesScene would fail next frame
        // and every texture would be rebuilt.
        thumbnail.name = text;
    }
}

// ---------------------------------------------------------------------------
// Selection

void SnapshotsPane::ClickThumbnail(int index)
{
    if (mSelected < 0) {
        Select(index);
        SelectSnapshot(index);
        return;
    }
    const int target = index == mSelected ? -1 : index;
    if (IsSnapshotDirty(mSelected)) {
        AskToApply(target);
        return;
    }
    Select(target);
    target >= 0 ? SelectSnapshot(target) : ClearSnapshot();
}

void SnapshotsPane::Deselect()
{
    if (mSelected >= 0 && IsSnapshotDirty(mSelected)) {
        AskToApply(-1);
        return;
    }
    Select(-1);
    ClearSnapshot();
}

// Changes only the pane's own record. Callers follow it with SelectSnapshot or ClearSnapshot to
// move the scene as well.
void SnapshotsPane::Select(int index)
{
    mSelected = index;
    mSelectedID = GetSnapshotIdentifier(index);
}

// True means the caller may change the selection now. False means the dialog was opened and index
// will be selected later, depending on the answer.
bool SnapshotsPane::TryChangeSelected(int index)
{
    if (mSelected < 0 || !IsSnapshotDirty(mSelected)) {
        return true;
    }
    AskToApply(index);
    return false;
}

// A pending index of -1 stands for selecting nothing, which is why mPending separately tells
// whether a choice is waiting.
void SnapshotsPane::AskToApply(int pendingIndex)
{
    mPendingIndex = pendingIndex;
    mPending = true;
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr) {
        return;
    }
    ModalDialog& dialog = editor->GetModalDialog();
    dialog.Setup("Apply changes to this snapshot?", [this](const ModalDialog::ReturnValues& answer) {
        if (answer.button == kApplyButton) {
            SelectPending(true);
        } else if (answer.button == kDiscardButton) {
            SelectPending(false);
        } else {
            // Cancel: the selection stays, and nothing waits for a later refresh.
            mPending = false;
            mPendingIndex = -1;
        }
    });
    // The order matters: Apply and Discard must stay first and second to match kApplyButton and
    // kDiscardButton. Any other answer counts as Cancel.
    dialog.AddButton("Apply");
    dialog.AddButton("Discard");
    dialog.AddButton("Cancel");
    dialog.SetOpen(true);
}

// Applying leaves mPending set, and BeginPane finishes the change once a refresh is requested.
// Discarding, or having no hook to call, selects at once.
void SnapshotsPane::SelectPending(bool apply)
{
    EditorUIHooks* hooks = Hooks();
    if (apply && mSelected >= 0 && hooks != nullptr && hooks->updateSnapshot != nullptr) {
        // The selection is made at the refresh after the capture.
        hooks->updateSnapshot(mSelected);
        return;
    }
    MakePendingSelection();
}

// Example: "+" with 3 snapshots stores index 3. After a capture the count is 4 and 3 is selected;
// if the capture failed the count is still 3, so the selection is cleared.
void SnapshotsPane::MakePendingSelection()
{
    mPending = false;
    // The capture may have failed, or snapshots gone meanwhile.
    Select(mPendingIndex < GetSnapshotCount() ? mPendingIndex : -1);
    mPendingIndex = -1;
    mSelected >= 0 ? SelectSnapshot(mSelected) : ClearSnapshot();
}

// The scene's snapshot goes first, because Select reads the identifier at the index from the
// scene. Deleting 1 of 0 to 2 selects the former 2, now 1; deleting 2 selects nothing.
void SnapshotsPane::DeleteSelected()
{
    if (mSelected < 0 || mSelected >= int(mThumbnails.size())) {
        return;
    }
    DeleteSnapshot(mSelected);
    RetireTexture(mThumbnails[size_t(mSelected)].handle);
    mThumbnails.erase(mThumbnails.begin() + mSelected);
    // The next one takes the place, or none is left to select.
    Select(mSelected < int(mThumbnails.size()) ? mSelected : -1);
    mSelected >= 0 ? SelectSnapshot(mSelected) : ClearSnapshot();
}

void SnapshotsPane::UpdateSelected()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (mSelected >= 0 && editor != nullptr) {
        editor->Edit_UpdateSnapshot(&mSelected);
    }
}

// ---------------------------------------------------------------------------
// The bottom bar

void SnapshotsPane::DrawBottomBar(bool wide, float barHeight)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::Separator();
    ImGui::SetCursorPos(ImVec2(kBarLeft, SimpleWidgets::WindowContentRegionMax().y - barHeight + style.ItemSpacing.y));
    if (SimpleWidgets::Button("+", ImVec2(kSmallButton, kSmallButton))) {
        EditorUIHooks* hooks = Hooks();
        if (hooks != nullptr && hooks->captureSnapshot != nullptr) {
            // The capture appends: the new snapshot is the last once it is recorded.
            mPendingIndex = GetSnapshotCount();
            mPending = true;
            hooks->captureSnapshot(mSelected);
        }
    }
    ImGui::SameLine();
    if (SimpleWidgets::Button("-", ImVec2(kSmallButton, kSmallButton))) {
        DeleteSelected();
    }
    // Evaluated after "-" was handled, so a deletion that leaves nothing selected disables these
    // buttons in the same frame. "-" itself stays enabled and DeleteSelected checks the index.
    ImGui::BeginDisabled(mSelected < 0);
    const float centre = (SimpleWidgets::WindowContentRegionMin().x + SimpleWidgets::WindowContentRegionMax().x) * 0.5f;
    // Wide, the button continues the current line at the given x. Narrow, the x is ignored and the
    // button starts a new line at the left margin.
    const auto place = [&](float wideX) {
        if (wide) {
            ImGui::SameLine(wideX);
        } else {
            ImGui::SetCursorPosX(kBarLeft);
        }
    };
    const float objectsX = centre - (kWideLayoutWidth + 2.0f * style.ItemSpacing.x) * 0.5f;
    const ImVec2 objectButton(kObjectButtonWidth, kButtonHeight);
    place(objectsX);
    if (SimpleWidgets::Button("Add Selected Objects", objectButton)) {
        AddSelectedGameObjectsToSnapshot(mSelected);
    }
    place(objectsX + kObjectButtonWidth + style.ItemSpacing.x);
    if (SimpleWidgets::Button("Remove Selected Objects", objectButton)) {
        RemoveSelectedGameObjectsFromSnapshot(mSelected);
    }
    place(objectsX + 2.0f * (kObjectButtonWidth + style.ItemSpacing.x));
    if (SimpleWidgets::Button("Remove All", objectButton)) {
        RemoveAllObjectsFromSnapshot(mSelected);
    }
    place(SimpleWidgets::WindowContentRegionMax().x - kUpdateButtonWidth);
    if (SimpleWidgets::Button("Update Snapshot", ImVec2(kUpdateButtonWidth, kButtonHeight))) {
        UpdateSelected();
    }
    ImGui::EndDisabled();
}

} // namespace KS
