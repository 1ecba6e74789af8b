#include "network/SystemChannelLink.h"

namespace KS {

bool SystemChannelLink::SetSessionManager(const Handle<SessionManager>& sessionManager)
{
    if (mSessionManager.Equal(sessionManager)) {
        return false;
    }
    // A newer holder of the channel (the next scene's processor) keeps it.
    if (mRegistered && mSessionManager.Valid() && mSessionManager->GetSystemChannelHandler(mChannel) == this) {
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
