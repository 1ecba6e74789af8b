/*
 * Opens a popup pane for an action sequence, or brings back the one already there. Open searches
 * the shell's popups by sequence ID; a hit is reopened and focused through its title, otherwise a
 * new pane is handed to the shell. The title is built once, in the constructor, so it keeps the
 * object's name as it was then.
 */
#include "widgets/ActionEditorPane.h"

#include <imgui.h>

#include <cstdio>

#include "api/ObjectCommands.h"
#include "shell/EditorUI.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

// ImGui hides what follows ## but counts it in the window's ID, so sequences 41 and 42 of one
// object get separate windows under the same visible title.
std::string TitleFor(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel)
{
    ObjectInfo info{};
    DescribeObject(&info, ownerObjectID);
    const char* name = info.name != nullptr ? info.name : "";
    char title[512];
    const auto number = static_cast<unsigned long long>(sequenceID);
    if (fieldLabel != nullptr && fieldLabel[0] != 0)
        std::snprintf(title, sizeof(title), "Action Editor -  %s - %s##%llu", name, fieldLabel, number);
    else
        std::snprintf(title, sizeof(title), "Action Editor -  %s##%llu", name, number);
    return title;
}

} // namespace

ActionEditorPane::ActionEditorPane(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel)
    : OwnedTitle{TitleFor(sequenceID, ownerObjectID, fieldLabel)},
      PlaceholderPane(OwnedTitle::text.c_str(), kIdentifier, true, false),
      mSequenceID(sequenceID),
      mOwnerObjectID(ownerObjectID)
{
}

ActionEditorPane* ActionEditorPane::FindActionEditorPane(uint64_t sequenceID)
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr)
        return nullptr;
    ActionEditorPane* found = nullptr;
    // The identifier is compared before the cast because static_cast does not check the pane's
    // real type.
    for (Pane* pane : editor->GetPopupPanes())
        if (pane->GetIdentifier() == kIdentifier)
            if (auto* editorPane = static_cast<ActionEditorPane*>(pane); editorPane->mSequenceID == sequenceID)
                found = editorPane;
    return found;
}

void ActionEditorPane::Open(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel)
{
    if (ActionEditorPane* open = FindActionEditorPane(sequenceID)) {
        open->SetOpen(true);
        // ImGui finds the window by name, so this must be the pane's full title, number suffix
        // included.
        ImGui::SetWindowFocus(open->GetTitle());
        return;
    }
    if (EditorUI* editor = WidgetServices::GetEditorUI())
        editor->NewPopupPane(new ActionEditorPane(sequenceID, ownerObjectID, fieldLabel));
}

} // namespace KS
