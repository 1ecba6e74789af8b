#pragma once

#include <cstdint>

#include "network/NetworkBuffer.h"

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

} // namespace FuzzSession
