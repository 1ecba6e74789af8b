#pragma once

#include <cstdint>
#include <string>

#include "api/VariableCommands.h"
#include "panes/FolderTreePane.h"
#include "widgets/DragPayloads.h"

namespace KS {

// Every variable the game can read, a section per database (the selected
// object's, the scene's, the project's, the system's, the network's), each
// a two-column table whose '/'-separated names show as folders; and the
// project's clocks below. Renames, values, new variables, folders, moves and
// deletions go through the variable commands, which record the undo steps.
// The trees are built from the listing when it moves (the list revision,
// the selection, the filter, a folder opened), flattened to the rows under
// open folders, and only the rows on screen are drawn.
class VariablesPane : public FolderTreePane {
public:
    VariablesPane(const char* title, uint32_t identifier)
        : FolderTreePane(title, identifier, DragPayloads::kVariableRow, ~uint64_t(0))
    {
    }

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    void DisplaySourceVariables(int source);
    static const char* SectionTitle(int source);

private:
    struct ListKey {
        uint64_t list = ~uint64_t(0);
        uint64_t selection = 0;
        std::string filter;
        uint64_t openVersion = 0;
        bool operator==(const ListKey&) const = default;
    };

    void BuildTree(int source, const ::VariableNames& names);
    void DrawFolderCells(const Row& row) override;
    void DrawItemCells(const Row& row) override;
    void SendReorder(const Reorder& reorder) override;
    bool CanDrag() const override { return mFilter.empty(); }
    bool IsEditable() const override;
    void RegisterFolderVariables(const std::string& folder);
    void DrawClocks();

    std::string mFilter;
    bool mPlaying = false;
    ListKey mBuiltKey;
};

} // namespace KS
