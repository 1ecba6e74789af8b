/*
 * Shows the scene's objects as a filterable tree and turns clicks, drags, checkboxes and renames
 * into editor commands. On each frame RebuildIfChanged compares revision numbers; when something
 * moved, it refreshes mNodes from the editor's records, marks them by filter and selection, and
 * flattens the visible ones into mRows. Nodes and rows refer to each other by index into mNodes,
 * so a rebuilt node array needs new rows before anything is drawn. Drawing covers only the rows on
 * screen, and commands sent from it show once a later frame sees the new revision.
 */
#include "panes/ObjectsPane.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <unordered_set>

#include "api/ObjectCommands.h"
#include "api/ObjectEditCommands.h"
#include "api/ObjectListCommands.h"
#include "api/ParentLayerCommands.h"
#include "api/SelectionCommands.h"
#include "api/SnapshotCommands.h"
#include "api/SnippetCommands.h"
#include "api/UndoCommands.h"
#include "panes/InspectorPane.h"
#include "panes/PaneRows.h"
#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/FileBrowserText.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

constexpr float kFirstUseWidth = 250.0f;
constexpr float kFirstUseHeight = 256.0f;
constexpr float kChildIndent = 10.0f;
constexpr float kLockButtonHeight = 25.0f;
// Room for typing past the name: the buffer holds the whole name, however long.
constexpr size_t kRenameRoom = 256;
constexpr const char* kLockedGlyph = "\xEF\x80\xA3";   // U+F023
constexpr const char* kUnlockedGlyph = "\xEF\x82\x9C"; // U+F09C


// The ids of the dropped objects still alive, in the drag's order.
std::vector<uint64_t> LiveIds(const DragPayloads::ObjectList& dropped)
{
    std::vector<uint64_t> ids;
    for (const DragPayloads::ObjectDNDRecord& record : dropped.Live()) {
        ids.push_back(record.id);
    }
    return ids;
}

} // namespace

void ObjectsPane::BeginPane(const EditorUIFrameParameters&)
{
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiWindowFlags_None);
}

void ObjectsPane::UpdatePane(EditorUIFrameParameters&)
{
    // Set by a shift click while the rows are drawn and used by ApplyRangeSelection once they are
    // done; clearing it here keeps a click to its own frame.
    mRangeTarget = 0;
    // Holds only the rows drawn in this frame, so FindRow returns null for a row scrolled out of
    // view.
    mDrawnRows.clear();
    DrawQuickFilter();
    if (SimpleWidgets::BeginFullBleedChild("ObjectsList")) {
        // Has to run inside the child window: Flatten reads that window's state storage under ids
        // that are hashed with that window.
        RebuildIfChanged();
        DisplayObjectView();
        ApplyRangeSelection();
        // ImGui asserts on an invisible button of zero size, so at least one unit is kept when the
        // rows fill the window.
        const ImVec2 rest = ImMax(ImGui::GetContentRegionAvail(), ImVec2(1.0f, 1.0f));
        ImGui::InvisibleButton("##objects_below", rest);
        if (ImGui::BeginDragDropTarget()) {
            DragPayloads::ObjectList dropped;
            if (DragPayloads::ObjectList::Decode(ImGui::AcceptDragDropPayload(DragPayloads::kObjectParent), dropped)) {
                // A root takes no place among siblings: no index to pass.
                const std::vector<uint64_t> ids = LiveIds(dropped);
                // The space below the rows takes objects out of their parents: parent 0 makes them
                // roots.
                SetObjectListParent(ids.data(), int(ids.size()), 0, -1);
            }
            ImGui::EndDragDropTarget();
        }
    }
    SimpleWidgets::EndFullBleedChild();
}

void ObjectsPane::DrawQuickFilter()
{
    SimpleWidgets::QuickFilter("##filterobjectstext", mFilter, "Quick Filter", true);
}

std::vector<uint64_t> ObjectsPane::DrawnOrder() const
{
    std::vector<uint64_t> ids;
    ids.reserve(mRows.size());
    for (const Row& row : mRows) {
        ids.push_back(mNodes[size_t(row.node)].id);
    }
    return ids;
}

