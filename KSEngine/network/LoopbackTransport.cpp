#include "network/LoopbackTransport.h"

#include "core/Log.h"
#include "network/LoopbackBus.h"

namespace KS {

LoopbackTransport::~LoopbackTransport()
{
    // The bus holds a plain pointer to this transport.
    Shutdown();
}

void LoopbackTransport::Shutdown()
{
    if (mRegistered && mBus != nullptr) {
        mBus->UnregisterTransport(this);
    }
    mRegistered = false;
}

bool LoopbackTransport::Initialize()
{
    if (mRegistered) {
        return false;
    }
    if (mBus == nullptr) {
        mBus = GetSharedLoopbackBus();
    }
    if (mBus == nullptr) {
        KS_ERROR("Loopback transport: no loopback bus");
        return false;
    }
    mBus->RegisterTransport(this);
    mRegistered = true;
    return true;
}

Transport::Event LoopbackTransport::Poll()
{
    // No connection can be opened yet, so nothing ever arrives.
    return Event();
}

} // namespace KS
