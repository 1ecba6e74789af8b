/*
 * Draws the project folder as a scrolling tree and turns input on its rows into selection, scene
 * loading, flipbooks, drags and file copies. A frame first opens the parents of a path waiting to
 * be shown, then flattens the listing into mRows if something changed, applies the arrow keys and
 * draws the rows the clipper asks for. Drops on the pane as a whole are handled last, after the
 * rows. Folder open states live in the child window's ImGui storage, so code that reads or sets
 * them must run between BeginChild and EndChild. The selection is kept as a relative path, while
 * the rows point into the listing.
 */
#include "panes/ProjectPane.h"

#include <cstring>

#include "api/DebugLogCommands.h"
#include "api/FlipbookCommands.h"
#include "api/ProjectCommands.h"
#include "api/SnippetCommands.h"
#include "platform/FileDescription.h"
#include "platform/FolderDescription.h"
#include "shell/EditorUI.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/DragPayloads.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

constexpr float kFirstUseWidth = 250.0f;
constexpr float kFirstUseHeight = 400.0f;
constexpr float kIndent = 12.0f;
constexpr float kThumbnailSize = 15.0f;
constexpr float kFlipbookCompression = 0.7f;
// Text files named so are the project's text databases.
constexpr const char* kTextDatabasePrefix = "Text Database";
// Rows come from a flat list, so opening one pushes nothing and no TreePop follows; DrawRow sets
// the indent itself.
constexpr ImGuiTreeNodeFlags kRowFlags = ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_NoTreePushOnOpen |
                                         ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick;
constexpr ImGuiTreeNodeFlags kFileFlags = ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_NoTreePushOnOpen |
                                          ImGuiTreeNodeFlags_Leaf;

// The last row drawn carries its item, by path, while dragged.
bool OfferDrag(const DirectoryItem& item, const char* format)
{
    if (!ImGui::BeginDragDropSource()) {
        return false;
    }
    DragPayloads::Publish(DragPayloads::kFile, DragPayloads::FileRef::Of(item).Encode());
    ImGui::Text(format, item.name.c_str());
    ImGui::EndDragDropSource();
    return true;
}

// Files dropped from the desktop over the rectangle are copied into the folder; the listing then shows them.
void AcceptDesktopDrop(EditorUI& editor, const ImRect& over, const std::string& folder)
{
    if (!editor.HasDroppedFiles() || folder.empty() || !over.Contains(ImVec2(editor.GetDropX(), editor.GetDropY()))) {
        return;
    }
    editor.TakeDroppedFiles();
    for (const std::string& path : editor.GetDroppedFiles()) {
        CopyFileToProject(path.c_str(), folder.c_str());
    }
    editor.RefreshDirectory();
}

// A folder's open state, kept by ImGui under its row's id.
ImGuiID FolderId(const DirectoryItem& folder)
{
    // The id depends on the current window and id stack, so callers must ask at the level where
    // TreeNodeEx draws the folder row. Inside an extra PushID the result would name a different,
    // unused state.
    return ImGui::GetID(folder.relativePath.c_str());
}

bool IsFolder(const DirectoryItem& item)
{
    return item.kind == DirectoryItem::kFolder;
}

} // namespace

void ProjectPane::BeginPane(const EditorUIFrameParameters&)
{
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), 0);
}

// Only notes the wish: the next UpdatePane opens the parents and scrolls, and mReveal stays set
// until the row has been drawn.
void ProjectPane::SelectFile(const std::string& relativePath)
{
    mSelectedPath = relativePath;
    mReveal = true;
}

