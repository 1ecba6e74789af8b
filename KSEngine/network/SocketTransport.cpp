#include "network/SocketTransport.h"

namespace KS {

bool SocketTransport::Initialize()
{
    if (mInitialized) {
        return false;
    }
    mInitialized = true;
    return true;
}

Transport::Event SocketTransport::Poll()
{
    // No socket is opened yet, so nothing ever arrives.
    return Event();
}

} // namespace KS
