// The legacy transport of older clients: GET on the stream endpoint opens an
// event stream whose first event names where to POST messages; every reply
// comes back as a message event on that stream.
#include "mcp/server.h"

#include "mcp/cors.h"
#include "mcp/logger.h"
#include "mcp/response.h"

#include <httplib.h>

#include <algorithm>
#include <random>

namespace mcp {

namespace {

constexpr const char* json_type = "application/json";
// run_event_stream starts before handle_sse has finished setting up the response, so its first
// event is held back this long.
constexpr std::chrono::milliseconds endpoint_delay{500};
constexpr std::chrono::milliseconds heartbeat_period{5000};
constexpr unsigned heartbeat_spread_ms = 500;
constexpr std::chrono::milliseconds provider_wait{10000};

// Builds one server-sent event; the blank line ends it. For "heartbeat" and "0" the text is
// "event: heartbeat", "data: 0" and an empty line, each closed by CR LF. The data must hold no
// line break; compact JSON meets this because dump_json escapes those inside strings.
std::string event_text(const char* event, const std::string& data) {
    return std::string("event: ") + event + "\r\ndata: " + data + "\r\n\r\n";
}

void answer(httplib::Response& http_response, int status, const char* body, const char* type) {
    http_response.status = status;
    http_response.set_content(body, type);
}

// The message event of a reply; a reply that cannot be written as strict
// UTF-8 becomes its error, so the client is never left waiting.
std::string message_event(const json& reply, const json& id) {
    try {
        return event_text("message", dump_json(reply));
    } catch (const json::exception& failure) {
        const response refusal = response::create_error(
            id, error_code::internal_error, std::string("Failed to serialize response: ") + failure.what());
        return event_text("message", dump_json(refusal.to_json()));
    }
}

} // namespace

// An open stream occupies a request thread for as long as it lasts, so two threads are kept back
// for other requests. With 16 hardware threads the count is max(8, 15) = 15, which allows 13
// streams; with 4, or when the number is unknown and reported as 0, it is 8, which allows 6. The
// test for 0 keeps the unsigned subtraction from wrapping.
std::size_t server::max_event_streams() {
    // httplib's own count of request threads, which the server keeps.
    const unsigned request_threads = std::max(8u, std::thread::hardware_concurrency() > 0
                                                      ? std::thread::hardware_concurrency() - 1
                                                      : 0u);
    return request_threads - 2;
}

// The limit is tested and the count raised under one lock, so two requests arriving together
// cannot both take the last place. Each true result must be matched by exactly one release_stream.
bool server::reserve_stream() {
    std::lock_guard<std::mutex> lock(stream_mutex);
    if (open_streams >= max_event_streams()) {
        return false;
    }
    ++open_streams;
    return true;
}

void server::release_stream() {
    std::lock_guard<std::mutex> lock(stream_mutex);
    --open_streams;
}

// Blocks until each detached run_event_stream has made its final decrement. It does not end the
// streams itself: their sessions must be closed or running cleared, or the wait lasts as long as
// they do.
void server::wait_for_stream_threads() {
    std::unique_lock<std::mutex> lock(stream_mutex);
    stream_cv.wait(lock, [this] { return stream_threads == 0; });
}

// Works in a fixed order: reserve a place, open the session, start the thread that produces
// endpoint and heartbeat events, then give httplib a provider that drains them. Thread and
// provider share the session's event_dispatcher, and each holds a shared_ptr to it, so it outlives
// its entry in the session map.
void server::handle_sse(const httplib::Request& http_request, httplib::Response& http_response) {
    allow_request_origin(http_request, http_response);
    if (!reserve_stream()) {
        logger::instance().log(log_level::warning, "Refused an event stream: ", max_event_streams(),
                               " are open already");
        answer(http_response, 503, R"({"error":"Too many event streams"})", json_type);
        return;
    }
    // Given back by the response's release, or here if no stream starts.
    bool streaming = false;
    // kept refers to streaming, so the destructor sees its value at the time of leaving: early
    // returns and exceptions give the place back, while a started stream leaves that to the
    // response's releaser.
    struct slot_guard {
        server& owner;
        bool& kept;
        ~slot_guard() {
            if (!kept) {
                owner.release_stream();
            }
        }
    } slot{*this, streaming};

    const std::string session_id = open_session();
    const std::shared_ptr<event_dispatcher> record = find_session(session_id);
    {
        // A stop that began meanwhile has closed the sessions it found, and missed this one.
        std::lock_guard<std::mutex> lock(mutex);
        if (!running) {
            session_dispatchers.erase(session_id);
        }
    }
    if (!record || !running) {
        answer(http_response, 503, R"({"error":"Server is stopping"})", json_type);
        return;
    }
    record->refresh_activity(now());
    const std::string endpoint = msg_endpoint + "?session_id=" + session_id;
    {
        std::lock_guard<std::mutex> lock(stream_mutex);
        // Counted before the thread exists. If the thread counted itself, wait_for_stream_threads
        // could see zero while one was just about to start.
        ++stream_threads;
    }
    try {
        std::thread([this, session_id, endpoint, record] { run_event_stream(session_id, endpoint, record); })
            .detach();
    } catch (...) {
        {
            std::lock_guard<std::mutex> lock(stream_mutex);
            // std::thread throws when the system cannot start a thread. Without this step the
            // count would never return to zero and wait_for_stream_threads would block for good.
            --stream_threads;
        }
        close_session(session_id);
        throw;
    }
    http_response.status = 200;
    http_response.set_header("Cache-Control", "no-cache");
    http_response.set_header("Connection", "keep-alive");
    streaming = true;
    http_response.set_chunked_content_provider(
        "text/event-stream",
        [this, session_id, record](std::size_t, httplib::DataSink& sink) {
            return stream_provider_turn(session_id, *record, sink);
        },
        // However the response ends (the HTTP layer may notice a client gone
        // before the provider does), its session ends with it.
        [this, session_id](bool) {
            // The provider, the stream thread and this releaser can all close the same session, so
            // close_session has to accept an id that is already closed.
            close_session(session_id);
            release_stream();
        });
}

// httplib calls this again and again on the request thread. Each turn hands the sink to the
// dispatcher and waits up to provider_wait for an event; true asks for another turn, false ends
// the response. Activity is refreshed on both sides of the wait, as the wait itself can take
// seconds.
bool server::stream_provider_turn(const std::string& session_id, event_dispatcher& record, httplib::DataSink& sink) {
    logger& log = logger::instance();
    try {
        if (record.is_closed()) {
            return false;
        }
        record.refresh_activity(now());
        if (record.wait_event(&sink, provider_wait)) {
            record.refresh_activity(now());
            return true;
        }
        log.log(log_level::warning, "Failed to wait for event, closing connection: ", session_id);
    } catch (const std::exception& failure) {
        log.log(log_level::error, "SSE content provider exception: ", failure.what());
    }
    close_session(session_id);
    return false;
}

// The producing side of a stream, run on its own detached thread. It sends the endpoint event once
// and then heartbeats until the session closes, the server stops or a send fails. Replies do not
// pass through here: pool tasks send them straight to the same dispatcher.
void server::run_event_stream(const std::string& session_id, const std::string& endpoint,
                              std::shared_ptr<event_dispatcher> record) {
    logger& log = logger::instance();
    try {
        // Each wait ends at once when the session closes, so stop never waits out a heartbeat.
        if (!record->wait_closed(endpoint_delay)) {
            record->send_event(event_text("endpoint", endpoint));
            record->refresh_activity(now());
            std::minstd_rand spread(std::random_device{}());
            for (unsigned long long beat = 0; running && !record->is_closed(); ++beat) {
                // The remainder adds 0 to 499 ms, so pauses run from 5000 to 5499 ms and streams
                // opened together drift apart. Raising the period needs care: the longest pause
                // must stay below the 10000 ms of provider_wait, or an idle but healthy stream
                // would be closed by its provider.
                const auto pause = heartbeat_period + std::chrono::milliseconds(spread() % heartbeat_spread_ms);
                if (record->wait_closed(pause) || !running) {
                    break;
                }
                try {
                    if (!record->send_event(event_text("heartbeat", std::to_string(beat)))) {
                        log.log(log_level::warning, "Failed to send heartbeat, client may have closed connection: ",
                                session_id);
                        break;
                    }
                } catch (const std::exception& failure) {
                    log.log(log_level::error, "Failed to send heartbeat: ", failure.what());
                    break;
                }
                record->refresh_activity(now());
            }
        }
    } catch (const std::exception& failure) {
        log.log(log_level::error, "SSE session thread exception: ", session_id, ", ", failure.what());
    }
    close_session(session_id);
    // The last touch of the server: its destructor waits for this count.
    std::lock_guard<std::mutex> lock(stream_mutex);
    // Notifying with the lock still held keeps the waiter from returning, and the server from
    // being destroyed, before notify_all has finished with stream_cv.
    --stream_threads;
    stream_cv.notify_all();
}

// Takes one POSTed message. The HTTP answer says whether the message was accepted; the JSON-RPC
// reply follows on the session's event stream, sent by a pool task.
void server::handle_jsonrpc(const httplib::Request& http_request, httplib::Response& http_response) {
    logger& log = logger::instance();
    http_response.set_header("Content-Type", json_type);
    allow_request_origin(http_request, http_response);
    http_response.set_header("Access-Control-Allow-Methods", "POST, OPTIONS");
    http_response.set_header("Access-Control-Allow-Headers", "Content-Type");

    const std::string session_id =
        http_request.has_param("session_id") ? http_request.get_param_value("session_id") : std::string();
    if (!session_id.empty()) {
        // Refreshed before the body is parsed, so even a malformed message counts as activity of
        // its session.
        if (const std::shared_ptr<event_dispatcher> named = find_session(session_id)) {
            named->refresh_activity(now());
        }
    }
    json body;
    std::string parse_error;
    if (!parse_json(http_request.body, body, parse_error)) {
        log.log(log_level::error, "Failed to parse JSON request: ", request_text(parse_error));
        answer(http_response, 400, R"({"error":"Invalid JSON"})", json_type);
        return;
    }
    const std::shared_ptr<event_dispatcher> record = find_session(session_id);
    if (!record) {
        // A ping without a live session is acknowledged by status alone, since there is no stream
        // to carry a reply.
        if (body.is_object() && body.value("method", json()) == "ping") {
            answer(http_response, 202, "Accepted", "text/plain");
            return;
        }
        log.log(log_level::error, "Session not found: ", request_text(session_id));
        answer(http_response, 404, R"({"error":"Session not found"})", json_type);
        return;
    }
    request message;
    try {
        // A JSON-RPC batch is an array and is refused here with the other non-objects. Throwing
        // the library's own error type lets one handler answer 400 both for this and for a missing
        // or mistyped member.
        if (!body.is_object()) {
            throw json::type_error::create(302, "a JSON-RPC message is an object", &body);
        }
        message = request::from_json(body);
    } catch (const json::exception& failure) {
        log.log(log_level::error, "Failed to create request object: ", request_text(failure.what()));
        answer(http_response, 400, R"({"error":"Invalid request format"})", json_type);
        return;
    }
    if (message.is_notification()) {
        pool.enqueue([this, message, session_id] { process_request(message, session_id); });
    } else {
        // The task captures record itself, so the dispatcher stays alive if the session closes
        // while the handler is still running.
        pool.enqueue([this, message, session_id, record] {
            const json reply = process_request(message, session_id);
            if (!record->send_event(message_event(reply, message.id))) {
                logger::instance().log(log_level::error, "Failed to send response via SSE: session_id=", session_id);
            }
        });
    }
    answer(http_response, 202, "Accepted", "text/plain");
}

// Sends a message of the server's own accord. A missing or closed session and a failed send are
// logged and not reported to the caller. Text that is not valid UTF-8 makes dump_json throw
// through to the caller, unlike in message_event.
void server::send_jsonrpc(const std::string& session_id, const json& message) {
    logger& log = logger::instance();
    if (session_id.empty()) {
        log.log(log_level::warning, "Cannot send message to empty session_id");
        return;
    }
    const std::shared_ptr<event_dispatcher> record = find_session(session_id);
    if (!record) {
        log.log(log_level::error, "Session not found: ", request_text(session_id));
        return;
    }
    if (record->is_closed()) {
        log.log(log_level::warning, "Cannot send to closed session: ", request_text(session_id));
        return;
    }
    if (!record->send_event(event_text("message", dump_json(message)))) {
        log.log(log_level::error, "Failed to send message to session: ", request_text(session_id));
    }
}

void server::send_request(const std::string& session_id, const request& req) {
    send_jsonrpc(session_id, req.to_json());
}

} // namespace mcp
