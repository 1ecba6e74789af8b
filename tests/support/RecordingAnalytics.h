#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "online/AnalyticsManager.h"

class EditorTestRoot;

// The analytics manager of an editor test root, standing in for the service:
// it keeps the name of every usage event the gate lets through, in order, a
// deferred one as "deferred <name>" the first time it is noted until a flush.
class RecordingAnalytics : public KS::AnalyticsManager {
public:
    // Made the root's analytics manager, with the project allowing events.
    static KS::Handle<RecordingAnalytics> Install(const EditorTestRoot& root);

    void LogEvent(const char* name, bool asynchronous) override;
    void LogEventInt(const char* name, int32_t value, bool asynchronous) override;
    void LogEventDeferred(const char* name) override;

    // The events so far; they are forgotten.
    std::vector<std::string> Take();

private:
    std::vector<std::string> mEvents;
};
