// Where every JSON-RPC message ends: the session gate, the method registry,
// the initialisation handshake, and failures turned into JSON-RPC errors.
#include "mcp/server.h"

#include "mcp/logger.h"
#include "mcp/mcp_exception.h"
#include "mcp/response.h"

#include <array>

namespace mcp {

namespace {

// The versions answered as asked; any other is answered with the server's own.
constexpr std::array<const char*, 4> accepted_versions = {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25"};
constexpr const char* server_protocol_version = "2025-06-18";

json error_reply(const json& id, error_code code, const std::string& message) {
    return response::create_error(id, code, message).to_json();
}

} // namespace

// Overwrites an existing entry, whereas register_resource keeps one. A handler set here for
// "resources/read" therefore wins whichever of the two calls comes first.
void server::register_method(const std::string& method, method_handler handler) {
    std::lock_guard<std::mutex> lock(mutex);
    method_handlers[method] = std::move(handler);
}

// Carries one message to its reply and turns exceptions into JSON-RPC errors, so the pool tasks
// that call it need no handling of their own. Notifications, "initialize" and "ping" are dealt
// with ahead of the session gate, because they must work before the handshake is complete. A
// notification yields an empty object that is not meant to be sent.
json server::process_request(const request& req, const std::string& session_id) {
    logger& log = logger::instance();
    try {
        try {
            if (req.is_notification()) {
                if (req.method == "notifications/initialized") {
                    // The session opens for other methods here, not in handle_initialize: the
                    // client has to confirm the handshake first. The flag is set before the
                    // registered handler runs, so that handler already finds the session
                    // initialized.
                    set_session_initialized(session_id, true);
                }
                run_notification_handler(req, session_id);
                return json::object();
            }
            log.log(log_level::info, "Processing method call: ", request_text(req.method));
            if (req.method == "initialize") {
                return handle_initialize(req);
            }
            if (req.method == "ping") {
                return response::create_success(req.id, json::object()).to_json();
            }
            // Stands before the method lookup, so an unknown method on an uninitialized session is
            // answered with "Session not initialized", not "Method not found".
            if (!is_session_initialized(session_id)) {
                log.log(log_level::warning, "Session not initialized: ", request_text(session_id));
                return error_reply(req.id, error_code::invalid_request, "Session not initialized");
            }
            // Copied so that the handler runs without the lock. A long call then does not block
            // other messages, and a handler may register methods itself.
            method_handler handler;
            {
                std::lock_guard<std::mutex> lock(mutex);
                const auto found = method_handlers.find(req.method);
                if (found != method_handlers.end()) {
                    handler = found->second;
                }
            }
            // Also true for a method registered with an empty function, which would otherwise
            // throw when called.
            if (!handler) {
                log.log(log_level::warning, "Method not found: ", request_text(req.method));
                return error_reply(req.id, error_code::method_not_found, "Method not found: " + req.method);
            }
            log.log(log_level::info, "Calling method handler: ", request_text(req.method));
            json result = handler(req.params, session_id);
            log.log(log_level::info, "Method call successful: ", request_text(req.method));
            return response::create_success(req.id, result).to_json();
        } catch (const mcp_exception& failure) {
            // This handler must stay ahead of the one for std::exception, a base of mcp_exception;
            // in the other order the specific code would be lost and become internal_error.
            log.log(log_level::error, "MCP exception: ", request_text(failure.what()), ", code: ", failure.code());
            return error_reply(req.id, static_cast<error_code>(failure.code()), failure.what());
        } catch (const std::exception& failure) {
            log.log(log_level::error, "Exception while processing request: ", request_text(failure.what()));
            return error_reply(req.id, error_code::internal_error, std::string("Internal error: ") + failure.what());
        } catch (...) {
            log.log(log_level::error, "Unknown exception while processing request");
            return error_reply(req.id, error_code::internal_error, "Unknown internal error");
        }
    } catch (...) {
        // Only running out of memory while answering a failure reaches here.
        return json::object();
    }
}

// Agrees on a protocol version and describes the server. It changes no session state, so a client
// may repeat the call and still has to send "notifications/initialized" afterwards.
json server::handle_initialize(const request& req) {
    logger& log = logger::instance();
    const json& params = req.params;
    const auto requested = params.is_object() ? params.find("protocolVersion") : params.end();
    // params can be of any JSON type, and null when omitted. The tests run from left to right, so
    // requested is dereferenced only once it is known to point at a member.
    if (!params.is_object() || requested == params.end() || !requested->is_string()) {
        log.log(log_level::error, "Missing or invalid protocolVersion parameter");
        return error_reply(req.id, error_code::invalid_params, "Expected string for 'protocolVersion' parameter");
    }
    const std::string asked = requested->get<std::string>();
    log.log(log_level::info, "Client requested protocol version: ", request_text(asked));
    std::string answered = server_protocol_version;
    // A listed version is echoed: "2025-03-26" is answered with "2025-03-26", and "2025-11-25" too
    // although it is later than the server's own. An unlisted one such as "1.0" leaves answered at
    // "2025-06-18".
    for (const char* accepted : accepted_versions) {
        if (asked == accepted) {
            answered = asked;
        }
    }
    if (answered != asked) {
        log.log(log_level::warning, "Client requested unknown protocol version: ", request_text(asked),
                ", responding with server version: ", answered);
    }

    std::string client_name = "UnknownClient";
    std::string client_version = "UnknownVersion";
    const auto client_info = params.find("clientInfo");
    // clientInfo is optional and serves the log line alone; the defaults above stand in for
    // whatever is absent.
    if (client_info != params.end() && client_info->is_object()) {
        if (client_info->contains("name")) {
            client_name = client_info->at("name").get<std::string>();
        }
        if (client_info->contains("version")) {
            client_version = client_info->at("version").get<std::string>();
        }
    }
    log.log(log_level::info, "Client connected: ", request_text(client_name), " ", request_text(client_version));

    json result = json::object();
    // The JSON type keeps insertion order, so the order of these assignments is the order of the
    // keys in the reply.
    result["protocolVersion"] = answered;
    // Capabilities never set answer {}: clients read the member as an object.
    result["capabilities"] = capabilities.is_null() ? json::object() : capabilities;
    result["serverInfo"] = json::object();
    result["serverInfo"]["version"] = version;
    result["serverInfo"]["name"] = name;
    // Left out altogether when unset, so the client does not receive an empty text.
    if (!instructions.empty()) {
        result["instructions"] = instructions;
    }
    log.log(log_level::info, "Initialization successful, waiting for notifications/initialized notification");
    return response::create_success(req.id, result).to_json();
}

} // namespace mcp
