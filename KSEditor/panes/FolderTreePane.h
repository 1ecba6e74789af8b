#pragma once

#include <imgui_internal.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "panes/FolderRowWalk.h"
#include "shell/Pane.h"
#include "widgets/DragDrop.h"

namespace KS {

// A pane of named items in sections, one per database, each a two-column
// table whose '/'-separated names show as folders. It keeps each section's
// tree, built from a listing and flattened to the rows under open folders
// (only the rows on screen are drawn), the name fields' edit mode, the drags
// between rows, and the folder edits (rename, move, new folder, removal),
// which it hands to the database's reorder command as the orders before and
// after, the command recording the undo step.
class FolderTreePane : public Pane {
public:
    // A row of the flattened tree: a child of a folder, under open folders.
    struct Row {
        std::string folder;   // the path of the folder holding it; "" at the top
        std::string fullPath; // its own path
        int child = 0;        // its index among the folder's children
        int depth = 0;
        int number = 0;     // the row counter when reached: the row's widget ids
        int data = -1;      // an item's index in the section records; -1 for a folder
        bool empty = false; // a folder holding only its placeholder
        bool open = false;
        std::vector<FolderEnd> ends; // innermost first
    };
    // Where a row was drawn last frame, for tests (screen pixels).
    struct RowRects {
        uint64_t id = 0; // 0 for a folder
        std::string fullPath;
        int source = 0;
        ImRect name;
        ImRect value;
        ImRect button; // the item's button (pencil or remove), or an empty folder's remove button
        ImRect row;
        bool linked = false;
        ImRect toggle; // a folder's arrow and icon
    };

    static constexpr const char* kPlaceholder = "__EMPTY_FOLDER__";

    // As a click on the folder's arrow leaves it.
    void SetFolderOpen(int source, const std::string& path, bool open);
    const std::vector<RowRects>& DrawnRows() const { return mDrawnRows; }
    // Null when no such row was drawn last frame; a folder by its path with id 0.
    const RowRects* FindRow(int source, uint64_t id, const char* fullPath = nullptr) const;
    ImGuiID GetEditingId() const { return mEditing.id; }
    // The add field of a section as last drawn; empty when it was not.
    const ImRect& GetAddFieldRect(int source) const { return mAddFieldRects[size_t(source)]; }
    // A name (text) or value (number) field: shown until a click without a
    // drag puts it in edit mode. Bit 8: the field is in edit mode; bit 0: its
    // text or number changed.
    uint16_t Renameable(const char* label, std::string* text, double* number);

protected:
    // A listed item, copied: the listing is released once the tree is built.
    struct Entry {
        uint64_t id = 0;
        std::string name;
    };
    struct Section {
        FolderPathHierarchy tree;
        std::vector<Entry> records; // an item's index here is its data id in the tree
        std::vector<Row> rows;
    };
    // The orders the reorder commands take, folders without items below them as id 0.
    struct Reorder {
        std::vector<uint64_t> oldIds;
        std::vector<std::string> oldNames;
        std::vector<uint64_t> newIds;
        std::vector<std::string> newNames;
        std::vector<const char*> oldTexts;
        std::vector<const char*> newTexts;
    };

    // Rows drag as `dragType` payloads, a folder's with `folderDragId` for its id.
    FolderTreePane(const char* title, uint32_t identifier, const char* dragType, uint64_t folderDragId)
        : Pane(title, identifier, true), mDragType(dragType), mFolderDragId(folderDragId)
    {
    }

    // Each frame: the item's own cells, and what the row's menu adds after "New folder".
    virtual void DrawItemCells(const Row& row) = 0;
    virtual void RowMenuItems(const Row&, uint64_t) {}
    // The folder row's cells; a pane may draw more around them.
    virtual void DrawFolderCells(const Row& row);
    // A folder edit changed the section: the database takes the new order.
    virtual void SendReorder(const Reorder& reorder) = 0;
    // Rows may be dragged (not while filtered); the section's names may be edited.
    virtual bool CanDrag() const { return true; }
    virtual bool IsEditable() const { return true; }

    Section& Current() { return mSections[size_t(mSource)]; }
    const Section& Current() const { return mSections[size_t(mSource)]; }
    void ClearSection(int source);
    // A listed name into the section's tree; id 0 is an empty folder. `lastFolder` carries the folder of the
    // name before, whose placeholders are in place already.
    void AddName(int source, uint64_t id, const char* name, std::string& lastFolder);
    void FlattenTree();
    bool IsFolder(const std::string& path) const { return Current().tree.IsChildAFolder(path.c_str(), 0); }
    bool IsEmptyFolder(const std::string& path) const;

    // The current section's table with its two columns, its rows and its
    // drops; the pending edit applied. False when the table is not drawn.
    bool DrawSectionTable(const char* tableId, const char* valueColumn);
    // The item's row leaves the section, through the reorder command, once the table is drawn.
    void RemoveItemRow(const Row& row);
    // The section's add field: true with the name in `committed` when one was entered.
    bool DrawAddField(int source, const char* hint, std::string& committed);
    // Each frame before the sections: last frame's rectangles and requests dropped.
    void BeginSections();
    // The field about to be drawn: what edit mode must find there to go on.
    void SetCandidate(uint64_t item, const std::string& folder, bool value);
    void DragFrom(const Row& row, uint64_t item);
    // '/'-joined; "a/b" of "a/b/x" and "" of "x".
    static std::string FolderOf(const std::string& path);
    static std::string Join(const std::string& folder, const std::string& name);

    DragDrop mDragDrop;
    std::array<Section, 6> mSections;
    int mSource = 0;
    std::vector<RowRects> mDrawnRows;
    bool mRowsStale = true;    // a pane keeping its rows between frames builds them again
    uint64_t mOpenVersion = 0; // moves with every folder opened or closed

private:
    // What the name field in edit mode shows: it ends when its row shows something else.
    struct Editing {
        ImGuiID id = 0;
        int source = -1;
        uint64_t item = 0;      // 0 for a folder's name
        std::string folderPath; // the folder being renamed
        bool value = false;
        bool Shows(const Editing& other) const
        {
            return source == other.source && item == other.item && folderPath == other.folderPath &&
                   value == other.value;
        }
    };
    struct PendingNewFolder {
        bool on = false;
        std::string parent;
        int position = 0;
    };
    struct PendingRemoval {
        bool on = false;
        std::string path;
        int data = -1;
    };

    void DrawRow(const Row& row);
    void DrawRowTail(const Row& row);
    bool DragFromThisSection() const;
    std::string FolderKey(const std::string& path) const { return path + "_" + std::to_string(mSource); }
    void ApplyPendingEdit();
    void ApplyDelivery(FolderPathHierarchy& tree);
    void ReorderArrays(const std::vector<int>& data, const std::vector<std::string>& paths,
                       std::vector<uint64_t>& ids, std::vector<std::string>& names) const;

    const char* mDragType;
    uint64_t mFolderDragId;
    Editing mEditing;
    Editing mCandidate;
    std::map<std::string, bool> mOpenFolders;
    int mRowCounter = 0;
    bool mPendingRename = false;
    std::string mRenameFrom;
    std::string mRenameTo;
    PendingNewFolder mNewFolder;
    PendingRemoval mItemRemoval;
    std::string mFolderRemoval;
    std::array<std::string, 6> mAddNames; // the add field's text per source while typed
    std::array<ImRect, 6> mAddFieldRects;
};

} // namespace KS
