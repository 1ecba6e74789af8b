#pragma once

#include <cstdint>

namespace KS {

// What one root's transfers may take. Without time-outs a silent server would
// hold a transfer (and its slot among the ten) for good, and without a bound
// a reply could fill memory before anyone reads it.
struct NetworkRequestLimits {
    int64_t connectTimeoutMs = 10000;  // name look-up, TCP and TLS set-up
    int64_t totalTimeoutMs = 60000;    // a whole GET or POST; uploads have no total
    int64_t stallSeconds = 30;         // any transfer below 1 byte/s for this long ends
    uint64_t maxResponseBytes = 16u * 1024u * 1024u;  // reply body
    uint64_t maxResponseHeaderBytes = 64u * 1024u;    // all header lines together
    // Plain http is for tests against a local server; services are https only.
    bool allowPlainHttp = false;
};

} // namespace KS
