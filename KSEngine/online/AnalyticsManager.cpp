#include "online/AnalyticsManager.h"

#include "project/Project.h"
#include "core/RootServices.h"

namespace KS {

void LogEventEditorOnly(const char* name)
{
    RootServices root = RootServices::Current();
    if (!root.Valid() || !root.Get<AnalyticsManager>().Valid() || !root.Get<Project>().Valid()) {
        return;
    }
    if (root.Get<Project>()->mAnalyticsEnabled) {
        root.Get<AnalyticsManager>()->LogEvent(name, true);
    }
}

} // namespace KS
