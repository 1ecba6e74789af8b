#pragma once

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class SessionManager;

// Remote action triggers over a player root's session.
class ActionRPCManager : public Object {
public:
    void SetSessionManager(const Handle<SessionManager>& sessionManager) { mSessionManager = sessionManager; }
    Handle<SessionManager> GetSessionManager() const { return mSessionManager; }

private:
    Handle<SessionManager> mSessionManager;
};

} // namespace KS
