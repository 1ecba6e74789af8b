#pragma once

#include "network/Transport.h"

namespace KS {

// Session transport over the in-process loopback bus.
class LoopbackTransport : public Transport {
};

} // namespace KS