const ObjectsPane::RowRects* ObjectsPane::FindRow(uint64_t id) const
{
    // The pointer returned leads into mDrawnRows and ends with the next UpdatePane, which clears
    // that array.
    for (const RowRects& row : mDrawnRows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

ImGuiID ObjectsPane::TreeNodeId(uint64_t id) const
{
    // Must be built from the same label and in the same window as the tree node in DrawArrow,
    // because this id is the key under which ImGui stores whether the node is open.
    return ImGui::GetCurrentWindow()->GetID(PaneRows::IdLabel("##_tNode_", id));
}

// ---------------------------------------------------------------------------
// The tree and its rows

void ObjectsPane::RebuildIfChanged()
{
    const uint64_t list = GetObjectListRevision();
    const uint64_t selection = GetSelectionRevision();
    // A list revision of 0 never counts as unchanged, so the records are then read on every frame.
    const bool listChanged = list != mListRevision || list == 0;
    if (!mDirty && !mReflatten && !listChanged && selection == mSelectionRevision && mFilter == mBuiltFilter) {
        return;
    }
    // Starts from the causes that are known before the records are read. If only the list revision
    // moved, it stays true until UpdateIfSameTree finds a different tree; after a plain rename
    // with no filter, marking and flattening are skipped.
    bool sameRows = !mDirty && !mReflatten && selection == mSelectionRevision && mFilter == mBuiltFilter;
    mReflatten = false;
    if (listChanged || mDirty) {
        const GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        // Updating in place is tried first, as it keeps the links between the nodes; a dirty pane
        // always builds anew.
        if (mDirty || !UpdateIfSameTree(records, count)) {
            BuildObjectTree(records, count);
            sameRows = false;
        }
    }
    // A rename or a flag leaves the rows as they were, unless the filter reads the names.
    if (!sameRows || !mFilter.empty()) {
        MarkFilter();
        MarkSelectionHolders();
        Flatten();
    }
    // Stores the revisions read at the top rather than fresh ones, so a change made since then is
    // still noticed on the next frame.
    mListRevision = list;
    mSelectionRevision = selection;
    mBuiltFilter = mFilter;
    mDirty = false;
    ++mRebuilds;
}

bool ObjectsPane::UpdateIfSameTree(const GameObjectRecord* records, int count)
{
    if (count < 0 || size_t(count) != mNodes.size()) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // The same ids and parents in the same order mean the links still hold. All records are
        // compared before any node is written, so a false result leaves the nodes untouched.
        if (records[i].id != mNodes[size_t(i)].id || records[i].parentId != mNodes[size_t(i)].parentId) {
            return false;
        }
    }
    for (int i = 0; i < count; ++i) {
        Node& node = mNodes[size_t(i)];
        const char* name = records[i].name != nullptr ? records[i].name : "";
        if (node.name != name) {
            node.name = name;
        }
        node.persistentId = records[i].persistentId;
        node.enabled = records[i].enabled != 0;
        node.locked = records[i].locked != 0;
    }
    return true;
}

void ObjectsPane::BuildObjectTree(const GameObjectRecord* records, int count)
{
    // Works in passes over the records: fill the nodes and index their ids, resolve parents to
    // indices, cut cycles, then link children. A negative count gives an empty tree.
    mNodes.assign(size_t(std::max(count, 0)), Node());
    mRoots.clear();
    // Open addressing in one array: a map's node per object costs more than the rest of the build.
    size_t capacity = 16;
    // Stays a power of two, so that a mask can wrap the slot number, and at least twice the object
    // count, so that a search always meets an empty slot and ends. For 100 objects it grows from
    // 16 to 256.
    while (capacity < mNodes.size() * 2) {
        capacity *= 2;
    }
    std::vector<int> slots(capacity, -1);
    // Returns the slot that holds the id or, if it is not there, the empty slot where it belongs.
    // Collisions step on to the next slot, wrapping at the end.
    const auto slotOf = [&](uint64_t id) {
        size_t at = size_t((id * 0x9E3779B97F4A7C15ull) >> 20) & (capacity - 1);
        while (slots[at] >= 0 && mNodes[size_t(slots[at])].id != id) {
            at = (at + 1) & (capacity - 1);
        }
        return at;
    };
    for (int i = 0; i < count; ++i) {
        Node& node = mNodes[size_t(i)];
        node.id = records[i].id;
        node.parentId = records[i].parentId;
        node.persistentId = records[i].persistentId;
        node.name = records[i].name != nullptr ? records[i].name : "";
        node.enabled = records[i].enabled != 0;
        node.locked = records[i].locked != 0;
        const size_t at = slotOf(node.id);
        if (slots[at] < 0) {
            slots[at] = i; // the first record of an id wins
        }
    }
    // A separate pass, because a child may stand before its parent in the records.
    for (int i = 0; i < count; ++i) {
        const uint64_t parent = records[i].parentId;
        const int found = parent != 0 ? slots[slotOf(parent)] : -1;
        // An object with parent 0, with a parent that is not in the list, or with itself as parent
        // becomes a root.
        mNodes[size_t(i)].parent = found != i ? found : -1;
    }
    // A file may claim a cycle of parents: the first member met becomes a root.
    std::vector<uint8_t> state(mNodes.size(), 0); // 0 new, 1 on the walk, 2 done
    std::vector<int> walk;
    for (int i = 0; i < count; ++i) {
        for (int at = i; at >= 0 && state[size_t(at)] == 0; at = mNodes[size_t(at)].parent) {
            state[size_t(at)] = 1;
            walk.push_back(at);
            const int up = mNodes[size_t(at)].parent;
            // The parent is already on this walk, so the chain has closed on itself and is cut at
            // the current node. With 0 under 1 and 1 under 0, the walk from 0 reaches 1, whose
            // parent 0 is on the walk: 1 becomes a root and 0 stays its child.
            if (up >= 0 && state[size_t(up)] == 1) {
                mNodes[size_t(at)].parent = -1;
            }
        }
        // Marked done only when the walk has ended, so that a later walk joining this branch stops
        // there without taking it for a cycle.
        for (int done : walk) {
            state[size_t(done)] = 2;
        }
        walk.clear();
    }
    for (int i = 0; i < count; ++i) {
        Node& node = mNodes[size_t(i)];
        if (node.parent < 0) {
            mRoots.push_back(i);
            continue;
        }
        // The first child is stored in the parent and each later one in the sibling before it.
        // Appending through lastChild avoids a search and keeps siblings in the order of the
        // records.
        Node& parent = mNodes[size_t(node.parent)];
        (parent.lastChild >= 0 ? mNodes[size_t(parent.lastChild)].nextSibling : parent.firstChild) = i;
        parent.lastChild = i;
    }
}

void ObjectsPane::MarkFilter()
{
    const bool all = mFilter.empty();
    for (Node& node : mNodes) {
        node.passes = all;
    }
    if (all) {
        return;
    }
    // A match shows the whole path up to it; the walk stops at a marked ancestor.
    for (size_t i = 0; i < mNodes.size(); ++i) {
        // Only a match and its ancestors are marked. Children of a match are not, so they show
        // only if they match, or hold a match, themselves.
        if (!FileBrowserText::StringContains(mNodes[i].name, mFilter)) {
            continue;
        }
        for (int at = int(i); at >= 0 && !mNodes[size_t(at)].passes; at = mNodes[size_t(at)].parent) {
            mNodes[size_t(at)].passes = true;
        }
    }
}

void ObjectsPane::MarkSelectionHolders()
{
    for (Node& node : mNodes) {
        node.holdsSelection = false;
        node.selected = false;
    }
    const std::unordered_set<uint64_t> selected = PaneRows::SelectedIds();
    // Counts every selected id, also one without a node here; DrawObjectTreeNode allows renaming
    // only while this is below two.
    mSelectedCount = selected.size();
    if (selected.empty()) {
        return;
    }
    for (size_t i = 0; i < mNodes.size(); ++i) {
        if (selected.count(mNodes[i].id) == 0) {
            continue;
        }
        mNodes[i].selected = true;
        // Starts at the parent, since the mark means that the selection lies below a node, not on
        // it. It can stop at a marked ancestor because the path above that one is marked already.
        for (int at = mNodes[i].parent; at >= 0 && !mNodes[size_t(at)].holdsSelection; at = mNodes[size_t(at)].parent) {
            mNodes[size_t(at)].holdsSelection = true;
        }
    }
}

void ObjectsPane::Flatten()
{
    mRows.clear();
    ImGuiStorage* storage = ImGui::GetStateStorage();
    std::vector<std::pair<int, int>> stack; // node, depth
    std::vector<int> children;
    // The stack gives back the last entry first, so roots go on in reverse to come off in order.
    for (auto root = mRoots.rbegin(); root != mRoots.rend(); ++root) {
        stack.emplace_back(*root, 0);
    }
    while (!stack.empty()) {
        // Copied out of the stack, because the next line removes the entry.
        const auto [index, depth] = stack.back();
        stack.pop_back();
        const Node& node = mNodes[size_t(index)];
        // Leaves out the whole subtree. No match is lost by that, since MarkFilter marks every
        // ancestor of a match.
        if (!node.passes) {
            continue;
        }
        Row row{index, depth, false};
        if (node.firstChild >= 0) {
            const ImGuiID id = TreeNodeId(node.id);
            // Selecting inside a closed parent opens it, and it stays open.
            if (node.holdsSelection) {
                storage->SetInt(id, 1);
            }
            // Read from the storage that the arrow's tree node writes to. A node without children
            // keeps the false from above.
            row.open = storage->GetInt(id, 0) != 0;
        }
        mRows.push_back(row);
        if (!row.open) {
            continue;
        }
        children.clear();
        for (int child = node.firstChild; child >= 0; child = mNodes[size_t(child)].nextSibling) {
            children.push_back(child);
        }
        // Siblings are linked forwards only, hence the detour through an array to push them
        // backwards. For A with children B and C, C is pushed before B and the rows come out as A,
        // B, C.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            stack.emplace_back(*child, depth + 1);
        }
    }
}

