#pragma once

#include "network/Transport.h"

namespace KS {

class LoopbackBus;

// Session transport over an in-process loopback bus, so play-mode roots of
// one editor talk to each other without sockets. An endpoint is a decimal
// port number.
class LoopbackTransport : public Transport {
public:
    LoopbackTransport() = default;
    // A bus of the caller's; the shared bus otherwise.
    explicit LoopbackTransport(LoopbackBus* bus) : mBus(bus) {}
    ~LoopbackTransport() override;

    // Leaves the bus; the transport may be initialised again on the same bus.
    void Shutdown() override;
    // Registers with its bus, the shared one when it was given none.
    bool Initialize() override;
    // False while this transport or another already listens on the port.
    bool StartListening(uint16_t port) override;
    void StopListening() override;
    uint64_t Connect(const char* endpoint) override;
    void Disconnect(uint64_t connection) override;
    // True for any non-empty packet on a non-zero id once registered, also
    // when no link has that id or the simulator drops the packet.
    bool Send(uint64_t connection, const uint8_t* data, uint64_t length, DeliveryMethod method) override;
    void Broadcast(const uint8_t* data, uint64_t length, DeliveryMethod method, uint64_t excluded) override;
    Event Poll() override;

    bool IsRegistered() const { return mRegistered; }
    LoopbackBus* GetBus() const { return mBus; }
    // The bus the next Initialize registers on; ignored while registered.
    void SetBus(LoopbackBus* bus);

    // Digits only, 1..65535 (leading zeros allowed); 0 for anything else.
    static uint16_t ParsePort(const char* endpoint);

private:
    LoopbackBus* mBus = nullptr;  // not owned; null until Initialize unless given
    bool mRegistered = false;
};

} // namespace KS
