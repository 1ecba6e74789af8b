#pragma once

#include "core/Object.h"

namespace KS {

// Anonymous usage events of the editor root. Nothing is sent until a client id
// has made it ready, and no sender exists yet, so events are dropped.
class AnalyticsManager : public Object {
public:
    void LogEvent(const char* name, bool asynchronous)
    {
        (void)name;
        (void)asynchronous;
    }
};

// Logs a usage event through the current root's analytics manager when the root
// has one and its project allows usage events; a running game has none.
void LogEventEditorOnly(const char* name);

} // namespace KS
