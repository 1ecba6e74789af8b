/*
 * Draws the layer list as rows of groups and objects and turns edits on them into new layers and
 * paths. When the list, selection, filter or an open group changes, sorted records are gathered
 * into mLayers and flattened into mRows, which drawing walks with a clipper. Renames, deletions,
 * groupings and drops are only noted while rows are drawn. ApplyRequests then edits a full
 * hierarchy filled from mLayers, and WriteBack sends the resulting order out. Record indices tie
 * these stages together, so mRecords must stay unchanged from Flatten to WriteBack.
 */
#include "panes/LayersPane.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "api/ObjectListCommands.h"
#include "api/ParentLayerCommands.h"
#include "api/SelectionCommands.h"
#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "widgets/DragPayloads.h"
#include "widgets/EditField.h"
#include "widgets/FileBrowserText.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/WidgetServices.h"
#include "widgets/imgui_kestrine.h"

namespace KS {

namespace {

using Folder = LayerTree::Folder;

constexpr float kFirstUseWidth = 250.0f;
constexpr float kFirstUseHeight = 256.0f;
constexpr float kIndent = 7.0f;
constexpr float kBandIndent = 10.0f;
constexpr float kBandHeight = 16.0f;
constexpr const char* kOpenGroupGlyph = "\xEF\x81\xBC";   // U+F07C
// Font Awesome 4.7 (Debian's) lacks the newer closed-folder, region and
// flipbook glyphs: its folder, object-group and film stand in.
constexpr const char* kClosedGroupGlyph = "\xEF\x81\xBB"; // U+F07B
constexpr const char* kNewGroupName = "New Folder";
constexpr int kTextBoxTool = 2;

struct KindStyle {
    const char* glyph;
    bool greyed;
};

// By icon kind; other kinds show the square in the normal colour.
constexpr KindStyle kKindStyles[] = {
    {"\xEF\x83\x88", true},  // 0
    {"\xEF\x81\xA5", true},  // 1 plain
    {"\xEF\x80\xBE", false}, // 2 image
    {"\xEF\x89\x87", true},  // 3 region (U+F247)
    {"\xEF\x80\x88", false}, // 4 flipbook (U+F008)
    {"\xEF\x80\xB1", false}, // 5 text
    {"\xEF\x84\xA6", true},  // 6 event
    {"\xEF\x80\xA8", true},  // 7 sound
    {"\xEF\x89\x85", true},  // 8 clickable or draggable
};

KindStyle StyleOf(int32_t kind)
{
    return kind >= 0 && kind < int32_t(std::size(kKindStyles)) ? kKindStyles[kind] : KindStyle{"\xEF\x83\x88", false};
}

std::string TagPath(const std::string& group)
{
    return group + "/" + LayersPane::kFolderTag;
}

// The scene's record of a group that holds no object.
bool IsEmptyGroup(const GameObjectRecord& record)
{
    return record.id == ~0ull && record.parentId == ~0ull;
}

std::string Join(const std::string& parent, const std::string& name)
{
    return parent.empty() ? name : parent + "/" + name;
}

} // namespace

void LayersPane::SelectionChanged()
{
    // The text box tool selects its new box as the drag begins and hands
    // back the selection tool at the release; switching now would drop the box.
    if (GetSelectedTool() != kTextBoxTool) {
        SetSelectionTool();
    }
}

void LayersPane::BeginPane(const EditorUIFrameParameters&)
{
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiWindowFlags_None);
}

void LayersPane::UpdatePane(EditorUIFrameParameters&)
{
    // A Shift-click while drawing sets this to the clicked object. The range is added only after
    // the rows are done, in their displayed order, so objects in closed groups or hidden by the
    // filter are not part of it.
    mRangeTarget = 0;
    SimpleWidgets::QuickFilter("##filterlayerstext", mFilter, "Quick Filter", true);
    if (SimpleWidgets::BeginFullBleedChild("LayersList")) {
        RebuildIfChanged();
        DisplayLayerView();
        if (mRangeTarget != 0) {
            std::vector<uint64_t> order;
            for (const Row& row : mRows) {
                if (!row.group) {
                    order.push_back(RowObject(row));
                }
            }
            PaneRows::AddRange(order, mRangeTarget);
        }
    }
    SimpleWidgets::EndFullBleedChild();
}

// Group rows carry no record and give 0, which the callers take as "no object".
uint64_t LayersPane::RowObject(const Row& row) const
{
    return row.record >= 0 ? mRecords[size_t(row.record)].id : 0;
}

