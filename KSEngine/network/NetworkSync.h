#pragma once

#include "core/Handle.h"
#include "project/SharedSessionData.h"

namespace KS {

class ListDatabase;
class SessionManager;
class VariableDatabase;

// Replication of a root's shared variables and lists over its session. The
// project file stores them through the base.
class NetworkSync : public SharedSessionData {
public:
    // Creates the shared variables and lists.
    void Init() override;

    // Attaches the session whose peers receive this root's changes.
    void SetSessionManager(const Handle<SessionManager>& sessionManager) { mSessionManager = sessionManager; }
    Handle<SessionManager> GetSessionManager() const { return mSessionManager; }

    // The variables shared in a session (source tag 5).
    Handle<VariableDatabase> GetVariables() const override { return mVariables; }
    // The lists shared in a session (source tag 5).
    Handle<ListDatabase> GetLists() const override { return mLists; }

    // Takes over another root's shared state, as a play-mode root does from the editor's.
    void PopulateFrom(const Handle<NetworkSync>& other);
    // Once per root frame.
    void Update();

private:
    Handle<SessionManager> mSessionManager;
    Handle<VariableDatabase> mVariables;
    Handle<ListDatabase> mLists;
};

} // namespace KS
