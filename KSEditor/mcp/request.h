// A JSON-RPC 2.0 request, or a notification when its id is null.
#pragma once

#include "mcp/json.h"

#include <string>

namespace mcp {

struct request {
    std::string jsonrpc = "2.0"; // as the client sent it; not validated
    json id = nullptr;           // any JSON type; null marks a notification
    std::string method;
    json params = nullptr;       // any JSON type

    // Reads the four members of a parsed object. A missing or non-string
    // "jsonrpc" or "method" throws the JSON library's type error.
    static request from_json(const json& object);

    // "jsonrpc", "method", then "params" unless empty, then "id" unless null.
    json to_json() const;

    bool is_notification() const { return id.is_null(); }
};

} // namespace mcp
