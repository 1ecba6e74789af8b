#pragma once

#include <string>

#include "shell/Pane.h"

namespace KS {

class EditorUI;
class FolderDescription;
struct DirectoryItem;

// The project folder's files as a tree of rows: a click selects a file for
// the inspector, a drag carries it (by path) to the stage. Files dropped from
// the desktop on a folder's row are copied into that folder, elsewhere in the
// pane into the project folder.
class ProjectPane : public Pane {
public:
    ProjectPane(const char* title, uint32_t identifier) : Pane(title, identifier, true) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    // The selected file's record in the listing as it is now; null when none or gone.
    DirectoryItem* GetSelectedItem() const;
    // Selects the item at a project-relative path; "" selects nothing.
    void SelectPath(const std::string& relativePath) { mSelectedPath = relativePath; }

private:
    void DrawFolder(EditorUI& editor, FolderDescription& folder);

    std::string mSelectedPath;
};

} // namespace KS