void ProjectPane::UpdatePane(EditorUIFrameParameters&)
{
    mDrawnRows.clear();
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr) {
        return;
    }
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    mObjectDrag = payload != nullptr && payload->IsDataType(DragPayloads::kObjectParent);
    mSnippetRow = false;
    FolderDescription& listing = editor->GetProjectListing();
    // The root is the default target for dropped objects; a row under the mouse replaces it while
    // the rows are drawn.
    mSnippetFolder = listing.fullPath;
    if (std::string reveal = editor->TakeFileToReveal(); !reveal.empty()) {
        SelectFile(reveal);
    }
    ImGui::BeginChild("project_child_region", ImVec2(0.0f, 0.0f), false, 0);
    if (mReveal) {
        RevealSelected(listing);
    }
    // The rows stand while the listing and the open folders do.
    if (mRowsStale || IsRefreshRequested() || listing.revision != mBuiltRevision || &listing != mBuiltListing) {
        // mRows holds plain pointers to items the listing owns, so a changed listing has to be
        // flattened before the keys or the drawing below touch a row.
        Flatten(listing);
        mBuiltRevision = listing.revision;
        mBuiltListing = &listing;
        mRowsStale = false;
        ClearRefreshRequest();
    }
    // Placed after the flattening and before the clipper, so a key steps over current rows and the
    // row it selects is scrolled to in the same frame.
    if (ImGui::IsWindowFocused()) {
        MoveSelectionByKeys();
    }
    if (!listing.children.empty()) {
        ImGuiListClipper clipper;
        clipper.Begin(int(mRows.size()));
        int revealed = -1;
        if (mReveal) {
            for (size_t i = 0; i < mRows.size(); ++i) {
                if (mRows[i].item->relativePath == mSelectedPath) {
                    revealed = int(i);
                    // The clipper would skip a row off screen, and SetScrollHereY needs the row to
                    // be submitted to know where it is. The range must be forced before the first
                    // Step.
                    clipper.ForceDisplayRangeByIndices(revealed, revealed + 1);
                }
            }
        }
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                DrawRow(*editor, mRows[size_t(i)]);
                if (i == revealed) {
                    ImGui::SetScrollHereY(0.5f);
                    mReveal = false;
                }
            }
        }
        // The designer log of runs started here goes beside the editor's preferences.
        const std::string debugName = editor->GetPreferencesDirectory() + "/Last Run Log";
        // Compared first, so the name is passed on when it changes and not on every frame.
        if (debugName != mDebugFileName) {
            mDebugFileName = debugName;
            SetDebugFileName(debugName.c_str());
        }
    }
    ImGui::EndChild();
    // After EndChild the child itself is the last item, so this rectangle is the whole list
    // region, including the space below the rows.
    const ImRect region(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // Cleared only after the rows are drawn, because DrawFileRow compares the pressed path on this
    // same release.
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
        mPressedPath.clear();
    }
    // Folder rows have already had their chance at the files, so a drop on one is offered to that
    // folder before the root.
    AcceptDesktopDrop(*editor, ImGui::GetCurrentWindow()->Rect(), listing.fullPath);
    AcceptObjectDrop(*editor, region);
}

void ProjectPane::RevealSelected(FolderDescription& listing)
{
    DirectoryItem* selected = GetSelectedItem();
    if (selected == nullptr) {
        // The path alone does not say whether it names a file or a folder. GetSelectedItem looks
        // it up as a file, so a folder needs this second lookup.
        DragPayloads::FileRef folder{mSelectedPath, true};
        selected = folder.Resolve(listing);
    }
    if (selected == nullptr) {
        return; // looked for again next frame
    }
    // Stops short of the root, which has no row to open. For a/b/c.png this opens b and then a; a
    // selected folder has its parents opened but not itself.
    for (FolderDescription* folder = selected->parent; folder != nullptr && folder->parent != nullptr;
         folder = folder->parent) {
        ImGui::GetStateStorage()->SetInt(FolderId(*folder), 1);
    }
    mRowsStale = true;
}

