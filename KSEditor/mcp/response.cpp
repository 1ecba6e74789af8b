/*
 * Builds JSON-RPC replies through two factories and turns them into the message to send, where a
 * non-empty error takes precedence over any result.
 */
#include "mcp/response.h"

#include "mcp/json_values.h"

namespace mcp {

response response::create_success(const json& id, const json& result) {
    response reply;
    reply.id = id;
    reply.result = result;
    return reply;
}

response response::create_error(const json& id, error_code code, const std::string& message, const json& data) {
    response reply;
    reply.id = id;
    reply.error = json::object();
    reply.error["code"] = static_cast<std::int32_t>(code);
    reply.error["message"] = message;
    if (!is_empty_value(data)) {
        reply.error["data"] = data;
    }
    return reply;
}

json response::to_json() const {
    json message = json::object();
    message["jsonrpc"] = jsonrpc;
    message["id"] = id;
    if (!is_empty_value(error)) {
        message["error"] = error;
    } else {
        // Also taken for a null result, so a success reply still carries "result": null rather
        // than neither member.
        message["result"] = result;
    }
    return message;
}

} // namespace mcp
