#include "online/AnalyticsManager.h"

#include "assets/Project.h"
#include "core/AppRoot.h"

namespace KS {

void LogEventEditorOnly(const char* name)
{
    Handle<AppRoot> root = GetAppRoot();
    if (!root.Valid() || !root->mAnalyticsManager.Valid() || !root->mProject.Valid()) {
        return;
    }
    if (root->mProject->mAnalyticsEnabled) {
        root->mAnalyticsManager->LogEvent(name, true);
    }
}

} // namespace KS
