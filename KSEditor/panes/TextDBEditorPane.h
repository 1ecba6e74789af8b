#pragma once

#include <imgui_internal.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "panes/FolderRowWalk.h"
#include "shell/Pane.h"
#include "widgets/DragDrop.h"

namespace KS {

// The project's text databases: the keys of "Default" as a folder tree in a
// four-column table (key, text, comment, remove), each key expandable to
// one row per translation and a row that adds a translation. Keys, folders
// and comment lines are dragged to reorder them or move them between folders.
// The tree is built from "Default" and flattened to the rows under open
// folders again only when the databases' listing, the filter or an open
// folder or key moves; only the rows on screen are drawn. Every edit goes
// through the text database commands, which record the undo steps and save.
class TextDBEditorPane : public Pane {
public:
    // A row of the flattened table.
    struct Row {
        enum Kind : int { kFolder, kKey, kComment, kDeclaration, kTranslation, kAddTranslation };
        Kind kind = kKey;
        std::string folder;   // the path of the folder holding the row's line or folder
        std::string fullPath; // a folder's own path
        int child = 0;        // index among the folder's children
        int depth = 0;
        int entry = -1;       // entry index in "Default"; -1 for a folder
        int database = 0;     // a translation row's index in the database list
        int counter = 0;      // the row counter: alternating backgrounds and ids
        std::vector<FolderEnd> ends; // innermost first
    };
    // Where a row was drawn last frame, for tests (screen pixels).
    struct RowRects {
        Row::Kind kind = Row::kKey;
        int entry = -1;
        int database = 0;
        std::string fullPath; // folders
        ImRect key;           // the first cell's content
        ImRect text;
        ImRect comment;
        ImRect remove;
        ImRect row;
    };

    TextDBEditorPane(const char* title, uint32_t identifier) : Pane(title, identifier, true) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    // The quick filter field: a placeholder drawn while it is empty.
    static bool InputTextWithPlaceholder(const char* label, std::string& text, const char* placeholder);
    // The order "Sort alphabetically" gives: names descending without regard
    // to case, equal names in their order. order[k] is the index of the name
    // that ends at position k.
    static std::vector<int> SortOrder(const std::vector<std::string>& names);
    // Whether an entry's folder and key start with the filter, without regard to case.
    static bool PassesFilter(const char* folder, const char* key, const std::string& filter);

    // As clicks on the arrows leave them.
    void SetFolderOpen(const std::string& path, bool open)
    {
        mOpenFolders[path] = open;
        ++mOpenVersion;
    }
    void SetKeyExpanded(const std::string& key, bool expanded)
    {
        mExpandedKeys[key] = expanded;
        ++mOpenVersion;
    }
    const std::vector<RowRects>& DrawnRows() const { return mDrawnRows; }
    const RowRects* FindKeyRow(int entry, Row::Kind kind = Row::kKey, int database = 0) const;
    const RowRects* FindFolderRow(const char* path) const;
    const ImRect& GetButtonRect(int which) const { return mButtonRects[which]; }
    static constexpr int kNewKeyButton = 0;
    static constexpr int kNewFolderButton = 1;
    static constexpr int kFilterField = 2;

private:
    void ReadDefault();
    void BuildTree();
    void FlattenTree();
    void DrawRow(const Row& row);
    void DrawFolderRow(const Row& row, RowRects& rects);
    void DrawKeyRow(const Row& row, RowRects& rects);
    void DrawTranslationRow(const Row& row, RowRects& rects);
    void DrawAddTranslationRow(const Row& row);
    void DragAndDrop(const Row& row, const ImRect& cell);
    void DrawLowerStrip();
    void ApplyStructuralChange();
    void SortFolder(const std::string& folder);
    static float RowHeight();
    void StartRow(const Row& row, ImU32 background);
    const char* DefaultKey(int entry) const;

    std::map<std::string, bool> mOpenFolders;
    std::map<std::string, bool> mExpandedKeys;
    int mAddTranslationRow = -1;
    std::string mNewTranslationName;
    std::string mFilter;
    DragDrop mDragDrop;
    int mScrollToEnd = 0; // frames left that scroll the table to its end
    // "Default" as read at the frame's start.
    const char** mKeys = nullptr;
    const char** mFolders = nullptr;
    int mEntryCount = 0;
    std::vector<Row> mRows;
    // What the tree and rows were built from: they are kept while it holds.
    struct ListKey {
        uint64_t revision = ~uint64_t(0);
        int databases = -1;
        std::string filter;
        uint64_t openVersion = 0;
        bool operator==(const ListKey& other) const
        {
            return revision == other.revision && databases == other.databases && filter == other.filter &&
                   openVersion == other.openVersion;
        }
    };
    ListKey mListKey;
    uint64_t mOpenVersion = 0;
    bool mRowsStale = true;
    // Requests made while rows draw, applied after the table: at most one
    // structural change (a drop, a folder rename or a sort) and the key edits.
    bool mRenameKey = false;
    std::string mRenameFrom;
    std::string mRenameTo;
    std::string mRemoveKey;
    bool mRenameFolder = false;
    std::string mFolderFrom;
    std::string mFolderTo;
    std::string mSortFolder;
    bool mSortRequested = false;
    std::string mFolderBuffer;
    std::vector<RowRects> mDrawnRows;
    ImRect mButtonRects[3];
};

} // namespace KS
