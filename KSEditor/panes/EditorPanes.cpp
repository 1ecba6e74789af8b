#include "panes/EditorPanes.h"

#include "panes/InspectorPane.h"
#include "panes/ProjectPane.h"
#include "panes/StagePane.h"
#include "shell/StaticWindowPane.h"

namespace KS {

std::unique_ptr<Pane> MakeEditorPane(int index, const char* title, uint32_t identifier)
{
    switch (index) {
    case kStagePane:
        return std::make_unique<StagePane>(0);
    case kInspectorPane:
        return std::make_unique<InspectorPane>(title, identifier);
    case kProjectPane:
        return std::make_unique<ProjectPane>(title, identifier);
    default:
        return nullptr;
    }
}

} // namespace KS
