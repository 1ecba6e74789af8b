// The streamable HTTP endpoint: every JSON-RPC message is one POST whose reply
// carries the answer; the session is named by the "Mcp-Session-Id" header.
#include "mcp/server.h"

#include "mcp/cors.h"
#include "mcp/logger.h"
#include "mcp/response.h"

#include <httplib.h>

namespace mcp {

namespace {

constexpr const char* json_type = "application/json";
constexpr const char* session_header = "Mcp-Session-Id";

void answer_json(httplib::Response& http_response, int status, const std::string& body) {
    http_response.status = status;
    http_response.set_content(body, json_type);
}

} // namespace

// Sorts a POST by what it carries: 400 for a body that is no usable message, a new session for
// "initialize", 202 for a notification, 404 for an unknown session. Other requests get 200 even
// when the reply holds a JSON-RPC error, as the HTTP status speaks only for the transport.
void server::handle_mcp_post(const httplib::Request& http_request, httplib::Response& http_response) {
    logger& log = logger::instance();
    allow_request_origin(http_request, http_response);
    // Without this a browser hides the session id from a script of another origin, which then
    // could not send it back.
    http_response.set_header("Access-Control-Expose-Headers", session_header);

    json body;
    std::string parse_error;
    if (!parse_json(http_request.body, body, parse_error)) {
        log.log(log_level::error, "Failed to parse JSON request: ", request_text(parse_error));
        answer_json(http_response, 400, R"({"error":"Invalid JSON"})");
        return;
    }
    // Valid JSON can still be an array, a string or a number, so a batch ends here. The refusal
    // has a null id because there is no single request to answer.
    if (!body.is_object()) {
        const response refusal = response::create_error(nullptr, error_code::invalid_request,
                                                        "Expected a single JSON-RPC message");
        answer_json(http_response, 400, dump_json(refusal.to_json()));
        return;
    }
    request message;
    try {
        message = request::from_json(body);
    } catch (const json::exception& failure) {
        log.log(log_level::error, "Failed to create request object: ", request_text(failure.what()));
        answer_json(http_response, 400, R"({"error":"Invalid request format"})");
        return;
    }

    // Empty when the client sent no such header.
    const std::string session_id = http_request.get_header_value(session_header);
    // Every "initialize" opens a new session, whatever the header names.
    if (message.method == "initialize") {
        // The session exists before the message is processed, so the handling can already refer to
        // it by id. The client learns the id from the reply's header only.
        const std::string new_id = open_session();
        const json reply = process_request(message, new_id);
        http_response.set_header(session_header, new_id);
        answer_json(http_response, 200, dump_json(reply));
        return;
    }

    const std::shared_ptr<event_dispatcher> record = find_session(session_id);
    if (record) {
        // Counted from the arrival of the message, notifications included, and before the handler
        // runs.
        record->refresh_activity(now());
        if (message.is_notification()) {
            // The returned value is dropped, as a notification has no reply: 202 goes out without
            // a body.
            process_request(message, session_id);
            http_response.status = 202;
            return;
        }
        const json reply = process_request(message, session_id);
        std::string text;
        try {
            text = dump_json(reply);
        } catch (const json::exception& failure) {
            // The result could not be written as text, so the client gets an error under the same
            // request id instead of no answer.
            const response refusal = response::create_error(
                message.id, error_code::internal_error, std::string("Failed to serialize response: ") + failure.what());
            text = dump_json(refusal.to_json());
        }
        answer_json(http_response, 200, text);
        return;
    }
    // A ping needs no session and touches none.
    if (message.method == "ping") {
        // Reached only when the header names no open session; a ping within one was answered above
        // and did refresh it.
        answer_json(http_response, 200, dump_json(process_request(message, session_id)));
        return;
    }
    log.log(log_level::error, "Session not found: ", request_text(session_id));
    answer_json(http_response, 404, R"({"error":"Session not found"})");
}

void server::handle_mcp_delete(const httplib::Request& http_request, httplib::Response& http_response) {
    allow_request_origin(http_request, http_response);
    const std::string session_id = http_request.get_header_value(session_header);
    // Looked up first because close_session does not report whether the id existed. Deleting a
    // session that has already been removed therefore answers 404.
    if (!find_session(session_id)) {
        answer_json(http_response, 404, R"({"error":"Session not found"})");
        return;
    }
    close_session(session_id);
    http_response.status = 200;
}

} // namespace mcp