// Knows only the rows the clipper drew in the last pass. For a row scrolled out of view it returns
// false and leaves rect as it was.
bool LayersPane::FindRowRect(size_t index, ImRect* rect) const
{
    for (const auto& [row, drawn] : mRowRects) {
        if (row == index) {
            *rect = drawn;
            return true;
        }
    }
    return false;
}

bool LayersPane::IsGroupOpen(const std::string& path) const
{
    const auto found = mOpen.find(path);
    return found != mOpen.end() && found->second;
}

// ---------------------------------------------------------------------------
// The records, the layer tree and its rows

void LayersPane::RebuildIfChanged()
{
    const uint64_t list = GetObjectListRevision();
    const uint64_t selection = GetSelectionRevision();
    // A list revision of 0 counts as stale on each call, so the records are then compared every
    // frame.
    const bool treeStale = mDirty || list != mListRevision || list == 0;
    if (!treeStale && !mReflatten && selection == mSelectionRevision && mFilter == mBuiltFilter) {
        return;
    }
    bool sameRows = !mDirty && !mReflatten && selection == mSelectionRevision && mFilter == mBuiltFilter;
    // A filter keystroke, a selection or an open group only walks the tree again.
    if (treeStale) {
        const GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectAndEmptyFolderList(&records, &count);
        // After an edit of the pane's own, mDirty skips the comparison and builds everything
        // again. Otherwise a list that differs only in names keeps its records, tree and rows,
        // since rows hold record indices and not names.
        if (mDirty || !UpdateIfSameLayers(records, count)) {
            BuildRecords(records, count);
            BuildLayers();
            sameRows = false;
        }
    }
    // A rename leaves the rows as they were, unless the filter reads the names.
    if (!sameRows || !mFilter.empty()) {
        Flatten();
    }
    mReflatten = false;
    mListRevision = list;
    mSelectionRevision = selection;
    mBuiltFilter = mFilter;
    mDirty = false;
    ++mRebuilds;
}

// Tells whether the list still has the same objects, layers, kinds and paths in the same list
// positions, and if so takes over the names. mListOrder leads from a list position to its sorted
// record. A null path or name counts as an empty one.
bool LayersPane::UpdateIfSameLayers(const GameObjectRecord* records, int count)
{
    if (count < 0 || size_t(count) != mListOrder.size()) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const Record& record = mRecords[size_t(mListOrder[size_t(i)])];
        const GameObjectRecord& listed = records[i];
        if (listed.id != record.id || listed.layer != record.layer || listed.kind != record.kind ||
            IsEmptyGroup(listed) != record.folder ||
            mRecordPaths[size_t(record.path)] != (listed.layerPath != nullptr ? listed.layerPath : "")) {
            return false;
        }
    }
    // Names are written in a second pass, so a mismatch found late leaves all records untouched
    // for BuildRecords.
    for (int i = 0; i < count; ++i) {
        Record& record = mRecords[size_t(mListOrder[size_t(i)])];
        const char* name = records[i].name != nullptr ? records[i].name : "";
        if (record.name != name) {
            record.name = name;
        }
    }
    return true;
}