// ---------------------------------------------------------------------------
// Drawing

void ObjectsPane::DisplayObjectView()
{
    const PaneRows rows(mRows.size());
    rows.Reveal(mLastRevealedId, [this](size_t i) { return mNodes[size_t(mRows[i].node)].id; });
    ImGuiListClipper clipper;
    // The clipper is given one height for all rows and works out the visible range from it, so
    // every row has to be equally tall.
    clipper.Begin(int(mRows.size()), rows.Height());
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            rows.PlaceRow(size_t(i));
            DrawObjectTreeNode(size_t(i));
        }
    }
    clipper.End();
    rows.PlaceAfter();
}

void ObjectsPane::DrawObjectTreeNode(size_t rowIndex)
{
    const Row row = mRows[rowIndex];
    // The reference holds for the whole method, because the nodes are refreshed only in
    // RebuildIfChanged, before drawing starts.
    const Node& node = mNodes[size_t(row.node)];
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + float(row.depth) * kChildIndent);
    // Stays valid to the end of this method, as nothing else is added to mDrawnRows until the next
    // row.
    RowRects& rects = mDrawnRows.emplace_back();
    rects.id = node.id;
    if (node.firstChild >= 0) {
        const bool toggled = DrawArrow(row);
        // ImGui remembers only the last item, so each rectangle in this method is taken before the
        // next item is drawn.
        rects.arrow = ImGui::GetCurrentContext()->LastItemData.Rect;
        if (toggled) {
            // The rows stay as they are for the rest of this frame; the next one flattens them
            // again.
            mReflatten = true;
            // row.open is the state before the click, so this parent is being closed. The
            // selection below it is dropped, because Flatten would otherwise open the parent again
            // at once.
            if (row.open && node.holdsSelection) {
                DeselectChildren(row.node);
            }
        }
    } else {
        // Takes the place of the arrow, so that the checkboxes of childless rows line up with the
        // others.
        ImGui::Dummy(ImVec2(ImGui::GetTreeNodeToLabelSpacing(), ImGui::GetFrameHeight()));
    }
    ImGui::SameLine();

    bool enabled = node.enabled;
    // Works on a copy: the node itself changes when the object list delivers the new flag.
    if (ImGui::Checkbox(PaneRows::IdLabel("##chx_", node.id), &enabled)) {
        SetObjectEnabled(node.id, enabled ? 1 : 0);
    }
    rects.check = ImGui::GetCurrentContext()->LastItemData.Rect;
    ImGui::SameLine();

    const char* glyph = node.locked ? kLockedGlyph : kUnlockedGlyph;
    // The glyph is drawn in the small font further down, so it is measured in that font here to
    // leave the right room beside the name.
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
    const float glyphWidth = ImGui::CalcTextSize(glyph).x;
    ImGui::PopFont();
    const float width = ImGui::GetContentRegionAvail().x - glyphWidth - style.FramePadding.x;

    int slots[6] = {7, 8, 9, 10, 11, 12};
    // A snippet object changes slots 0 and 2, an object in the selected snapshot slots 3 to 5, so
    // both marks can show on one row.
    if (GetSnippetPath(node.id) != nullptr) {
        slots[0] = slots[2] = 6;
    }
    const int snapshot = SelectedSnapshot();
    if (snapshot >= 0 && IsObjectInSnapshot(node.persistentId, snapshot)) {
        slots[3] = 13, slots[4] = 14, slots[5] = 15;
    }
    if (EditorUI* editor = WidgetServices::GetEditorUI()) {
        editor->GetConnectionOverlay().RegisterObjectSource(node.id);
    }

    // One buffer serves all rows in turn. It is refilled with the name each time, since
    // HandleRowClick takes text equal to the name for a plain click.
    mRenameBuffer.assign(node.name);
    mRenameBuffer.resize(node.name.size() + kRenameRoom, '\0');
    // The selection as of the frame's start: asking the editor for each row on screen cost a tenth of the frame.
    bool selected = node.selected;
    // With two or more objects selected, a second click on a name does not start a rename.
    const SimpleWidgets::RenameMode mode =
        mSelectedCount < 2 ? SimpleWidgets::kRenameOnSecondClick : SimpleWidgets::kNeverRename;
    if (SimpleWidgets::SelectableInputCustomColor(
            PaneRows::IdLabel("##_i_", node.id), &selected, 0, mode, mRenameBuffer.data(), mRenameBuffer.size(),
            ImVec2(width, 0), EditorColors::Get(slots[0]), EditorColors::Get(slots[1]), EditorColors::Get(slots[2]),
            EditorColors::Get(slots[3]), EditorColors::Get(slots[4]), EditorColors::Get(slots[5]))) {
        HandleRowClick(node, mRenameBuffer.c_str());
    }
    rects.name = ImGui::GetCurrentContext()->LastItemData.Rect;
    DragSource(node, selected);
    if (ImGui::BeginDragDropTarget()) {
        DragPayloads::ObjectList dropped;
        if (DragPayloads::ObjectList::Decode(ImGui::AcceptDragDropPayload(DragPayloads::kObjectParent), dropped)) {
            // The row counter: rows before this one in drawn order, also those
            // off screen. One step for the whole drop.
            const std::vector<uint64_t> ids = LiveIds(dropped);
            SetObjectListParent(ids.data(), int(ids.size()), node.id, int(rowIndex));
        }
        ImGui::EndDragDropTarget();
    }

    ImGui::SameLine();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
    if (!node.locked) {
        ImGui::PushStyleColor(ImGuiCol_Text, style.Colors[ImGuiCol_TextDisabled]);
    }
    ImGui::TextUnformatted(glyph);
    if (!node.locked) {
        ImGui::PopStyleColor();
    }
    ImGui::PopFont();
    // Goes back to where the glyph was drawn, so that the invisible button lies over it and takes
    // the click.
    ImGui::SetCursorScreenPos(at);
    if (ImGui::InvisibleButton(PaneRows::IdLabel("###_lockButton_", node.id), ImVec2(glyphWidth, kLockButtonHeight))) {
        SetObjectLocked(node.id, node.locked ? 0 : 1);
    }
    rects.lock = ImGui::GetCurrentContext()->LastItemData.Rect;
}

