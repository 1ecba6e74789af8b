/*
 * Shows a section's folders and items as a two-column table and turns clicks, renames and drops
 * into edits of its tree. AddName fills the tree and the records, FlattenTree lists the rows under
 * open folders, and DrawSectionTable draws those in view. While rows are drawn an edit is only
 * noted; ApplyPendingEdit carries it out after the table and hands SendReorder the ids and names
 * from before and after. An item row's data is its index into the records, while a negative one
 * marks a folder. BeginSections has to run before a frame's first section.
 */
#include "panes/FolderTreePane.h"

#include <unordered_set>

#include "widgets/EditField.h"
#include "widgets/FieldId.h"
#include "widgets/FileBrowserText.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/imgui_kestrine.h"

namespace KS {

namespace {

constexpr float kIndent = 10.0f;
// The leading spaces leave room for the arrow that DrawFolderCells paints at the same position.
constexpr const char* kOpenFolderGlyph = "     \xEF\x81\xBC";
// U+F07B: the icon font has no glyph at U+E185.
constexpr const char* kClosedFolderGlyph = "     \xEF\x81\xBB";

} // namespace

// The parent folder of a path: "a/b/c" gives "a/b", and a name without a slash gives the empty
// string, which stands for the root throughout this class.
std::string FolderTreePane::FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Undoes FolderOf: a root entry gets no leading slash, so its path stays equal to the one the tree
// holds.
std::string FolderTreePane::Join(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

void FolderTreePane::SetFolderOpen(int source, const std::string& path, bool open)
{
    // The section number is part of the key, so the same path in two sections opens and closes
    // independently.
    mOpenFolders[path + "_" + std::to_string(source)] = open;
    ++mOpenVersion;
}

// Searches only the rows drawn since BeginSections, so a row scrolled out of view gives null.
// Folder rows all carry id 0 and need fullPath to tell them apart; with null the first row of that
// id matches. The pointer goes into mDrawnRows and dies when the next row is added or the list is
// cleared.
const FolderTreePane::RowRects* FolderTreePane::FindRow(int source, uint64_t id, const char* fullPath) const
{
    for (const RowRects& row : mDrawnRows) {
        if (row.source == source && row.id == id && (fullPath == nullptr || row.fullPath == fullPath)) {
            return &row;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The section's tree

bool FolderTreePane::IsEmptyFolder(const std::string& path) const
{
    const FolderPathHierarchy& tree = Current().tree;
    // The placeholder counts as a child, so an empty folder has exactly one; a folder with one
    // item added by AddName has two.
    return tree.GetChildCount(path.c_str()) == 1 && tree.FindNode((path + "/" + kPlaceholder).c_str()) != nullptr;
}

// The rows are left as they were. Their data indexes the records cleared here, so FlattenTree has
// to run before the section is drawn again.
void FolderTreePane::ClearSection(int source)
{
    Section& section = mSections[size_t(source)];
    FolderPathHierarchy empty;
    section.tree.Swap(empty);
    section.records.clear();
}

// Adds one database entry. An id of 0 means that the name is itself a folder, which is kept alive
// by a placeholder alone. The caller carries lastFolder from call to call and starts it empty for
// each section; a stale value would leave out that folder's placeholders.
void FolderTreePane::AddName(int source, uint64_t id, const char* name, std::string& lastFolder)
{
    Section& section = mSections[size_t(source)];
    if (id == 0) {
        section.tree.Add((std::string(name) + "/" + kPlaceholder).c_str(), -1);
        return;
    }
    // The leaf's data is the index that the push_back below fills, so the two calls must keep this
    // order.
    section.tree.Add(name, int(section.records.size()));
    section.records.push_back({id, name});
    // Every folder on the way keeps a placeholder, so that moving its last item out leaves it;
    // the item before it in the same folder has placed them already.
    std::string folder = FolderOf(name);
    if (folder == lastFolder) {
        return;
    }
    lastFolder = folder;
    // For "a/b/x" this adds a placeholder to "a/b" and then to "a".
    while (!folder.empty()) {
        section.tree.Add((folder + "/" + kPlaceholder).c_str(), -1);
        folder = FolderOf(folder);
    }
}

// Rebuilds the rows from the tree and the open set. Row numbers feed the ImGui ids and are not
// indexes: they also advance for placeholders, which get no row, and once more for each folder
// walked into.
void FolderTreePane::FlattenTree()
{
    Section& section = Current();
    const FolderPathHierarchy& tree = section.tree;
    std::vector<Row>& rows = section.rows;
    rows.clear();
    mRowCounter = 1;
    std::string full;
    const auto visit = [&](const std::string& folder, int child, int depth, std::string& descend) {
        ++mRowCounter;
        tree.ComputeChildFullPath(folder.c_str(), child, full);
        Row row;
        row.folder = folder;
        row.fullPath = full;
        row.child = child;
        row.depth = depth;
        row.number = mRowCounter;
        if (IsFolder(full)) {
            row.empty = IsEmptyFolder(full);
            const auto open = mOpenFolders.find(FolderKey(full));
            row.open = open != mOpenFolders.end() && open->second;
            // Walking into an empty folder would find only its placeholder, so it is skipped even
            // when marked open.
            if (row.open && !row.empty) {
                ++mRowCounter;
                descend = full;
            }
            rows.push_back(std::move(row));
            return;
        }
        row.data = tree.GetChildData(full.c_str(), 0);
        // Placeholders carry -1 and drop out here.
        if (row.data >= 0 && size_t(row.data) < section.records.size()) {
            rows.push_back(std::move(row));
        }
    };
    // Ends go to the last row made so far. With root folder "a" open and holding only "x", row x
    // gets the end of "a" with a count of 2, placeholder included, and then the root's with a
    // count of 1.
    FolderRowWalk::Walk(tree, visit, [&rows](const FolderEnd& end) {
        if (!rows.empty()) {
            rows.back().ends.push_back(end);
        }
    });
}

// ---------------------------------------------------------------------------
// Drawing

void FolderTreePane::BeginSections()
{
    mPendingRename = false;
    mDrawnRows.clear();
    mAddFieldRects.fill(ImRect());
}

// Returns false when ImGui skips the table; no pending edit is applied then.
bool FolderTreePane::DrawSectionTable(const char* tableId, const char* valueColumn)
{
    mDragDrop.hasTarget = false;
    mDragDrop.delivered = false;
    if (!ImGui::BeginTable(tableId, 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
        return false;
    }
    // Hovering or pressing a header cell shows the normal header colour, made opaque.
    ImVec4 header = ImGui::GetStyle().Colors[ImGuiCol_Header];
    header.w = 1.0f;
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, header);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, header);
    ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_NoResize | ImGuiTableColumnFlags_NoSort);
    ImGui::TableSetupColumn(valueColumn, ImGuiTableColumnFlags_NoResize | ImGuiTableColumnFlags_NoSort);
    ImGui::TableHeadersRow();
    const std::vector<Row>& rows = Current().rows;
    // The clipper expects rows of equal height and submits only those in view, so the others take
    // no input and get no entry in mDrawnRows.
    ImGuiListClipper clipper;
    clipper.Begin(int(rows.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            DrawRow(rows[size_t(i)]);
        }
    }
    ImGui::EndTable();
    ImGui::PopStyleColor(2);
    mDragDrop.RenderHighlight();
    // This has to wait until the rows are done: they address the tree by folder and child index,
    // which an edit in mid-loop would shift.
    ApplyPendingEdit();
    return true;
}

// Returns true and sets committed when a non-empty name is entered; otherwise committed is left
// alone.
bool FolderTreePane::DrawAddField(int source, const char* hint, std::string& committed)
{
    std::string& name = mAddNames[size_t(source)];
    ImGui::SetNextItemWidth(-FLT_MIN);
    const bool entered = EditField::TextInputWithHint(FieldId("##_name_blank_%d", source), hint, EditField::kOnCommit,
                                                      name, ImGuiInputTextFlags_AutoSelectAll) &&
                         !name.empty();
    if (entered) {
        committed = name;
        name.clear();
    }
    mAddFieldRects[size_t(source)] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // Text abandoned by leaving the field is dropped, so the hint shows again.
    if (!ImGui::IsItemActive()) {
        name.clear();
    }
    return entered;
}

void FolderTreePane::DrawRow(const Row& row)
{
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::Dummy(ImVec2(float(row.depth - 1) * kIndent, 2.0f));
    ImGui::SameLine();
    if (row.data < 0) {
        DrawFolderCells(row);
    } else {
        DrawItemCells(row);
    }
    // The tail writes to mDrawnRows.back(), so whichever function draws the cells must have added
    // the row's entry by now.
    DrawRowTail(row);
}

void FolderTreePane::DrawFolderCells(const Row& row)
{
    const std::string oldName = Current().tree.GetChildFolderName(row.folder.c_str(), row.child);
    std::string name = oldName;
    ImGui::BeginGroup();
    const ImVec2 icon = ImGui::GetCursorScreenPos();
    ImGui::RenderModernArrow(ImGui::GetWindowDrawList(), ImVec2(icon.x, icon.y + 2.0f), IM_COL32_WHITE,
                             row.open ? ImGuiDir_Down : ImGuiDir_Right, 0.6f);
    ImGui::TextUnformatted(row.open ? kOpenFolderGlyph : kClosedFolderGlyph);
    const ImVec2 iconSize = ImGui::GetItemRectSize();
    // The cursor goes back so that the toggle button lies exactly over the arrow and glyph.
    ImGui::SetCursorScreenPos(icon);
    if (ImGui::InvisibleButton(FieldId("##folderBtn%d", row.number), iconSize)) {
        // A folder not yet in the map starts out false, so its first click opens it.
        bool& open = mOpenFolders[FolderKey(row.fullPath)];
        open = !open;
        ++mOpenVersion;
    }
    const ImRect toggle(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::SameLine();
    // Renameable compares against this candidate, so it must be set before the call.
    SetCandidate(0, row.fullPath, false);
    const uint16_t state = Renameable(FieldId("##_folder_%d", row.number), &name, nullptr);
    const ImRect nameRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::EndGroup();
    // While the name is being edited, dragging the mouse has to select text rather than pick up
    // the folder.
    if ((state & 0x100) == 0) {
        DragFrom(row, mFolderDragId);
    }
    // The field reports every change as it is typed, so each valid intermediate name becomes a
    // rename of its own.
    if ((state & 1) != 0 && FileBrowserText::isPathValid(name.c_str())) {
        mPendingRename = true;
        mRenameFrom = Join(row.folder, oldName);
        mRenameTo = Join(row.folder, name);
    }
    ImRect remove;
    ImGui::TableSetColumnIndex(1);
    // Only an empty folder offers removal, and what gets removed is its placeholder.
    if (row.empty && IsEditable()) {
        const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
        ImGui::SetCursorPos(
            ImVec2(right - 12.0f - ImGui::GetFontSize(), ImGui::GetCursorPosY() + ImGui::GetFontSize() * 0.5f));
        if (SimpleWidgets::RemoveButton(FieldId("removeFolder_%d", row.number), false)) {
            mFolderRemoval = row.fullPath + "/" + kPlaceholder;
        }
        remove = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    }
    mDrawnRows.push_back({0, row.fullPath, mSource, nameRect, ImRect(), remove, ImRect(), false, toggle});
}

// Makes the item submitted last a drag source, so it must directly follow that item. The full path
// travels along with the folder and child index so that ApplyDelivery can tell whether they still
// name the same entry.
void FolderTreePane::DragFrom(const Row& row, uint64_t item)
{
    if (CanDrag()) {
        mDragDrop.DropSource(row.folder.c_str(), row.child, mDragType, mSource, item, row.fullPath.c_str(),
                             row.fullPath.c_str());
    }
}

// Rows become drop targets only for a drag that began in the same section, since a section's tree
// can only move its own entries.
bool FolderTreePane::DragFromThisSection() const
{
    DragDrop::DragDropData dragged;
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    return payload != nullptr && payload->IsDataType(mDragType) &&
           DragDrop::DragDropData::FromPayload(payload, dragged) && dragged.number == mSource;
}

void FolderTreePane::DrawRowTail(const Row& row)
{
    ImGuiTable* table = ImGui::GetCurrentTable();
    // The row is closed early because its height is final only then; ImGui does not close it a
    // second time.
    ImGui::TableEndRow(table);
    const ImRect rect(ImGui::TableGetCellBgRect(table, 0).Min, ImGui::TableGetCellBgRect(table, 1).Max);
    mDrawnRows.back().row = rect;
    const bool targets = CanDrag() && DragFromThisSection();
    if (targets) {
        const float x0 = rect.Min.x + float(row.depth) * kIndent + 4.0f;
        const float top = rect.Min.y;
        const float bottom = rect.Max.y;
        // The middle of a folder row drops into the folder as its first child: a row from y 100 to
        // 120 takes 104 to 116.
        if (row.data < 0) {
            mDragDrop.DropTarget(ImVec2(x0, top * 0.8f + bottom * 0.2f),
                                 ImVec2(rect.Max.x, top * 0.2f + bottom * 0.8f), 4.0f, 0.5f, row.fullPath.c_str(), 0,
                                 mDragType);
        }
        // A strip around the row's top edge inserts before this row, in the row's own folder.
        mDragDrop.DropTarget(ImVec2(x0, top - 8.0f), ImVec2(rect.Max.x, top + 8.0f), 1.0f, 1.0f, row.folder.c_str(),
                             row.child, mDragType);
    }
    if (IsEditable()) {
        // The whole row, behind its cells: the drag handle and the row's menu.
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        const ImRect clip = window->ClipRect;
        const ImVec2 cursor = ImGui::GetCursorScreenPos();
        // ImGui culls and hit-tests items against this rectangle, which would otherwise cut the
        // button to one cell. It and the cursor are put back below, or later drawing would be
        // misplaced.
        window->ClipRect = rect;
        ImGui::SetCursorScreenPos(rect.Min);
        // Submitted after the cells, because the first hovered item keeps the mouse: the toggle
        // and remove buttons still get their clicks. The height is at least 1 since ImGui asserts
        // on a zero size.
        ImGui::InvisibleButton(FieldId("##selection%d", row.number),
                               ImVec2(rect.GetWidth(), ImMax(rect.GetHeight(), 1.0f)));
        const uint64_t item = row.data < 0 ? mFolderDragId : Current().records[size_t(row.data)].id;
        DragFrom(row, item);
        if (ImGui::BeginPopupContextItem(FieldId("##NewFolder%d", row.number))) {
            if (ImGui::MenuItem("New folder")) {
                // The new folder takes this row's place among its siblings.
                mNewFolder = {true, row.folder, row.child};
            }
            RowMenuItems(row, row.data < 0 ? 0 : item);
            ImGui::EndPopup();
        }
        window->ClipRect = clip;
        ImGui::SetCursorScreenPos(cursor);
    }
    if (targets) {
        // The strips at the rows' tops can only insert before a row, so appending to a folder
        // needs these at the bottom of its last one. Each starts at its folder's indent: depth 1
        // begins 14 pixels in, the root's 4.
        for (const FolderEnd& end : row.ends) {
            const float x0 = rect.Min.x + float(end.depth) * kIndent + 4.0f;
            mDragDrop.DropTarget(ImVec2(x0, rect.Max.y - 8.0f), ImVec2(rect.Max.x, rect.Max.y + 8.0f), 1.0f, 1.0f,
                                 end.folder.c_str(), end.childCount, mDragType);
        }
    }
}

// ---------------------------------------------------------------------------
// Edit mode

void FolderTreePane::SetCandidate(uint64_t item, const std::string& folder, bool value)
{
    mCandidate.source = mSource;
    mCandidate.item = item;
    mCandidate.folderPath = folder;
    mCandidate.value = value;
}

// Shows a text or number that turns into an input field once clicked. Exactly one of text and
// number is expected; number is read whenever text is null. The result is 0 for the plain look,
// 0x100 while editing, and 0x101 in a frame where the value changed.
uint16_t FolderTreePane::Renameable(const char* label, std::string* text, double* number)
{
    const ImGuiID id = ImGui::GetID(label);
    if (id == mEditing.id && !mEditing.Shows(mCandidate)) {
        // The row now shows something else (a row inserted above, a rename
        // elsewhere): the edit stays with what it began on.
        if (ImGui::GetActiveID() == id) {
            ImGui::ClearActiveID();
        }
        mEditing = Editing();
    }
    if (id == mEditing.id) {
        // The field loses its active state when the edit has just begun, so focus is asked for
        // until it holds it.
        if (ImGui::GetActiveID() != id) {
            ImGui::SetKeyboardFocusHere();
        }
        const bool changed = text != nullptr ? EditField::TextInput(label, EditField::kContinuous, *text)
                                             : ImGui::InputDouble(label, number, 0.0, 0.0, "%.2f");
        const bool clickedAway =
            (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right)) &&
            !ImGui::IsItemHovered();
        // Ending the edit does not discard a change made in the same frame: it is still reported
        // below.
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) || clickedAway) {
            mEditing = Editing();
            ImGui::ClearActiveID();
        }
        return uint16_t(0x100 | (changed ? 1 : 0));
    }
    // The group makes text and padding one item, whose rectangle the callers read for the drag
    // source and the row's entry.
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0.0f, 0.8f));
    ImGui::Dummy(ImVec2(0.8f, 0.0f));
    ImGui::SameLine();
    if (text != nullptr) {
        ImGui::TextUnformatted(text->c_str());
    } else {
        ImGui::Text("%.2f", *number);
    }
    ImGui::Dummy(ImVec2(0.0f, 0.8f));
    ImGui::EndGroup();
    const ImGuiIO& io = ImGui::GetIO();
    const float threshold = io.MouseDragThreshold;
    // Editing starts on release, and only if the mouse stayed within the drag threshold, so that a
    // press can still become a drag. The distance is squared: a threshold of 6 compares against
    // 36.
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
        io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] < threshold * threshold &&
        ImGui::IsMouseHoveringRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
        // The input field itself appears on the next call with this id.
        mEditing = mCandidate;
        mEditing.id = id;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Pending edits

