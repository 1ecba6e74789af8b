#pragma once

#include <imgui_internal.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "api/VariableCommands.h"
#include "panes/FolderRowWalk.h"
#include "shell/Pane.h"
#include "widgets/DragDrop.h"

namespace KS {

// Every variable the game can read, a section per database (the selected
// object's, the scene's, the project's, the system's, the network's), each
// a two-column table whose '/'-separated names show as folders; and the
// project's clocks below. Renames, values, new variables, folders, moves and
// deletions go through the variable commands, which record the undo steps.
// The trees are built from the listing when it moves (the list revision,
// the selection, the filter, a folder opened), flattened to the rows under
// open folders, and only the rows on screen are drawn.
class VariablesPane : public Pane {
public:
    // A row of the flattened tree: a child of a folder, under open folders.
    struct Row {
        std::string folder;   // the path of the folder holding it; "" at the top
        std::string fullPath; // its own path
        int child = 0;        // its index among the folder's children
        int depth = 0;
        int number = 0;       // the row counter when reached: the row's widget ids
        int data = -1;        // a variable's index in the section records; -1 for a folder
        bool empty = false;   // a folder holding only its placeholder
        bool open = false;
        std::vector<FolderEnd> ends; // innermost first
    };
    // Where a variable's row was drawn last frame, for tests (screen pixels).
    struct RowRects {
        uint64_t variable = 0; // 0 for a folder
        std::string fullPath;
        int source = 0;
        ImRect name;
        ImRect value;
        ImRect remove;
        ImRect row;
    };

    static constexpr const char* kPlaceholder = "__EMPTY_FOLDER__";

    VariablesPane(const char* title, uint32_t identifier) : Pane(title, identifier, true) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    void DisplaySourceVariables(int source);
    // Bit 8: the field is in edit mode; bit 0: its text or number changed.
    uint16_t Renameable(const char* label, std::string* text, double* number);

    static const char* SectionTitle(int source);
    // As a click on the folder's arrow leaves it.
    void SetFolderOpen(int source, const std::string& path, bool open)
    {
        mOpenFolders[path + "_" + std::to_string(source)] = open;
        ++mOpenVersion;
    }
    const std::vector<RowRects>& DrawnRows() const { return mDrawnRows; }
    // Null when no such row was drawn last frame; a folder by its path with variable 0.
    const RowRects* FindRow(int source, uint64_t variable, const char* fullPath = nullptr) const;
    ImGuiID GetEditingId() const { return mEditing.id; }
    // The add field of a section as last drawn; empty when it was not.
    const ImRect& GetAddFieldRect(int source) const { return mAddFieldRects[size_t(source)]; }

private:
    struct Editing {
        ImGuiID id = 0;
        int source = -1;
        uint64_t variable = 0;  // 0 for a folder's name
        std::string folderPath; // the folder being renamed
        bool value = false;
    };
    // A listed variable, copied: the listing is released once the rows are built.
    struct Entry {
        uint64_t id = 0;
        std::string name;
    };
    // A section's tree and rows, kept while nothing they come from moves.
    struct Section {
        FolderPathHierarchy tree;
        std::vector<Entry> records; // a variable's index here is its data id in the tree
        std::vector<Row> rows;
    };
    struct ListKey {
        uint64_t list = ~uint64_t(0);
        uint64_t selection = 0;
        std::string filter;
        uint64_t openVersion = 0;
        bool operator==(const ListKey&) const = default;
    };
    struct PendingNewFolder {
        bool on = false;
        std::string parent;
        int position = 0;
    };
    struct PendingDeletion {
        bool on = false;
        std::string path;
        uint64_t variable = 0;
        int data = -1;
    };

    void BuildTree(int source, const ::VariableNames& names);
    Section& Current() { return mSections[size_t(mSource)]; }
    const Section& Current() const { return mSections[size_t(mSource)]; }
    void FlattenTree();
    void DrawRow(const Row& row);
    void DrawFolderCells(const Row& row);
    void DrawVariableCells(const Row& row);
    void DrawRowTail(const Row& row);
    void RegisterFolderVariables(const std::string& folder);
    void ApplyPendingEdit();
    void DrawAddField(int source);
    void DrawClocks();
    // The child at that path is a folder (its first child is one).
    bool IsFolder(const std::string& path) const;
    bool IsEmptyFolder(const std::string& path) const;
    std::string FolderKey(const std::string& path) const;
    // Whether the field at `id` may stay in edit mode for this row's contents.
    // The field about to be drawn: what edit mode must find there to go on.
    void SetCandidate(uint64_t variable, const std::string& folder, bool value);
    bool DragFromThisSection() const;
    // The id and path arrays the reorder command takes, from a collected tree.
    void ReorderArrays(const std::vector<int>& data, const std::vector<std::string>& paths,
                       std::vector<uint64_t>& ids, std::vector<std::string>& names) const;

    DragDrop mDragDrop;
    Editing mEditing;
    Editing mCandidate;
    std::map<std::string, bool> mOpenFolders;
    int mSource = 2;
    std::string mFilter;
    bool mPendingRename = false;
    std::string mRenameFrom;
    std::string mRenameTo;
    PendingNewFolder mNewFolder;
    PendingDeletion mDeletion;
    std::string mFolderRemoval;
    int mRowCounter = 0;
    bool mPlaying = false;
    std::array<Section, 6> mSections;
    ListKey mBuiltKey;
    bool mRowsStale = true;
    uint64_t mOpenVersion = 0; // moves with every folder opened or closed
    std::array<std::string, 6> mAddNames; // the add field's text per source while typed
    std::vector<RowRects> mDrawnRows;
    std::array<ImRect, 6> mAddFieldRects;
    std::string mScratch;
};

} // namespace KS
