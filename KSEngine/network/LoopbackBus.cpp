#include "network/LoopbackBus.h"

#include <algorithm>

namespace KS {

namespace {

LoopbackBus* sSharedBus = nullptr;

} // namespace

void LoopbackBus::SetCurrentTimeMs(uint64_t milliseconds)
{
    if (milliseconds > mCurrentTimeMs) {
        mCurrentTimeMs = milliseconds;
    }
}

void LoopbackBus::RegisterTransport(LoopbackTransport* transport)
{
    if (transport != nullptr && !IsRegistered(transport)) {
        mTransports.push_back(transport);
    }
}

void LoopbackBus::UnregisterTransport(LoopbackTransport* transport)
{
    mTransports.erase(std::remove(mTransports.begin(), mTransports.end(), transport), mTransports.end());
}

bool LoopbackBus::IsRegistered(const LoopbackTransport* transport) const
{
    return std::find(mTransports.begin(), mTransports.end(), transport) != mTransports.end();
}

LoopbackBus* GetSharedLoopbackBus()
{
    // Never destroyed: transports of roots released during exit still unregister.
    if (sSharedBus == nullptr) {
        sSharedBus = new LoopbackBus();
    }
    return sSharedBus;
}

LoopbackBus* GetExistingLoopbackBus()
{
    return sSharedBus;
}

} // namespace KS
