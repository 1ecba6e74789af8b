/*
 * Builds one of the shell's static panes: the index picks the class, and the new pane goes to the
 * caller as its sole owner. Title and identifier pass unchanged into the constructors, except for
 * the stage pane, which is built from the identifier alone. An index without a case gives null,
 * which the caller has to test for. The sequence editor's opener is set before the index is looked
 * at, so a call that ends in null has set it too.
 */
#include "panes/EditorPanes.h"

#include "panes/AboutPane.h"
#include "panes/ActionEditorPane.h"
#include "panes/ActionPalettePane.h"
#include "panes/ChannelsPane.h"
#include "panes/DebugLogPane.h"
#include "panes/InspectorPane.h"
#include "panes/LayersPane.h"
#include "panes/ListsPane.h"
#include "panes/LoginPane.h"
#include "panes/NetworkPane.h"
#include "panes/ObjectsPane.h"
#include "panes/ProjectPane.h"
#include "panes/ProjectSettingsPane.h"
#include "panes/SnapshotsPane.h"
#include "panes/StagePane.h"
#include "panes/TextDBEditorPane.h"
#include "panes/ToolsPane.h"
#include "panes/VariablesPane.h"
#include "shell/StaticWindowPane.h"
#include "widgets/WidgetServices.h"

namespace KS {

// Each call builds a fresh pane; nothing here remembers one already made for the same index.
std::unique_ptr<Pane> MakeEditorPane(int index, const char* title, uint32_t identifier)
{
    // The property editor's "Edit..." of a sequence field opens the action editor built here.
    WidgetServices::SetSequenceEditorOpener(&ActionEditorPane::Open);
    switch (index) {
    case kStagePane:
        // The title is not used here: PlayerOf turns the identifier into the constructor's only
        // argument.
        return std::make_unique<StagePane>(StagePane::PlayerOf(identifier));
    case kInspectorPane:
        return std::make_unique<InspectorPane>(title, identifier);
    case kProjectPane:
        return std::make_unique<ProjectPane>(title, identifier);
    case kSnapshotsPane:
        return std::make_unique<SnapshotsPane>(title, identifier);
    case kToolsPane:
        return std::make_unique<ToolsPane>(title, identifier);
    case kObjectsPane:
        return std::make_unique<ObjectsPane>(title, identifier);
    case kLayersPane:
        return std::make_unique<LayersPane>(title, identifier);
    case kListsPane:
        return std::make_unique<ListsPane>(title, identifier);
    case kVariablesPane:
        return std::make_unique<VariablesPane>(title, identifier);
    case kTextDatabaseEditorPane:
        return std::make_unique<TextDBEditorPane>(title, identifier);
    case kDebugLogPane:
        return std::make_unique<DebugLogPane>(title, identifier);
    case kChannelsPane:
        return std::make_unique<ChannelsPane>(title, identifier);
    case kProjectSettingsPane:
        return std::make_unique<ProjectSettingsPane>(title, identifier);
    case kNetworkPane:
        return std::make_unique<NetworkPane>(title, identifier);
    case kLoginPane:
        return std::make_unique<LoginPane>(title, identifier);
    case kAboutPane:
        return std::make_unique<AboutPane>(title, identifier);
    case kActionPalettePane:
        return std::make_unique<ActionPalettePane>(title, identifier);
    // Reached by the indexes whose panes the shell keeps itself, and by any unknown number.
    default:
        return nullptr;
    }
}

} // namespace KS
