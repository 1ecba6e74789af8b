#pragma once

#include <imgui_internal.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "api/ListCommands.h"
#include "panes/FolderRowWalk.h"
#include "shell/ModalDialog.h"
#include "shell/Pane.h"
#include "widgets/DragDrop.h"

namespace KS {

// The game's lists in four sections (the selected object's, the scene's, the
// project's and the network session's), each a two-column table whose
// '/'-separated names show as folders. Renames, moves, folders, deletions,
// new lists and imports of dropped project files go through the list
// commands, which record the undo steps; the pencil opens a list's editor.
// Each section's tree is built from the listing every frame, flattened to
// the rows under open folders, and only the rows on screen are drawn.
class ListsPane : public Pane {
public:
    // A row of the flattened tree: a child of a folder, under open folders.
    struct Row {
        std::string folder;   // the path of the folder holding it; "" at the top
        std::string fullPath; // its own path
        int child = 0;        // its index among the folder's children
        int depth = 0;
        int number = 0; // the row counter when reached: the row's widget ids
        int data = -1;  // a list's index in the section records; -1 for a folder
        bool empty = false;
        bool open = false;
        std::vector<FolderEnd> ends; // innermost first
    };
    // Where a row was drawn last frame, for tests (screen pixels).
    struct RowRects {
        uint64_t list = 0; // 0 for a folder
        std::string fullPath;
        int source = 0;
        ImRect name;
        ImRect button; // the pencil, or an empty folder's remove button
        ImRect row;
        bool linked = false;
        ImRect toggle; // a folder's arrow and icon
    };
    // A dropped project file waiting for the import question's answer.
    struct PendingImport {
        std::string path; // project-relative
        std::string name;
        int source = 0;
        uint64_t owner = 0;
    };

    static constexpr const char* kPlaceholder = "__EMPTY_FOLDER__";
    static constexpr const char* kImportQuestion = "Do you want to link this asset or just copy the data once?";

    ListsPane(const char* title, uint32_t identifier) : Pane(title, identifier, true) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    // Bit 8: the field is in edit mode; bit 0: its text changed.
    uint16_t Renameable(const char* label, std::string& text);
    // The import question's answer for the file it was asked about.
    static void LinkAssetModalCallback(const PendingImport& import, const ModalDialog::ReturnValues& answer);

    void SetFolderOpen(int source, const std::string& path, bool open) { mOpenFolders[FolderKey(path, source)] = open; }
    const std::vector<RowRects>& DrawnRows() const { return mDrawnRows; }
    // Null when no such row was drawn last frame; a folder by its path with list 0.
    const RowRects* FindRow(int source, uint64_t list, const char* fullPath = nullptr) const;
    ImGuiID GetEditingId() const { return mEditing.id; }
    // The add field of a section as last drawn; empty when it was not.
    const ImRect& GetAddFieldRect(int source) const { return mAddFieldRects[size_t(source)]; }

private:
    // The name field in edit mode and what it shows: it ends when its row shows something else.
    struct Editing {
        ImGuiID id = 0;
        int source = -1;
        uint64_t list = 0;      // 0 for a folder's name
        std::string folderPath; // the folder being renamed
        bool operator==(const Editing& other) const
        {
            return source == other.source && list == other.list && folderPath == other.folderPath;
        }
    };
    struct Entry {
        uint64_t id = 0;
        std::string name;
    };
    struct PendingNewFolder {
        bool on = false;
        std::string parent;
        int position = 0;
    };

    void DisplayList(int source, const char* title);
    void BuildTree(const ::ListNames& names);
    void FlattenTree();
    void DrawRow(const Row& row);
    void DrawFolderCells(const Row& row);
    void DrawListCells(const Row& row);
    // The Rows cell: the count, the link glyph and the pencil.
    void ListPopup(uint64_t list);
    void DrawRowTail(const Row& row);
    void DrawAddField(int source);
    void AcceptFileDrop();
    void ApplyPendingEdit();
    bool IsFolder(const std::string& path) const { return mTree.IsChildAFolder(path.c_str(), 0); }
    bool IsEmptyFolder(const std::string& path) const;
    static std::string FolderKey(const std::string& path, int source) { return path + "_" + std::to_string(source); }
    bool DragFromThisSection() const;
    void ReorderArrays(const std::vector<int>& data, const std::vector<std::string>& paths,
                       std::vector<uint64_t>& ids, std::vector<std::string>& names) const;

    DragDrop mDragDrop;
    FolderPathHierarchy& mTree = mDragDrop.hierarchy;
    Editing mEditing;
    Editing mCandidate;
    std::map<std::string, bool> mOpenFolders;
    int mRowCounter = 0;
    int mSource = 0;
    uint64_t mOwner = 0;
    std::vector<Entry> mRecords;
    std::vector<Row> mRows;
    bool mPendingRename = false;
    std::string mRenameFrom;
    std::string mRenameTo;
    PendingNewFolder mNewFolder;
    std::string mFolderRemoval;
    std::array<std::string, 6> mAddNames; // the add field's text per source while typed
    std::vector<RowRects> mDrawnRows;
    std::array<ImRect, 6> mAddFieldRects;
};

} // namespace KS