void ProjectPane::Flatten(FolderDescription& listing)
{
    mRows.clear();
    // Depth first with a stack of its own: a deep tree of folders recurses nowhere.
    struct Level {
        FolderDescription* folder;
        // Index of the child to visit when the walk returns to this folder.
        size_t next;
    };
    std::vector<Level> stack{{&listing, 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.folder->children.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before anything is pushed, because push_back may reallocate the stack
        // and leave the level reference dangling.
        DirectoryItem* item = level.folder->children[level.next++].get();
        // The root's children have depth 0, as only the root's level is on the stack then; an item
        // inside one open folder has depth 1.
        Row row{item, int(stack.size()) - 1, false};
        if (IsFolder(*item)) {
            row.open = ImGui::GetStateStorage()->GetInt(FolderId(*item), 0) != 0;
        }
        mRows.push_back(row);
        if (row.open) {
            stack.push_back({static_cast<FolderDescription*>(item), 0});
        }
    }
}

void ProjectPane::MoveSelectionByKeys()
{
    const bool down = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow), true);
    const bool up = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow), true);
    if (down == up) {
        return;
    }
    // A selected path that has no row, such as a file in a closed folder, matches nothing, and the
    // keys then leave the selection alone.
    for (size_t i = 0; i < mRows.size(); ++i) {
        if (mRows[i].item->relativePath != mSelectedPath) {
            continue;
        }
        // Rows inside closed folders are not drawn and not stepped on; nothing moves past either end.
        if (up && i > 0) {
            mSelectedPath = mRows[i - 1].item->relativePath;
            mReveal = true;
        } else if (down && i + 1 < mRows.size()) {
            mSelectedPath = mRows[i + 1].item->relativePath;
            mReveal = true;
        }
        return;
    }
}

bool ProjectPane::ShortenLabel(const std::string& name, float width, std::string& label)
{
    label = name;
    if (ImGui::CalcTextSize(name.c_str()).x <= width) {
        return false;
    }
    const float dots = ImGui::CalcTextSize("...").x;
    size_t end = name.size();
    // The dots count toward the width: with characters 10 wide, dots 9 wide and a width of 50,
    // four characters stay (40 + 9). When not even one fits, the label is the dots alone.
    while (end > 0 && ImGui::CalcTextSize(name.c_str(), name.c_str() + end).x + dots > width) {
        // Back to the start of a character: a cut never splits one.
        do {
            --end;
        } while (end > 0 && (uint8_t(name[end]) & 0xC0) == 0x80);
    }
    label = name.substr(0, end) + "...";
    return true;
}

void ProjectPane::DrawRow(EditorUI& editor, const Row& row)
{
    const DirectoryItem& item = *row.item;
    // The indent is applied before the width is measured, so a row at depth 3 starts 36 pixels
    // further right and its label has that much less room.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + float(row.depth) * kIndent);
    const float width = ImGui::GetContentRegionAvail().x - ImGui::GetTreeNodeToLabelSpacing() -
                        (IsFolder(item) ? 0.0f : kThumbnailSize + ImGui::GetStyle().ItemSpacing.x);
    std::string label;
    const bool shortened = ShortenLabel(item.name, width, label);
    if (IsFolder(item)) {
        DrawFolderRow(editor, row, label.c_str(), shortened);
    } else {
        DrawFileRow(editor, row, label.c_str(), shortened);
    }
}

