#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <imgui_internal.h>

#include "panes/LayerTree.h"
#include "panes/PaneRows.h"
#include "shell/Pane.h"
#include "widgets/DragDrop.h"

struct GameObjectRecord;

namespace KS {

// The scene's saved objects in drawing order, front-most first, grouped by
// their layer paths: select, open and close groups, reorder by dragging,
// put objects into a new group, rename a group, delete an empty one. Every
// change goes back as one call with the whole new order and paths.
//
// The layer tree holds every record also while the quick filter hides
// some, so a change made then loses no unlisted object or empty group. It
// and its flattened rows are rebuilt only when the list, the selection, the
// filter or an open state changed, only the rows on screen are drawn, and
// every walk is iterative.
class LayersPane : public Pane {
public:
    static constexpr const char* kFolderTag = LayerTree::kFolderTag;

    LayersPane(const char* title, uint32_t identifier) : Pane(title, identifier, true) {}

    void SelectionChanged() override;
    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    // A group whose children end at a row: the band below that row drops there.
    struct GroupEnd {
        int path = 0;  // index into the row paths
        int count = 0; // the group's children, tags counted
        int depth = 0;
    };
    // One drawn row: an object or a group. Small, as there is one per object:
    // paths are indices into the row paths, which hold one per drawn group.
    struct Row {
        bool group = false;
        bool empty = false;       // a group holding only its tag
        int record = -1;          // objects: index into the records
        int depth = 0;
        int childIndex = 0;       // in the holding group, tags counted
        int path = 0;             // the holding group's path
        int fullPath = 0;         // groups: their own path
        // Groups whose last drawn child this row is, innermost first: a run of the group ends.
        int endsFirst = 0;
        int endsCount = 0;
    };
    const std::vector<Row>& GetRows() const { return mRows; }
    const std::string& Path(const Row& row) const { return mPaths[size_t(row.path)]; }
    const std::string& FullPath(const Row& row) const { return mPaths[size_t(row.fullPath)]; }
    // A group row's name: the last segment of its path.
    std::string GroupName(const Row& row) const;
    uint64_t RowObject(const Row& row) const;
    // Screen rectangle of the row as last drawn; false when it was off screen.
    bool FindRowRect(size_t index, ImRect* rect) const;
    size_t RebuildCount() const { return mRebuilds; }
    const std::string& GetRenamePath() const { return mRenamePath; }
    void SetFilter(const std::string& filter) { mFilter = filter; }
    bool IsGroupOpen(const std::string& path) const;

private:
    struct Record {
        std::string name;
        int path = 0; // index into the record paths
        uint64_t id = 0;
        int32_t layer = 0;
        int32_t kind = 0;
        bool folder = false;
    };

    void RebuildIfChanged();
    // Names from the list when it holds the same objects and groups with the
    // same layers, paths and kinds; false, changing nothing, otherwise.
    bool UpdateIfSameLayers(const GameObjectRecord* records, int count);
    void BuildRecords(const GameObjectRecord* records, int count);
    void BuildLayers();
    // By folder: groups a filter passes, and groups holding a selected object;
    // by record: the objects whose names the filter matches (none without a
    // filter) and the selected objects.
    void MarkGroups(std::vector<uint8_t>& passing, std::vector<uint8_t>& holding, std::vector<uint8_t>& matching,
                    std::vector<uint8_t>& selectedRecords) const;
    void Flatten();
    void DisplayLayerView();
    void DrawRow(size_t index, const PaneRows& rows);
    void DrawGroupRow(const Row& row);
    void DrawObjectRow(const Row& row);
    void DrawContextMenu(size_t index, const Row& row);
    void DragAndDrop(const Row& row, const ImRect& rect);
    std::string NewGroupPath(const std::string& parent) const;
    void ApplyRequests();
    void ApplyDrop(const DragDrop::DragDropData& source, const DragDrop::DragDropData& target);
    void WriteBack();
    // Record indices of the objects by id.
    std::unordered_map<uint64_t, int> RecordsById() const;

    std::string mFilter;
    std::string mBuiltFilter;
    std::vector<Record> mRecords;
    std::vector<std::string> mRecordPaths; // each layer path of the records once
    LayerTree mLayers;
    std::vector<int> mListOrder; // the record each entry of the scene's list became
    std::vector<Row> mRows;
    std::vector<uint8_t> mSelectedRecords; // by record, as of the last walk
    std::vector<std::string> mPaths{std::string()}; // the top level first, then each drawn group's
    std::vector<GroupEnd> mGroupEnds;
    std::vector<std::pair<size_t, ImRect>> mRowRects; // the rows on screen: index, rectangle
    std::map<std::string, bool> mOpen;
    DragDrop mDragDrop;
    uint64_t mListRevision = 0;
    uint64_t mSelectionRevision = 0;
    bool mDirty = true;     // the tree is rebuilt from the records
    bool mReflatten = false; // only the rows are walked again
    size_t mRebuilds = 0;
    uint64_t mLastRevealedId = 0;
    uint64_t mRangeTarget = 0;
    std::string mRenamePath;
    bool mFocusRename = false; // the rename field takes the keyboard when it first shows
    bool mRenameRequested = false;
    std::string mRenameOld;
    std::string mRenameNew;
    std::string mDeleteRequest;
    std::string mNewGroupPath;
    std::vector<std::pair<int32_t, uint64_t>> mGroupList; // layer, id
    int mGroupPosition = -1;
    std::string mGroupParentPath;
};

} // namespace KS
