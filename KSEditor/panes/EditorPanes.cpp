#include "panes/EditorPanes.h"

#include "panes/LayersPane.h"
#include "panes/ObjectsPane.h"
#include "panes/SnapshotsPane.h"
#include "panes/ToolsPane.h"
#include "shell/StaticWindowPane.h"

namespace KS {

std::unique_ptr<Pane> MakeEditorPane(int index, const char* title, uint32_t identifier)
{
    switch (index) {
    case kSnapshotsPane:
        return std::make_unique<SnapshotsPane>(title, identifier);
    case kToolsPane:
        return std::make_unique<ToolsPane>(title, identifier);
    case kObjectsPane:
        return std::make_unique<ObjectsPane>(title, identifier);
    case kLayersPane:
        return std::make_unique<LayersPane>(title, identifier);
    default:
        return nullptr;
    }
}

} // namespace KS