// Copies the list into mRecords in display order. The sort works on small keys that remember the
// list index, so the listed records themselves stay where they are. A negative count is treated as
// an empty list.
void LayersPane::BuildRecords(const GameObjectRecord* records, int count)
{
    count = std::max(count, 0);
    const auto pathOf = [records](int i) { return records[i].layerPath != nullptr ? records[i].layerPath : ""; };
    // Front-most first; ties by id, then path, so the order never depends on the list's.
    struct Key {
        int32_t layer;
        int index;
        uint64_t id;
    };
    std::vector<Key> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        order[size_t(i)] = {records[i].layer, i, records[i].id};
    }
    // Objects with (layer, id) of (3, 5), (7, 2) and (7, 9) come out as 9, 2, 5: the higher layer
    // first, then the higher id. Empty groups all share one id, so within a layer only the path
    // tells them apart.
    std::sort(order.begin(), order.end(), [&](const Key& a, const Key& b) {
        if (a.layer != b.layer) {
            return a.layer > b.layer;
        }
        if (a.id != b.id) {
            return a.id > b.id;
        }
        return std::strcmp(pathOf(a.index), pathOf(b.index)) < 0;
    });
    // Paths are kept once each: neighbours mostly share one.
    mRecordPaths.clear();
    std::unordered_map<std::string, int, LayerTree::NameHash, std::equal_to<>> pathIndex;
    int lastPath = -1;
    mRecords.clear();
    mRecords.resize(size_t(count));
    mListOrder.assign(size_t(count), 0);
    for (int at = 0; at < count; ++at) {
        const GameObjectRecord& listed = records[order[size_t(at)].index];
        const char* path = pathOf(order[size_t(at)].index);
        // A run of records with the same path reuses the last index without a hash lookup; a path
        // that comes back later is found in the map.
        if (lastPath < 0 || mRecordPaths[size_t(lastPath)] != path) {
            const auto [found, added] = pathIndex.try_emplace(path, int(mRecordPaths.size()));
            if (added) {
                mRecordPaths.emplace_back(path);
            }
            lastPath = found->second;
        }
        Record& record = mRecords[size_t(at)];
        record.name = listed.name != nullptr ? listed.name : "";
        record.path = lastPath;
        record.id = listed.id;
        record.layer = listed.layer;
        record.kind = listed.kind;
        record.folder = IsEmptyGroup(listed);
        // The inverse of the sort, for UpdateIfSameLayers: in the example of ids 5, 2, 9 sorted to
        // 9, 2, 5, mListOrder becomes 2, 1, 0.
        mListOrder[size_t(order[size_t(at)].index)] = at;
    }
}

// Puts the records into groups in sorted order, so a group stands where its front-most record
// does. With group A on layers 9 and 3 and a loose object on 5, both A objects are listed under A,
// above the loose one.
void LayersPane::BuildLayers()
{
    mLayers.Clear();
    std::vector<int> folderOfPath(mRecordPaths.size(), -2); // made when first met, as they are ordered
    for (size_t r = 0; r < mRecords.size(); ++r) {
        const Record& record = mRecords[r];
        const std::string& path = mRecordPaths[size_t(record.path)];
        if (record.folder) {
            if (!path.empty()) {
                // Making the tag folder's path also makes the group and those above it. AddItem
                // refuses a second tag, so a group listed twice is still held once.
                if (const int tag = mLayers.MakeFolder(TagPath(path)); tag >= 0) {
                    mLayers.AddItem(tag, LayerTree::kTagItem);
                }
            }
            continue;
        }
        // -2 means not tried yet, while -1 means MakeFolder refused the path. Keeping the two
        // apart saves trying a refused path again for each record.
        int& folder = folderOfPath[size_t(record.path)];
        if (folder == -2) {
            folder = mLayers.MakeFolder(path);
        }
        if (folder >= 0) {
            mLayers.AddItem(folder, int(r));
            // Every group on the way keeps a tag, so it outlives its last object.
            mLayers.TagUp(folder);
        }
    }
}