void FolderTreePane::RemoveItemRow(const Row& row)
{
    // Only noted here; ApplyPendingEdit removes the item once the table is finished.
    mItemRemoval = {true, row.fullPath, row.data};
}

// Turns the tree's collected leaves back into the parallel ids and names that AddName reads. With
// items "a/b/x" of id 5 and an empty folder "c", the result is ids {5, 0} and names {"a/b/x",
// "c"}; the placeholders of "a" and "a/b" vanish.
void FolderTreePane::ReorderArrays(const std::vector<int>& data, const std::vector<std::string>& paths,
                                   std::vector<uint64_t>& ids, std::vector<std::string>& names) const
{
    const std::vector<Entry>& records = Current().records;
    ids.clear();
    names.clear();
    // The database keeps a folder entry only for a folder without items below it.
    std::unordered_set<std::string> holding;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] >= 0) {
            // The climb stops at a folder already in the set, because its parents went in along
            // with it.
            for (std::string folder = FolderOf(paths[i]); !folder.empty() && holding.insert(folder).second;
                 folder = FolderOf(folder)) {
            }
        }
    }
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] < 0 || size_t(data[i]) >= records.size()) {
            if (holding.count(FolderOf(paths[i])) != 0) {
                continue;
            }
            ids.push_back(0);
            names.push_back(FolderOf(paths[i]));
        } else {
            ids.push_back(records[size_t(data[i])].id);
            names.push_back(paths[i]);
        }
    }
}

