/*
 * Forwards session transport calls to an in-process bus and keeps no queue or link of its own.
 * Initialize settles which bus to use and registers on it, which opens the other calls; before
 * that and after Shutdown they do nothing or return false, 0 or a default event.
 */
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
    // The bus pointer stays, and a second Shutdown, such as the destructor's after an explicit
    // one, does nothing.
    mRegistered = false;
}

void LoopbackTransport::SetBus(LoopbackBus* bus)
{
    // Swapping the bus while registered would make Shutdown unregister from the wrong one and
    // leave the old bus with a dangling pointer.
    if (!mRegistered) {
        mBus = bus;
    }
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

bool LoopbackTransport::StartListening(uint16_t port)
{
    // mRegistered implies a non-null mBus: Initialize sets it only after the null check.
    return mRegistered && mBus->StartListening(this, port);
}

void LoopbackTransport::StopListening()
{
    if (mRegistered) {
        mBus->StopListening(this);
    }
}

uint16_t LoopbackTransport::ParsePort(const char* endpoint)
{
    if (endpoint == nullptr || endpoint[0] == '\0') {
        return 0;
    }
    uint32_t value = 0;
    for (const char* c = endpoint; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return 0;
        }
        // At most 65535 * 10 + 9 here, which fits 32 bits. "00080" gives 80; "70000" reaches 70000
        // on its last digit and is refused.
        value = value * 10 + uint32_t(*c - '0');
        // Stops at once, so a long run of digits cannot overflow.
        if (value >= 65536) {
            return 0;
        }
    }
    return uint16_t(value);
}

uint64_t LoopbackTransport::Connect(const char* endpoint)
{
    const uint16_t port = ParsePort(endpoint);
    if (!mRegistered || port == 0) {
        return 0;
    }
    return mBus->Connect(this, port);
}

void LoopbackTransport::Disconnect(uint64_t connection)
{
    if (mRegistered) {
        mBus->Disconnect(this, connection);
    }
}

bool LoopbackTransport::Send(uint64_t connection, const uint8_t* data, uint64_t length, DeliveryMethod method)
{
    if (connection == 0 || !mRegistered || data == nullptr || length == 0) {
        return false;
    }
    mBus->Send(this, connection, data, length, method);
    return true;
}

void LoopbackTransport::Broadcast(const uint8_t* data, uint64_t length, DeliveryMethod method, uint64_t excluded)
{
    if (mRegistered && data != nullptr && length != 0) {
        mBus->Broadcast(this, data, length, method, excluded);
    }
}

Transport::Event LoopbackTransport::Poll()
{
    return mRegistered ? mBus->PollFor(this) : Event();
}

} // namespace KS
