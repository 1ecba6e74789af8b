#include "network/SystemChannelLink.h"

namespace KS {

bool SystemChannelLink::SetSessionManager(const Handle<SessionManager>& sessionManager)
{
    if (mSessionManager.Equal(sessionManager)) {
        return false;
    }
    if (mRegistered && mSessionManager.Valid()) {
        mSessionManager->UnregisterSystemChannel(mChannel);
    }
    mRegistered = false;
    mSessionManager = sessionManager;
    if (mSessionManager.Valid()) {
        mSessionManager->RegisterSystemChannel(mChannel, this);
        mRegistered = true;
    }
    return true;
}

} // namespace KS