void FolderTreePane::ApplyDelivery(FolderPathHierarchy& tree)
{
    // Cleared before the checks, so a refused drop is not tried again.
    mDragDrop.delivered = false;
    // The payload as delivered, checked against the tree as it is now.
    DragDrop::DragDropData dragged;
    if (!DragDrop::DragDropData::FromPayload(ImGui::GetDragDropPayload(), dragged) || dragged.number != mSource) {
        return;
    }
    const std::string& from = dragged.name;
    const std::string& to = mDragDrop.target.name;
    const int position = mDragDrop.target.index;
    std::string path;
    tree.ComputeChildFullPath(from.c_str(), dragged.index, path);
    const bool targetExists = to.empty() || IsFolder(to);
    // If the tree changed during the drag, the child index may now name another entry; the path
    // then differs from the dragged text and the drop is ignored.
    if (path.empty() || path != dragged.text || !targetExists || position < 0 ||
        position > tree.GetChildCount(to.c_str())) {
        return;
    }
    // Taking the entry out moves its later siblings up by one. Child 1 dropped before child 4 of
    // the same folder therefore goes to position 3.
    tree.MoveFolder(path.c_str(), to.c_str(), position - (from == to && position > dragged.index ? 1 : 0));
    // If the move took the folder's last entry and the folder went with it, a placeholder brings
    // it back.
    if (!from.empty() && tree.FindNode(from.c_str()) == nullptr) {
        tree.Add((from + "/" + kPlaceholder).c_str(), -1);
    }
}

