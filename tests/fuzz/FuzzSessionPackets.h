#pragma once

#include <algorithm>
#include <cstdint>

#include "network/NetworkBuffer.h"
#include "network/Transport.h"

// The session target's input: packets one after another, each a route byte,
// a u16 length and the packet's bytes, as the peers named by the route send them.
namespace FuzzSession {

enum Route : uint8_t {
    kJoinedClientToHost = 0,  // a client that said a valid Hello
    kStrangerToHost = 1,      // a connection that said nothing yet
    kHostToClient = 2,        // the host of a joining client
    kRouteCount = 3,
};

inline void AppendPacket(KS::NetworkBuffer& input, Route route, const KS::NetworkBuffer& packet)
{
    input.WriteU8(route);
    input.WriteU16(uint16_t(packet.Size()));
    input.WriteBytes(packet.Data(), packet.Size());
}

// A raw peer that sends the packets of one route.
struct RawPeer {
    KS::Transport* transport = nullptr;
    uint64_t connection = 0;
};

// Sends each packet of the input from the peer of its route (a route past the
// last is the host's), then runs frame; a route byte with its top bit set asks
// for unreliable delivery. Ends at the first packet the input cuts short.
template <typename Frame>
void Deliver(const uint8_t* data, size_t size, const RawPeer (&peers)[kRouteCount], Frame&& frame)
{
    KS::NetworkBuffer input;
    input.AdoptReadOnly(data, size);
    uint8_t route = 0;
    uint16_t length = 0;
    while (input.ReadU8(route) && input.ReadU16(length)) {
        const uint8_t* packet = input.PeekBytes(length);
        if (packet == nullptr || !input.Skip(length)) {
            return;
        }
        const auto method = (route & 0x80) != 0 ? KS::Transport::DeliveryMethod::kUnreliable
                                                : KS::Transport::DeliveryMethod::kReliable;
        const RawPeer& peer = peers[std::min<uint8_t>(route & 0x7F, kHostToClient)];
        peer.transport->Send(peer.connection, packet, length, method);
        frame();
    }
}

} // namespace FuzzSession
