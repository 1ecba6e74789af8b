// Whether a request's Host and Origin name this machine: the server answers
// programs here only, never a web page (or a DNS-rebinding page) that a
// browser on this machine happens to show.
#pragma once

#include <string_view>

namespace mcp {

// "localhost", "127.0.0.1" or "[::1]", with an optional port.
bool is_loopback_host(std::string_view host);
// "http://" or "https://" followed by a loopback host, nothing after it.
bool is_loopback_origin(std::string_view origin);

} // namespace mcp
