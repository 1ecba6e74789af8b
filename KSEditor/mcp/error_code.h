// The JSON-RPC error codes the server answers with.
#pragma once

#include <cstdint>

namespace mcp {

enum class error_code : std::int32_t {
    invalid_request = -32600,
    method_not_found = -32601,
    invalid_params = -32602,
    internal_error = -32603,
};

} // namespace mcp
