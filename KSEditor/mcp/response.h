// A JSON-RPC 2.0 response carrying either a result or an error.
#pragma once

#include "mcp/error_code.h"
#include "mcp/json.h"

#include <string>

namespace mcp {

struct response {
    std::string jsonrpc = "2.0";
    json id = nullptr;     // the answered request's id; null when it has none or it cannot be read
    json result = nullptr;
    json error = nullptr;

    static response create_success(const json& id, const json& result);
    // "data" follows "code" and "message" unless it is null, {} or [].
    static response create_error(const json& id, error_code code, const std::string& message,
                                 const json& data = json::object());

    // "jsonrpc", "id", then "error" when it is not empty, otherwise "result".
    json to_json() const;
};

} // namespace mcp
