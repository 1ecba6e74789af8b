/*
 * Replaces a root's analytics manager with one that appends event names to a list, which Take
 * hands over and empties. Install writes to the root's project, so the project must be set before
 * it is called.
 */
#include "support/RecordingAnalytics.h"

#include <utility>

#include "core/ObjectTracker.h"
#include "project/Project.h"
#include "support/EditorTestRoot.h"

KS::Handle<RecordingAnalytics> RecordingAnalytics::Install(const EditorTestRoot& root)
{
    KS::Handle<RecordingAnalytics> analytics(KS::ObjectTracker::GetInstance()->CreateObject<RecordingAnalytics>(root.Pool()));
    root.Root().Set<KS::AnalyticsManager>(analytics);
    root.Root().Get<KS::Project>()->mAnalyticsEnabled = 1;
    return analytics;
}

void RecordingAnalytics::LogEvent(const char* name, bool)
{
    mEvents.emplace_back(name);
}

void RecordingAnalytics::LogEventInt(const char* name, int32_t, bool)
{
    mEvents.emplace_back(name);
}

void RecordingAnalytics::LogEventDeferred(const char* name)
{
    // The base class decides whether the event is queued, so a name that leaves the count
    // unchanged is not recorded.
    const size_t before = GetDeferredEventCount();
    AnalyticsManager::LogEventDeferred(name);
    if (GetDeferredEventCount() > before) {
        mEvents.push_back(std::string("deferred ") + name);
    }
}

std::vector<std::string> RecordingAnalytics::Take()
{
    return std::exchange(mEvents, {});
}
