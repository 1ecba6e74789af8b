// How any layer of the server reports a JSON-RPC error: its code and its text.
#pragma once

#include "mcp/error_code.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace mcp {

class mcp_exception : public std::runtime_error {
public:
    mcp_exception(error_code code, const std::string& message)
        : std::runtime_error(message), code_(static_cast<std::int32_t>(code)) {}
    // A code recorded elsewhere (the editor's main-thread work) passed on unchanged.
    mcp_exception(std::int32_t code, const std::string& message) : std::runtime_error(message), code_(code) {}

    std::int32_t code() const { return code_; }

private:
    std::int32_t code_;
};

} // namespace mcp
