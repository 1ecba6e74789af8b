/*
 * Judges host and origin by their text alone, without any name lookup. is_loopback_origin strips
 * the scheme and leaves the rest to is_loopback_host, so both follow the same host and port rules.
 */
#include "mcp/loopback_origin.h"

#include <algorithm>
#include <cctype>

namespace mcp {

namespace {

// Folds text only; lower must already be in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

bool is_port(std::string_view digits) {
    return !digits.empty() && digits.size() <= 5 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool is_loopback_host(std::string_view host) {
    std::string_view name = host;
    // The port follows the last colon outside the brackets of an IPv6 literal.
    const std::size_t colon = host.rfind(':');
    // In "[::1]" a bracket follows the last colon, so it belongs to the address. In "[::1]:8080"
    // none does, and the name becomes "[::1]".
    if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) {
        if (!is_port(host.substr(colon + 1))) {
            return false;
        }
        name = host.substr(0, colon);
    }
    return equals_ignoring_case(name, "localhost") || name == "127.0.0.1" || name == "[::1]";
}

bool is_loopback_origin(std::string_view origin) {
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (origin.size() > scheme.size() && equals_ignoring_case(origin.substr(0, scheme.size()), scheme)) {
            return is_loopback_host(origin.substr(scheme.size()));
        }
    }
    return false;
}

} // namespace mcp
