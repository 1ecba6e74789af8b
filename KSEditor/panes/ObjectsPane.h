#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "panes/PaneRows.h"
#include "shell/Pane.h"
#include "widgets/DragPayloads.h"

struct GameObjectRecord;

namespace KS {

// The scene's saved objects as a parent-child tree under a quick filter:
// select (Shift for a range, Ctrl to toggle), rename in place, enable, lock,
// and re-parent by dragging rows onto rows or onto the space below.
//
// Scenes hold tens of thousands of objects, so the tree and its flattened
// rows are rebuilt only when the object list, the selection, the filter or
// an open state changed, and only the rows on screen are drawn. Every walk is
// iterative: a chain of 100,000 objects each under the last needs no stack.
class ObjectsPane : public Pane {
public:
    // One row of the flattened tree, in drawn order.
    struct Row {
        int node = 0;
        int depth = 0;
        bool open = false;
    };

    // Where a row's parts were drawn in the last frame (screen pixels).
    struct RowRects {
        uint64_t id = 0;
        ImRect arrow; // empty for a row without children
        ImRect check;
        ImRect name;
        ImRect lock;
    };

    ObjectsPane(const char* title, uint32_t identifier) : Pane(title, identifier, true) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    // Object ids of every row that passes the filter and lies under open
    // parents, in drawn order (also the rows off screen).
    std::vector<uint64_t> DrawnOrder() const;
    size_t RebuildCount() const { return mRebuilds; }
    // Null when the object's row was not on screen.
    const RowRects* FindRow(uint64_t id) const;
    const std::string& GetFilter() const { return mFilter; }
    void SetFilter(const std::string& filter) { mFilter = filter; }

private:
    struct Node {
        uint64_t id = 0;
        uint64_t parentId = 0; // as listed, found or not
        uint64_t persistentId = 0;
        std::string name; // a copy: the record's text goes with the next list call
        int parent = -1;
        int firstChild = -1;
        int lastChild = -1;
        int nextSibling = -1;
        bool enabled = false;
        bool locked = false;
        bool passes = true;         // it or a descendant matches the filter
        bool holdsSelection = false; // a descendant is selected
        bool selected = false;       // as the rows were last built; they are on every selection change
    };

    void DrawQuickFilter();
    void RebuildIfChanged();
    // Names and flags from the records when they list the same objects under
    // the same parents in the same order; false, changing nothing, otherwise.
    bool UpdateIfSameTree(const GameObjectRecord* records, int count);
    void BuildObjectTree(const GameObjectRecord* records, int count);
    void MarkFilter();
    void MarkSelectionHolders();
    void Flatten();
    void DisplayObjectView();
    void DrawObjectTreeNode(size_t rowIndex);
    // Draws the row's arrow; true when the user toggled it.
    bool DrawArrow(const Row& row);
    void HandleRowClick(const Node& node, const char* buffer);
    void DragSource(const Node& node, bool selected);
    void DeselectChildren(int node);
    void ApplyRangeSelection();
    ImGuiID TreeNodeId(uint64_t id) const;
    // The Snapshots pane's selected snapshot, -1 for none or while it is closed.
    static int SelectedSnapshot();

    std::string mFilter;
    std::string mBuiltFilter;
    std::vector<Node> mNodes;
    std::vector<int> mRoots;
    std::vector<Row> mRows;
    uint64_t mListRevision = 0;
    uint64_t mSelectionRevision = 0;
    size_t mSelectedCount = 0; // as the rows were last built
    bool mDirty = true;      // the tree is built again from the records
    bool mReflatten = false; // only the rows are walked again (an arrow toggled)
    size_t mRebuilds = 0;
    uint64_t mLastRevealedId = 0;
    uint64_t mRangeTarget = 0;
    std::vector<RowRects> mDrawnRows;
    std::string mRenameBuffer;
    DragPayloads::ObjectList mDragList;
    // What the drag list was filled from: it is filled again only when one changes.
    struct DragSourceKey {
        uint64_t selectionRevision = 0;
        uint64_t listRevision = 0;
        uint64_t row = 0;
        bool selected = false;
        bool operator==(const DragSourceKey&) const = default;
    };
    DragSourceKey mDragKey;
    std::string mDragBytes; // mDragList encoded
};

} // namespace KS