bool ObjectsPane::DrawArrow(const Row& row)
{
    const Node& node = mNodes[size_t(row.node)];
    ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, ImVec4(0, 0, 0, 0));
    // Sets the node to the state the rows were flattened with, so the result differs from row.open
    // only if the arrow was clicked in this frame. ImGui stores the new state, where Flatten finds
    // it.
    ImGui::SetNextItemOpen(row.open);
    // No push: every row's ids stay in the list's one scope.
    const bool open = ImGui::TreeNodeEx(PaneRows::IdLabel("##_tNode_", node.id),
                                        ImGuiTreeNodeFlags_NoTreePushOnOpen | ImGuiTreeNodeFlags_OpenOnArrow);
    ImGui::PopStyleColor(3);
    return open != row.open;
}

void ObjectsPane::HandleRowClick(const Node& node, const char* buffer)
{
    // Changed text means a rename, which leaves the selection and the inspector as they are.
    if (node.name != buffer) {
        ObjectInfo info;
        // The description is filled first and only its name replaced, so the other fields go back
        // as they were. An object that yields no name is not written to.
        if (DescribeObject(&info, node.id)->name != nullptr) {
            info.name = buffer;
            UpdateObjectInfo(node.id, info);
            CloseUndoCheckpoint();
        }
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    if (io.KeyShift) {
        // Only noted here, because ApplyRangeSelection adds the range once all rows are drawn.
        // Shift is tested first and so wins over Ctrl.
        mRangeTarget = node.id;
    } else if (io.KeyCtrl) {
        IsSelected(node.id) ? RemoveSelected(node.id) : AddSelected(node.id);
    } else {
        SetSelected(node.id);
    }
    InspectorPane::ObjectChosen();
}

void ObjectsPane::DragSource(const Node& node, bool selected)
{
    if (!ImGui::BeginDragDropSource(ImGuiDragDropFlags_None)) {
        return;
    }
    // Shift-dragging a row that is not selected adds it to the selection, and the drag then
    // carries all of it. This has to happen before the count is taken.
    if (!selected && ImGui::GetIO().KeyShift) {
        AddSelected(node.id);
        selected = true;
    }
    const int count = GetSelectedCount();
    std::string tooltip = "Moving \"" + node.name + "\"";
    if (selected && count > 1) {
        // The dragged object is already named, hence one less: with three selected, the text ends
        // in "and 2 others".
        tooltip += " and " + std::to_string(count - 1) + " others";
    }
    ImGui::TextUnformatted(tooltip.c_str());
    // Names are copies and ids are checked again at the drop: an undo or an
    // agent may rename or delete the objects mid-drag, which changes a revision.
    const DragSourceKey key{GetSelectionRevision(), GetObjectListRevision(), node.id, selected};
    // The source runs on every frame of a drag, so the list is encoded again only when the
    // selection, the object list or the dragged row changed. A list revision of 0 cannot show a
    // change, so it always encodes.
    if (!(key == mDragKey) || key.listRevision == 0) {
        mDragList.objects.clear();
        if (selected) {
            mDragList.objects.reserve(size_t(count));
            for (int i = 0; i < count; ++i) {
                const uint64_t id = GetSelectedID(i);
                const char* name = GetObjectName(id);
                mDragList.objects.push_back({name != nullptr ? name : "", id, GetObjectLayer(id)});
            }
        } else {
            // A row outside the selection travels alone and leaves the selection as it is.
            mDragList.objects.push_back({node.name, node.id, GetObjectLayer(node.id)});
        }
        mDragBytes = mDragList.Encode();
        mDragKey = key;
    }
    DragPayloads::Publish(DragPayloads::kObjectParent, mDragBytes);
    ImGui::EndDragDropSource();
}

void ObjectsPane::DeselectChildren(int node)
{
    // Depth first, each child before its own children; one command lets them
    // all go, and ignores those not selected.
    std::vector<uint64_t> descendants;
    std::vector<int> stack{node};
    std::vector<int> children;
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        // The closed parent itself is left out, so it stays selected if it was.
        if (at != node) {
            descendants.push_back(mNodes[size_t(at)].id);
        }
        children.clear();
        for (int child = mNodes[size_t(at)].firstChild; child >= 0; child = mNodes[size_t(child)].nextSibling) {
            children.push_back(child);
        }
        // Pushed in reverse, so that the first child is taken off first.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    RemoveSelectedList(descendants.data(), int(descendants.size()));
}

void ObjectsPane::ApplyRangeSelection()
{
    if (mRangeTarget == 0) {
        return;
    }
    // The order comes from mRows, so the range can include rows that are scrolled out of view, but
    // none inside closed parents or hidden by the filter.
    PaneRows::AddRange(DrawnOrder(), mRangeTarget);
}

int ObjectsPane::SelectedSnapshot()
{
    const EditorUI* editor = WidgetServices::GetEditorUI();
    // Without an editor the result is -1, which DrawObjectTreeNode treats as no snapshot selected.
    return editor != nullptr ? editor->GetSelectedSnapshot() : -1;
}

} // namespace KS