void ProjectPane::DrawFolderRow(EditorUI& editor, const Row& row, const char* label, bool shortened)
{
    DirectoryItem& folder = *row.item;
    ImGuiTreeNodeFlags flags = kRowFlags;
    if (folder.relativePath == mSelectedPath) {
        flags |= ImGuiTreeNodeFlags_Selected;
    }
    // Names from the disk are shown as text, never read as a format.
    const bool open = ImGui::TreeNodeEx(folder.relativePath.c_str(), flags, "%s", label);
    // The rows are not rebuilt here, since the clipper is walking mRows with a count it was given
    // earlier; the toggle shows in the list on the next frame.
    mRowsStale = mRowsStale || ImGui::IsItemToggledOpen();
    const ImRect rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    mDrawnRows.push_back({folder.relativePath, rect, shortened, false});
    UpdateSnippetDropRow(folder, rect);
    // A click selects a folder only while it is open, and not when that click toggled it. A closed
    // folder that is already selected opens on Enter.
    if (open && ImGui::IsItemClicked(ImGuiMouseButton_Left) && !ImGui::IsItemToggledOpen()) {
        mSelectedPath = folder.relativePath;
    } else if (!open && folder.relativePath == mSelectedPath && ImGui::IsWindowFocused() &&
               ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Enter))) {
        ImGui::GetStateStorage()->SetInt(FolderId(folder), 1);
        mRowsStale = true;
    }
    // The popup has the same name on every row; the pushed path gives each folder its own.
    ImGui::PushID(folder.relativePath.c_str());
    if (ImGui::BeginPopupContextItem("##_FolderContextMenu")) {
        if (ImGui::MenuItem("Create Flipbook")) {
            auto& children = static_cast<FolderDescription&>(folder).children;
            std::vector<const char*> paths;
            // Every direct child is passed, subfolders included. The pointers borrow the items'
            // strings, so they hold only while the children stay in place.
            for (const std::unique_ptr<DirectoryItem>& child : children) {
                paths.push_back(child->fullPath.c_str());
            }
            CreateFlipbook(paths.data(), int32_t(paths.size()), kFlipbookCompression);
        }
        ImGui::EndPopup();
    }
    ImGui::PopID();
    if (open && shortened && ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", folder.name.c_str());
    }
    OfferDrag(folder, "Drop %s");
    AcceptDesktopDrop(editor, rect, folder.fullPath);
}

void ProjectPane::DrawFileRow(EditorUI& editor, const Row& row, const char* label, bool shortened)
{
    auto& file = static_cast<FileDescription&>(*row.item);
    // Asked for drawn rows only, and again on each frame they are drawn while there is still no
    // texture.
    if (file.thumbnail.texture == ThumbnailRecord::kNoTexture) {
        file.RefreshThumbnail();
    }
    // Kept because the tree node moves the cursor on, and the thumbnail is placed from the row's
    // own start.
    const float x = ImGui::GetCursorPosX();
    ImGuiTreeNodeFlags flags = kFileFlags;
    if (file.relativePath == mSelectedPath) {
        flags |= ImGuiTreeNodeFlags_Selected;
    }
    ImGui::PushID(file.relativePath.c_str());
    editor.GetConnectionOverlay().RegisterAssetSource(file.name.c_str());
    // The leading spaces keep the label clear of the thumbnail drawn over the row later. The
    // node's id is the same on every row, hence the pushed path.
    ImGui::TreeNodeEx("##file", flags, "%s%s", file.thumbnail.texture != ThumbnailRecord::kNoTexture ? "     " : "",
                      label);
    ImGui::SetItemAllowOverlap();
    ImGui::PopID();
    const ImRect rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    UpdateSnippetDropRow(file, rect);
    // The press is only remembered and the release selects, so dragging a file out does not change
    // the selection.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
        mPressedPath = file.relativePath;
    }
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
        ImGui::IsMouseReleased(ImGuiMouseButton_Left) && mPressedPath == file.relativePath) {
        mSelectedPath = file.relativePath;
    }
    if (shortened && ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", file.name.c_str());
    }
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        if (file.extension == "sne") {
            // Asked after the frame: the save question and the load must not run while panes draw.
            const std::string path = file.fullPath;
            // The path is copied because the listing may have changed by the time this runs; the
            // editor is held by reference and must outlive the queued call.
            editor.Queue([&editor, path] {
                editor.UpdateSceneDirty();
                editor.File_OpenScene(path.c_str());
            });
        } else if (file.GetFileType() == FileType::TEXT && file.name.rfind(kTextDatabasePrefix, 0) == 0) {
            // Searching backwards from position 0 can match only at the start of the name: "Text
            // Database 2" qualifies, "My Text Database" does not.
            editor.Queue([&editor] { editor.Window_TextDbEditor(); });
        }
    }
    // Comes before the thumbnail, because ImGui drags the last item and the image would take the
    // row's place. Clearing the pressed path keeps the release that ends the drag from selecting
    // the file.
    if (OfferDrag(file, "Add %s to scene")) {
        mPressedPath.clear();
    }
    const bool thumbnail = file.thumbnail.texture != ThumbnailRecord::kNoTexture;
    if (thumbnail) {
        ImGui::SameLine();
        ImGui::SetCursorPosX(x + ImGui::GetTreeNodeToLabelSpacing());
        // The id packs the texture handle and the blend flag into one integer, so it is not a
        // pointer to follow.
        const auto texture =
            reinterpret_cast<ImTextureID>(uintptr_t(file.thumbnail.texture) | ImGui_BgFX::kAlphaBlendFlag);
        ImGui::Image(texture, ImVec2(kThumbnailSize, kThumbnailSize), ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f));
    }
    mDrawnRows.push_back({file.relativePath, rect, shortened, thumbnail});
}

