#pragma once

#include <imgui_internal.h>

#include <string>
#include <vector>

#include "shell/Pane.h"

namespace KS {

class EditorUI;
class FolderDescription;
struct DirectoryItem;

// The project folder's files as a tree: folders open and close, a file is
// selected by a press and release on its row or by the arrow keys, and
// shown by the Inspector; rows drag their files (by path) to the stage and
// the Lists pane. Files dropped from the desktop on a folder's row are
// copied into that folder, elsewhere in the pane into the project folder;
// objects dropped from the Objects pane become snippets in the folder under
// the pointer. The rows under open folders are flattened in drawn order
// when the listing or an open folder changes, and only those on screen are drawn.
class ProjectPane : public Pane {
public:
    // A row of the flattened tree.
    struct Row {
        DirectoryItem* item = nullptr;
        int depth = 0;
        bool open = false; // a folder's
    };
    // Where a row was drawn last frame, for tests (screen pixels).
    struct DrawnRow {
        std::string relativePath;
        ImRect rect;
        bool shortened = false;
        bool thumbnail = false;
    };

    ProjectPane(const char* title, uint32_t identifier) : Pane(title, identifier, true) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    // The selected file's record in the listing as it is now; null when none or gone.
    DirectoryItem* GetSelectedItem() const;
    // Selects the item at a project-relative path; "" selects nothing.
    void SelectPath(const std::string& relativePath) { mSelectedPath = relativePath; }
    // Selects it and, from the next frame, opens the folders above it and scrolls its row to the middle.
    void SelectFile(const std::string& relativePath);
    const std::string& GetSelectedPath() const { return mSelectedPath; }

    const std::vector<DrawnRow>& DrawnRows() const { return mDrawnRows; }
    // Null when that row was not drawn last frame.
    const DrawnRow* FindRow(const std::string& relativePath) const;

private:
    void RevealSelected(FolderDescription& listing);
    void Flatten(FolderDescription& listing);
    void MoveSelectionByKeys();
    void DrawRow(EditorUI& editor, const Row& row);
    void DrawFolderRow(EditorUI& editor, const Row& row, const char* label, bool shortened);
    void DrawFileRow(EditorUI& editor, const Row& row, const char* label, bool shortened);
    // The row just drawn takes the object drag's snippets when the pointer is within it.
    void UpdateSnippetDropRow(const DirectoryItem& item, const ImRect& rect);
    void AcceptObjectDrop(EditorUI& editor, const ImRect& region);
    // The name, cut with "..." to the width left; true when it was cut.
    static bool ShortenLabel(const std::string& name, float width, std::string& label);

    std::string mSelectedPath;
    std::string mPressedPath;
    bool mReveal = false;
    std::vector<Row> mRows; // built from the listing below; Refresh builds them again
    bool mRowsStale = true;
    uint64_t mBuiltRevision = 0;
    const FolderDescription* mBuiltListing = nullptr;
    std::vector<DrawnRow> mDrawnRows;
    std::string mDebugFileName; // the designer log's base name as last set
    // While objects are dragged: the folder their snippets would go to, and the row to outline.
    bool mObjectDrag = false;
    std::string mSnippetFolder;
    bool mSnippetRow = false;
    ImRect mSnippetRect;
};

} // namespace KS
