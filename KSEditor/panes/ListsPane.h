#pragma once

#include <cstdint>
#include <string>

#include "api/ListCommands.h"
#include "panes/FolderTreePane.h"
#include "shell/ModalDialog.h"
#include "widgets/DragPayloads.h"

namespace KS {

// The game's lists in four sections (the selected object's, the scene's, the
// project's and the network session's), each a two-column table whose
// '/'-separated names show as folders. Renames, moves, folders, deletions,
// new lists and imports of dropped project files go through the list
// commands, which record the undo steps; the pencil opens a list's editor.
// Each section's tree is built from the listing every frame, flattened to
// the rows under open folders, and only the rows on screen are drawn.
class ListsPane : public FolderTreePane {
public:
    // A dropped project file waiting for the import question's answer.
    struct PendingImport {
        std::string path; // project-relative
        std::string name;
        int source = 0;
        uint64_t owner = 0;
    };

    static constexpr const char* kImportQuestion = "Do you want to link this asset or just copy the data once?";

    ListsPane(const char* title, uint32_t identifier)
        : FolderTreePane(title, identifier, DragPayloads::kListReference, 0)
    {
    }

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    // The import question's answer for the file it was asked about.
    static void LinkAssetModalCallback(const PendingImport& import, const ModalDialog::ReturnValues& answer);

private:
    void DisplayList(int source, const char* title);
    void BuildTree(int source, const ::ListNames& names);
    void DrawItemCells(const Row& row) override;
    void RowMenuItems(const Row& row, uint64_t list) override;
    void SendReorder(const Reorder& reorder) override;
    // The Rows cell: the count, the link glyph and the pencil.
    void ListPopup(uint64_t list);
    void AcceptFileDrop();

    uint64_t mOwner = 0;
};

} // namespace KS