void ProjectPane::UpdateSnippetDropRow(const DirectoryItem& item, const ImRect& rect)
{
    if (!mObjectDrag) {
        return;
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect clip = window->InnerClipRect;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // Each row also claims half the spacing on either side, so the gaps between rows do not fall
    // back to the root. With a spacing of 4, a row from 100 to 118 answers from 98 up to but not
    // including 120, where the next row takes over.
    const float half = ImGui::GetStyle().ItemSpacing.y * 0.5f;
    if (mouse.x < clip.Min.x || mouse.x >= clip.Max.x || mouse.y < clip.Min.y || mouse.y >= clip.Max.y ||
        mouse.y < rect.Min.y - half || mouse.y >= rect.Max.y + half) {
        return;
    }
    // A file stands for the folder that holds it, so dropping on either a folder or one of its
    // files saves to the same place.
    const DirectoryItem* folder = IsFolder(item) ? &item : item.parent;
    EditorUI* editor = WidgetServices::GetEditorUI();
    mSnippetFolder = folder != nullptr ? folder->fullPath : editor->GetProjectListing().fullPath;
    mSnippetRect = ImRect(clip.Min.x, rect.Min.y, clip.Max.x, rect.Max.y);
    mSnippetRow = true;
}

void ProjectPane::AcceptObjectDrop(EditorUI& editor, const ImRect& region)
{
    if (!mObjectDrag || !ImGui::BeginDragDropTargetCustom(region, ImGui::GetID("project_child_region"))) {
        return;
    }
    // Accepting before delivery returns the payload while the mouse still hovers, which lets the
    // outline follow it; IsDelivery then tells the actual drop apart. ImGui's own rectangle is
    // turned off in favour of the row's or region's outline.
    const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(
        DragPayloads::kObjectParent, ImGuiDragDropFlags_AcceptBeforeDelivery | ImGuiDragDropFlags_AcceptNoDrawDefaultRect);
    if (payload != nullptr) {
        const ImRect outline = mSnippetRow ? mSnippetRect : region;
        ImGui::GetForegroundDrawList()->AddRect(outline.Min, outline.Max, ImGui::GetColorU32(ImGuiCol_DragDropTarget),
                                                0.0f, 0, 2.0f);
        DragPayloads::ObjectList objects;
        if (payload->IsDelivery() && DragPayloads::ObjectList::Decode(payload, objects)) {
            // Objects gone since the drag began are skipped.
            for (const DragPayloads::ObjectDNDRecord& object : objects.Live()) {
                SaveObjectToSnippet(object.id, mSnippetFolder.c_str());
            }
            editor.RefreshDirectory();
        }
    }
    ImGui::EndDragDropTarget();
}

DirectoryItem* ProjectPane::GetSelectedItem() const
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr || mSelectedPath.empty()) {
        return nullptr;
    }
    // Looked up from the path on each call, so no item pointer is kept across changes of the
    // listing.
    return DragPayloads::FileRef{mSelectedPath, false}.Resolve(editor->GetProjectListing());
}

// Knows only the rows drawn since the last UpdatePane began, so a row scrolled out of view gives
// null. The pointer must not be kept past the next UpdatePane, which clears the list.
const ProjectPane::DrawnRow* ProjectPane::FindRow(const std::string& relativePath) const
{
    for (const DrawnRow& row : mDrawnRows) {
        if (row.relativePath == relativePath) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace KS
