#pragma once

namespace KS {

// The static panes' indices: their order of drawing, saving and layout.
enum StaticWindowPane : int {
    kStagePane = 0,
    kInspectorPane,
    kProjectPane,
    kSnapshotsPane,
    kToolsPane,
    kObjectsPane,
    kLayersPane,
    kVariablesPane,
    kProjectSettingsPane,
    kLoginPane,
    kProgressPane,
    kTextDatabaseEditorPane,
    kAlertPane,
    kAboutPane,
    kListsPane,
    kDebugLogPane,
    kChannelsPane,
    kActionPalettePane,
    kNetworkPane,
    kStaticPaneCount
};

} // namespace KS
