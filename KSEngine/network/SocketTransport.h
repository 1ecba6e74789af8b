#pragma once

#include "network/Transport.h"

namespace KS {

// Session transport over UDP sockets.
class SocketTransport : public Transport {
};

} // namespace KS