// Carries out one noted edit per call; when several are waiting, the order of the branches
// decides. The old contents have to be collected before the tree is touched.
void FolderTreePane::ApplyPendingEdit()
{
    if (!mDragDrop.delivered && !mPendingRename && !mItemRemoval.on && !mNewFolder.on && mFolderRemoval.empty()) {
        return;
    }
    // The tree is edited here: it is built again next frame, whatever the command makes of the change.
    mRowsStale = true;
    FolderPathHierarchy& tree = Current().tree;
    std::vector<int> oldData;
    std::vector<std::string> oldPaths;
    tree.CollectAllData(oldData, oldPaths, "");
    // From here on IsChanged speaks for this edit alone.
    tree.ClearChanged();
    if (mPendingRename) {
        mPendingRename = false;
        // A path that exists already is refused.
        if (tree.FindNode(mRenameTo.c_str()) == nullptr) {
            tree.Rename(mRenameFrom.c_str(), mRenameTo.c_str());
            // The next frame's row shows the new path. Without this, Renameable would take it for
            // a different row and close the field after one typed letter.
            mEditing.folderPath = mRenameTo;
        }
    } else if (mItemRemoval.on) {
        mItemRemoval.on = false;
        tree.Remove(mItemRemoval.data, mItemRemoval.path.c_str());
    } else if (mNewFolder.on) {
        mNewFolder.on = false;
        const std::string& parent = mNewFolder.parent;
        std::string candidate = Join(parent, "New folder");
        // Numbering starts at 2: "New folder", then "New folder 2", "New folder 3".
        for (int n = 2; tree.FindNode(candidate.c_str()) != nullptr; ++n) {
            candidate = Join(parent, "New folder " + std::to_string(n));
        }
        // A folder exists only through its entries, so it is created by its placeholder and then
        // moved to the wanted position.
        tree.Add((candidate + "/" + kPlaceholder).c_str(), -1);
        tree.MoveFolder(candidate.c_str(), parent.c_str(), mNewFolder.position);
    } else if (mDragDrop.delivered) {
        ApplyDelivery(tree);
    } else {
        tree.Remove(-1, mFolderRemoval.c_str());
        mFolderRemoval.clear();
    }
    // A refused rename or drop ends here, and nothing is sent.
    if (!tree.IsChanged()) {
        return;
    }
    std::vector<int> newData;
    std::vector<std::string> newPaths;
    tree.CollectAllData(newData, newPaths, "");
    Reorder reorder;
    // Both calls read the same records, which the edit leaves alone, so the old and new data
    // indexes are equally valid.
    ReorderArrays(oldData, oldPaths, reorder.oldIds, reorder.oldNames);
    ReorderArrays(newData, newPaths, reorder.newIds, reorder.newNames);
    // The texts point into the name strings, so they are taken only once both name lists are
    // complete; growing a list could move its strings. They last only as long as this local
    // reorder.
    for (const std::string& name : reorder.oldNames) {
        reorder.oldTexts.push_back(name.c_str());
    }
    for (const std::string& name : reorder.newNames) {
        reorder.newTexts.push_back(name.c_str());
    }
    SendReorder(reorder);
}

} // namespace KS
