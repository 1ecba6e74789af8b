/*
 * Converts between JSON objects and request values, insisting on "jsonrpc" and "method" while
 * letting "id" and "params" be absent.
 */
#include "mcp/request.h"

#include "mcp/json_values.h"

namespace mcp {

request request::from_json(const json& object) {
    request parsed;
    parsed.jsonrpc = object.at("jsonrpc").get<std::string>();
    const auto id = object.find("id");
    // An explicit null id is treated like a missing one, so the message becomes a notification.
    if (id != object.end() && !id->is_null()) {
        parsed.id = *id;
    }
    parsed.method = object.at("method").get<std::string>();
    const auto params = object.find("params");
    if (params != object.end()) {
        parsed.params = *params;
    }
    return parsed;
}

json request::to_json() const {
    json message = json::object();
    message["jsonrpc"] = jsonrpc;
    message["method"] = method;
    // Besides null, {} and [] are left out too.
    if (!is_empty_value(params)) {
        message["params"] = params;
    }
    if (!id.is_null()) {
        message["id"] = id;
    }
    return message;
}

} // namespace mcp