// Marks, for Flatten, the groups to show under the filter (passing), the groups with a selected
// object somewhere inside (holding), and the records that match or are selected. It walks closed
// groups too, so a match or a selection inside one still counts.
void LayersPane::MarkGroups(std::vector<uint8_t>& passing, std::vector<uint8_t>& holding,
                            std::vector<uint8_t>& matching, std::vector<uint8_t>& selectedRecords) const
{
    passing.assign(mLayers.FolderCount(), 0);
    holding.assign(mLayers.FolderCount(), 0);
    // Stays empty without a filter, so a reader must test mFilter before indexing it.
    matching.assign(mFilter.empty() ? 0 : mRecords.size(), 0);
    selectedRecords.assign(mRecords.size(), 0);
    // Stops at the first marked folder: marks are set only by this walk upwards, so everything
    // above it is marked already.
    const auto markUp = [this](std::vector<uint8_t>& marks, int folder) {
        for (; folder > mLayers.Root() && marks[size_t(folder)] == 0; folder = mLayers.Get(folder).parent) {
            marks[size_t(folder)] = 1;
        }
    };
    const std::unordered_set<uint64_t> selected = PaneRows::SelectedIds();
    // One walk of the whole tree, the path kept as a string cut back on the way up.
    struct Frame {
        int folder;
        size_t next;
        size_t length;
    };
    std::string path;
    std::vector<Frame> stack{{mLayers.Root(), 0, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Folder& folder = mLayers.Get(top.folder);
        if (top.next >= folder.children.size()) {
            stack.pop_back();
            continue;
        }
        const int entry = folder.children[top.next++];
        if (!LayerTree::IsFolder(entry)) {
            if (entry < 0) {
                continue;
            }
            const Record& record = mRecords[size_t(entry)];
            if (!mFilter.empty() && FileBrowserText::StringContains(record.name, mFilter)) {
                matching[size_t(entry)] = 1;
                markUp(passing, top.folder);
            }
            if (selected.count(record.id) != 0) {
                selectedRecords[size_t(entry)] = 1;
                markUp(holding, top.folder);
            }
            continue;
        }
        const int child = LayerTree::FolderOf(entry);
        const std::string& name = mLayers.Get(child).name;
        if (name == kFolderTag) {
            continue;
        }
        // Copied out before the push, which may move the frame that top refers to. The path itself
        // is only kept up while there is a filter.
        const size_t length = top.length;
        stack.push_back({child, 0, 0}); // invalidates top
        if (!mFilter.empty()) {
            path.resize(length);
            path.append(length == 0 ? "" : "/").append(name);
            stack.back().length = path.size();
            // The whole path is searched, not just the name, so a group below a matching group
            // passes as well. Objects in it are still judged by their own names.
            if (FileBrowserText::StringContains(path, mFilter)) {
                markUp(passing, child);
            }
        }
    }
}

// Turns the tree into the flat list of visible rows, and notes on each row which open groups end
// right below it. Rows refer to their paths by index into mPaths, so rows of one group share a
// single string.
void LayersPane::Flatten()
{
    std::vector<uint8_t> passing;
    std::vector<uint8_t> holding;
    std::vector<uint8_t> matching;
    MarkGroups(passing, holding, matching, mSelectedRecords);
    mRows.clear();
    mRows.reserve(mRecords.size());
    // Entry 0 is the root's empty path and is kept; group paths follow from 1.
    mPaths.resize(1);
    mGroupEnds.clear();
    struct Frame {
        int folder;
        size_t next;
        int childIndex;
        int depth;
        int path;
    };
    std::vector<Frame> stack;
    stack.push_back({mLayers.Root(), 0, 0, 0, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Folder& folder = mLayers.Get(top.folder);
        if (top.next >= folder.children.size()) {
            // An open group that is used up ends at the last row made, which may be its own row if
            // nothing in it is shown. When the last row of A/B also closes A and the root, it gets
            // three consecutive entries, innermost first. With no rows at all there is nothing to
            // attach an end to.
            if (!mRows.empty()) {
                Row& last = mRows.back();
                if (last.endsCount++ == 0) {
                    last.endsFirst = int(mGroupEnds.size());
                }
                mGroupEnds.push_back({top.path, top.childIndex, top.depth});
            }
            stack.pop_back();
            continue;
        }
        const int entry = folder.children[top.next++];
        // Counts hidden children too, so the index is the child's place in the hierarchy and not
        // on screen. A group built from two objects holds object, tag folder, object: the second
        // object has index 2. Drops and new groups rely on this.
        const int index = top.childIndex++;
        Row row;
        row.depth = top.depth;
        row.childIndex = index;
        row.path = top.path;
        if (!LayerTree::IsFolder(entry)) {
            if (entry < 0 || (!mFilter.empty() && matching[size_t(entry)] == 0)) {
                continue;
            }
            row.record = entry;
            mRows.push_back(row);
            continue;
        }
        const int child = LayerTree::FolderOf(entry);
        const Folder& group = mLayers.Get(child);
        if (group.name == kFolderTag || (!mFilter.empty() && passing[size_t(child)] == 0)) {
            continue;
        }
        row.group = true;
        row.fullPath = int(mPaths.size());
        mPaths.push_back(Join(mPaths[size_t(top.path)], group.name));
        // Empty means the tag folder is the only child; a subgroup, even an empty one, makes this
        // false.
        row.empty = group.children.size() == 1 && mLayers.HasTag(child);
        bool& open = mOpen[mPaths.back()];
        // Selecting inside a closed group opens it, and it stays open.
        open = open || holding[size_t(child)] != 0;
        // The filter does not open groups: a match inside a closed group shows only the group's
        // row.
        const bool descend = open;
        const int depth = top.depth + 1;
        mRows.push_back(row);
        if (descend) {
            stack.push_back({child, 0, 0, depth, row.fullPath}); // invalidates top
        }
    }
}

std::string LayersPane::GroupName(const Row& row) const
{
    const std::string& path = FullPath(row);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------------------
// Drawing

void LayersPane::DisplayLayerView()
{
    mDragDrop.hasTarget = false;
    mDragDrop.delivered = false;
    mRowRects.clear();
    const PaneRows rows(mRows.size());
    // Groups answer 0 here, so only object rows can be matched to a revealed object.
    rows.Reveal(mLastRevealedId, [this](size_t i) { return mRows[i].group ? 0 : RowObject(mRows[i]); });
    ImGuiListClipper clipper;
    // The clipper works out positions from one height for all rows, so a row must not be drawn
    // taller or shorter than rows.Height().
    clipper.Begin(int(mRows.size()), rows.Height());
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            rows.PlaceRow(size_t(i));
            DrawRow(size_t(i), rows);
        }
    }
    clipper.End();
    rows.PlaceAfter();
    mDragDrop.RenderHighlight();
    // ImGui asserts on an invisible button of zero size, so at least one pixel is kept when the
    // rows fill the pane. A click on this rest clears the selection.
    const ImVec2 rest = ImMax(ImGui::GetContentRegionAvail(), ImVec2(1.0f, 1.0f));
    if (ImGui::InvisibleButton("bottomOfLayers", rest)) {
        ClearSelected();
    }
    // Last, because the edits need the finished state of all rows, including a drop delivered on
    // one of them.
    ApplyRequests();
}

void LayersPane::DrawRow(size_t index, const PaneRows& rows)
{
    const Row& row = mRows[index];
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const ImRect rect(ImVec2(window->WorkRect.Min.x, top.y), ImVec2(window->WorkRect.Max.x, top.y + rows.Height()));
    mRowRects.emplace_back(index, rect);
    window->DrawList->AddRectFilled(rect.Min, rect.Max,
                                    ImGui::GetColorU32(EditorColors::Get(index % 2 == 0 ? EditorColors::TableRow
                                                                                          : EditorColors::TableRowAlt)));
    // The cursor moves by 7 for a top-level row and by 21 at depth 2, while the background and the
    // drop areas keep the full width.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + float(row.depth + 1) * kIndent);
    if (row.group) {
        DrawGroupRow(row);
    } else {
        DrawObjectRow(row);
    }
    // The popup attaches to the last item submitted, so nothing else may be drawn between the row
    // and this call.
    DrawContextMenu(index, row);
    // Dragging is off while a filter is set, when neighbouring rows need not be neighbours in the
    // tree.
    if (mFilter.empty()) {
        DragAndDrop(row, rect);
    }
}

void LayersPane::DrawGroupRow(const Row& row)
{
    const bool open = IsGroupOpen(FullPath(row));
    const char* glyph = open ? kOpenGroupGlyph : kClosedGroupGlyph;
    if (mRenamePath == FullPath(row)) {
        ImGui::TextUnformatted(glyph);
        ImGui::SameLine();
        std::string text = GroupName(row);
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
        if (mFocusRename) {
            ImGui::SetKeyboardFocusHere();
            mFocusRename = false;
        }
        // A commit ends the rename in any case, but an empty, reserved or unchanged name asks for
        // no edit. The request holds full paths: renaming "a/b" to "c" asks for "a/b" to become
        // "a/c".
        if (EditField::TextInput(("##rename_" + GroupName(row)).c_str(), EditField::kOnCommit, text)) {
            // A group needs a name, and the tag's name is taken.
            if (!text.empty() && text != kFolderTag && text != GroupName(row)) {
                mRenameRequested = true;
                mRenameOld = FullPath(row);
                mRenameNew = Join(Path(row), text);
            }
            mRenamePath.clear();
        }
        return;
    }
    // The part after ## is not shown but counts towards the ImGui id, so groups of the same name
    // under different parents stay distinct.
    const std::string label = std::string(glyph) + "  " + GroupName(row) + "##" + FullPath(row);
    if (ImGui::Selectable(label.c_str(), false, 0, ImVec2(ImGui::GetContentRegionAvail().x, 0))) {
        const bool nowOpen = !open;
        mOpen[FullPath(row)] = nowOpen;
        if (!nowOpen) {
            // Needed for the group to stay closed: Flatten opens every group that holds a selected
            // object.
            DeselectInsideFolder(FullPath(row).c_str());
        }
        mReflatten = true;
    }
}

void LayersPane::DrawObjectRow(const Row& row)
{
    const Record& record = mRecords[size_t(row.record)];
    if (EditorUI* editor = WidgetServices::GetEditorUI()) {
        editor->GetConnectionOverlay().RegisterObjectSource(record.id);
    }
    const KindStyle style = StyleOf(record.kind);
    const ImVec4 text = style.greyed ? ImGui::GetStyle().Colors[ImGuiCol_TextDisabled] : EditorColors::Get(7);
    const std::string label =
        std::string(style.glyph) + "   " + record.name + PaneRows::IdLabel("##_i_", record.id);
    // The selection as of the last walk: every change of it walks the rows again.
    const bool selected = mSelectedRecords[size_t(row.record)] != 0;
    if (!ImGui::SelectableColored(label.c_str(), kInputTextPlain, selected, 0, text, EditorColors::Get(8),
                                  EditorColors::Get(9), EditorColors::Get(10), EditorColors::Get(11),
                                  EditorColors::Get(12), ImVec2(ImGui::GetContentRegionAvail().x, 0))) {
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    // Shift only notes the end of a range for UpdatePane, Ctrl toggles this one object, and a
    // plain click selects it alone, or clears the selection if it was the only one selected.
    if (io.KeyShift) {
        mRangeTarget = record.id;
    } else if (io.KeyCtrl) {
        selected ? RemoveSelected(record.id) : AddSelected(record.id);
    } else if (selected && GetSelectedCount() == 1) {
        ClearSelected();
    } else {
        SetSelected(record.id);
    }
}

void LayersPane::DrawContextMenu(size_t index, const Row& row)
{
    if (!ImGui::BeginPopupContextItem(PaneRows::IdLabel("##layerpopup", index))) {
        return;
    }
    if (ImGui::MenuItem("Add to New Layer Group")) {
        // The new group becomes a sibling of the clicked row, at that row's place. Nothing is
        // edited yet: a filled mGroupList is what ApplyRequests takes as the request.
        mNewGroupPath = NewGroupPath(Path(row));
        mGroupList.clear();
        const int count = GetSelectedCount();
        for (int i = 0; i < count; ++i) {
            const uint64_t object = GetSelectedID(i);
            mGroupList.emplace_back(GetObjectLayer(object), object);
        }
        // Pairs sort by layer first and then id, both descending, so the objects keep their
        // front-to-back order inside the new group.
        std::sort(mGroupList.begin(), mGroupList.end(), std::greater<>());
        if (count == 0 && !row.group) {
            mGroupList.emplace_back(0, RowObject(row));
        }
        mGroupPosition = row.childIndex;
        mGroupParentPath = Path(row);
        // The group's row does not exist yet. The rename field appears once the rebuilt rows
        // contain this path, and the open state set below makes its objects show at once.
        mRenamePath = mNewGroupPath;
        mFocusRename = true;
        mOpen[mNewGroupPath] = true;
    }
    if (ImGui::MenuItem("Rename Layer Group", nullptr, false, row.group)) {
        mRenamePath = FullPath(row);
        mFocusRename = true;
    }
    if (row.group && row.empty && ImGui::MenuItem("Delete Empty Group")) {
        mDeleteRequest = FullPath(row);
    }
    ImGui::EndPopup();
}

void LayersPane::DragAndDrop(const Row& row, const ImRect& rect)
{
    const char* type = DragPayloads::kFolderLayer;
    // A group being renamed is no drag source, which leaves mouse drags to its text field.
    if (mRenamePath != FullPath(row) || !row.group) {
        const uint64_t object = RowObject(row);
        const std::string label = row.group ? GroupName(row) : mRecords[size_t(row.record)].name;
        if (mDragDrop.DropSource(Path(row).c_str(), row.childIndex, type, row.group ? 1 : 0, object,
                                 FullPath(row).c_str(), label.c_str())) {
            // ApplyDrop moves the selected objects whenever there are any, so a group drag must
            // start with none selected. A Ctrl-drag of an unselected object adds it to the ones
            // being moved.
            if (row.group && GetSelectedCount() > 0) {
                ClearSelected();
            } else if (!row.group && ImGui::GetIO().KeyCtrl && !IsSelected(object)) {
                AddSelected(object);
            }
        }
    }
    const float left = rect.Min.x + float(row.depth) * kBandIndent;
    const float height = rect.GetHeight();
    // The middle of a group row drops into the group at index 0. On a row from y 100 to 120 that
    // is 104 to 116, while the band below, from 92 to 108, drops in front of the row within its
    // parent.
    if (row.group) {
        mDragDrop.DropTarget(ImVec2(left, rect.Min.y + 0.2f * height), ImVec2(rect.Max.x, rect.Min.y + 0.8f * height),
                             4.0f, 0.5f, FullPath(row).c_str(), 0, type);
    }
    mDragDrop.DropTarget(ImVec2(left, rect.Min.y - kBandHeight * 0.5f), ImVec2(rect.Max.x, rect.Min.y + kBandHeight * 0.5f),
                         1.0f, 1.0f, Path(row).c_str(), row.childIndex, type);
    if (ImGui::GetDragDropPayload() == nullptr) {
        return;
    }
    // The bottom edge takes one band for each group ending there, and a drop on it goes behind
    // that group's last child. Where A/B, A and the root end together, the bands start 20, 10 and
    // 0 from the left, so the indent tells the levels apart.
    for (int e = row.endsFirst; e < row.endsFirst + row.endsCount; ++e) {
        const GroupEnd& end = mGroupEnds[size_t(e)];
        mDragDrop.DropTarget(ImVec2(rect.Min.x + float(end.depth) * kBandIndent, rect.Max.y - kBandHeight * 0.5f),
                             ImVec2(rect.Max.x, rect.Max.y + kBandHeight * 0.5f), 1.0f, 1.0f,
                             mPaths[size_t(end.path)].c_str(), end.count, type);
    }
}

// Looks in mLayers and not in the rows, so names taken by closed or filtered-out groups count as
// well. Under "A" the results run "A/New Folder", "A/New Folder 2", "A/New Folder 3".
std::string LayersPane::NewGroupPath(const std::string& parent) const
{
    const std::string first = Join(parent, kNewGroupName);
    if (mLayers.FindFolder(first) < 0) {
        return first;
    }
    // Counts on past any taken number: a new group never merges into another.
    for (size_t n = 2;; ++n) {
        const std::string name = first + " " + std::to_string(n);
        if (mLayers.FindFolder(name) < 0) {
            return name;
        }
    }
}

// ---------------------------------------------------------------------------
// Requests, applied after the rows are drawn

void LayersPane::ApplyRequests()
{
    if (!mRenameRequested && mDeleteRequest.empty() && !mDragDrop.delivered && mGroupList.empty()) {
        return;
    }
    // The edits work on the full hierarchy, made only for them.
    FolderPathHierarchy& tree = mDragDrop.hierarchy;
    mLayers.Fill(tree);
    bool changed = false;
    if (mRenameRequested) {
        tree.Rename(mRenameOld.c_str(), mRenameNew.c_str());
        // The open state is stored by path, so it is carried over to the new one.
        mOpen[mRenameNew] = IsGroupOpen(mRenameOld);
        mRenameRequested = false;
        changed = true;
    }
    if (!mDeleteRequest.empty()) {
        // Takes out the tag item, the one thing that kept the empty group; WriteBack then has no
        // entry left to send for it.
        tree.Remove(-1, TagPath(mDeleteRequest).c_str());
        mDeleteRequest.clear();
        changed = true;
    }
    if (mDragDrop.delivered) {
        DragDrop::DragDropData source;
        if (DragDrop::DragDropData::FromPayload(ImGui::GetDragDropPayload(), source)) {
            ApplyDrop(source, mDragDrop.target);
            changed = true;
        }
        mDragDrop.delivered = false;
    }
    // A payload that could not be read changes nothing, and then no order is written.
    if (!changed && mGroupList.empty()) {
        return;
    }
    WriteBack();
    mDirty = true;
}

void LayersPane::ApplyDrop(const DragDrop::DragDropData& source, const DragDrop::DragDropData& target)
{
    FolderPathHierarchy& tree = mDragDrop.hierarchy;
    const bool group = source.number != 0;
    // Dropping an unselected object makes it the selection first, so one object and many are moved
    // by the same loop.
    if (!group && source.id != 0 && !IsSelected(source.id)) {
        SetSelected(source.id);
    }
    if (GetSelectedCount() == 0) {
        if (group) {
            // Taking the group out shifts the later siblings up by one. A group at index 1 dropped
            // in front of index 4 of the same parent therefore goes to 3; from another parent it
            // goes to 4.
            const bool down = source.name == target.name && target.index > source.index;
            tree.MoveFolder(source.text.c_str(), target.name.c_str(), target.index - (down ? 1 : 0));
        }
        return;
    }
    std::unordered_map<uint64_t, int> recordOf = RecordsById();
    std::vector<std::pair<int32_t, uint64_t>> moving;
    const int count = GetSelectedCount();
    for (int i = 0; i < count; ++i) {
        const uint64_t object = GetSelectedID(i);
        // Selected objects without a record in this list are left out of the move.
        if (recordOf.count(object) != 0) {
            moving.emplace_back(mRecords[size_t(recordOf[object])].layer, object);
        }
    }
    std::sort(moving.begin(), moving.end(), std::greater<>());
    int base = target.index;
    for (size_t k = 0; k < moving.size(); ++k) {
        const int r = recordOf[moving[k].second];
        // When Move returns true, the next object gets the same index again: with base 5 the first
        // goes to 5, base becomes 4, and the second goes to 4 + 1 = 5. Otherwise the second goes
        // to 6.
        if (tree.Move(r, mRecordPaths[size_t(mRecords[size_t(r)].path)].c_str(), target.name.c_str(), base + int(k))) {
            --base;
        }
    }
}

std::unordered_map<uint64_t, int> LayersPane::RecordsById() const
{
    std::unordered_map<uint64_t, int> recordOf;
    recordOf.reserve(mRecords.size());
    for (size_t r = 0; r < mRecords.size(); ++r) {
        // Empty groups share one id and would collide as keys.
        if (!mRecords[r].folder) {
            recordOf.emplace(mRecords[r].id, int(r));
        }
    }
    return recordOf;
}

// Reads the edited hierarchy as a list from top to bottom, moves the objects of a new group to
// their place in it, and sends the list out from the bottom up.
void LayersPane::WriteBack()
{
    FolderPathHierarchy& tree = mDragDrop.hierarchy;
    constexpr int kPlaceholder = -2;
    if (!mGroupList.empty()) {
        // The placeholder differs from record indices and from the tag's -1. It holds the new
        // group's place while the grouped objects leave theirs, which would shift a plain index.
        tree.AddToPosition(mGroupParentPath.c_str(), kPlaceholder, mGroupPosition);
    }
    std::vector<int> data;
    std::vector<std::string> names;
    tree.CollectAllData(data, names, "");
    if (!mGroupList.empty()) {
        const std::unordered_map<uint64_t, int> recordOf = RecordsById();
        std::unordered_set<uint64_t> grouped;
        for (const auto& entry : mGroupList) {
            grouped.insert(entry.second);
        }
        std::vector<int> keptData;
        std::vector<std::string> keptNames;
        for (size_t i = 0; i < data.size(); ++i) {
            if (data[i] == kPlaceholder) {
                // The new group's tag, then its objects in the list's order.
                keptData.push_back(-1);
                keptNames.push_back(TagPath(mNewGroupPath));
                for (const auto& entry : mGroupList) {
                    if (const auto found = recordOf.find(entry.second); found != recordOf.end()) {
                        keptData.push_back(found->second);
                        keptNames.push_back(mNewGroupPath);
                    }
                }
                continue;
            }
            // With data 0, -2, 1, 2 and records 0 and 2 grouped, the old entries of 0 and 2 are
            // dropped here and the list becomes -1, 0, 2, 1.
            if (data[i] >= 0 && grouped.count(mRecords[size_t(data[i])].id) != 0) {
                continue;
            }
            keptData.push_back(data[i]);
            keptNames.push_back(std::move(names[i]));
        }
        data.swap(keptData);
        names.swap(keptNames);
        mNewGroupPath.clear();
        mGroupList.clear();
        ClearSelected();
    }
    // Bottom row first: it takes layer 0.
    std::vector<uint64_t> ids;
    std::vector<std::string> paths;
    ids.reserve(data.size());
    paths.reserve(data.size());
    for (size_t i = data.size(); i-- > 0;) {
        if (data[i] >= 0) {
            ids.push_back(mRecords[size_t(data[i])].id);
            paths.push_back(names[i]);
        } else if (data[i] == -1) {
            // A tag's path ends in the tag folder, so "a/b/__FOLDER_TAG__" is sent as group "a/b"
            // with the id that stands for no object.
            const size_t slash = names[i].rfind('/');
            ids.push_back(~0ull);
            paths.push_back(slash == std::string::npos ? std::string() : names[i].substr(0, slash));
        }
    }
    // Pointers are taken only once paths is complete, and it must stay unchanged until the call
    // below returns.
    std::vector<const char*> pathTexts;
    pathTexts.reserve(paths.size());
    for (const std::string& path : paths) {
        pathTexts.push_back(path.c_str());
    }
    SetObjectLayersAndPaths(ids.data(), pathTexts.data(), int(ids.size()), 0);
}

} // namespace KS
