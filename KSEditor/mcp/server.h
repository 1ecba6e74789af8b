// The Model Context Protocol server: JSON-RPC over streamable HTTP on one
// local port, with client sessions, a method registry and a tool registry.
// It answers only programs on this machine: every route first checks that
// Host and Origin name the loopback host.
#pragma once

#include "mcp/event_dispatcher.h"
#include "mcp/json.h"
#include "mcp/request.h"
#include "mcp/resource.h"
#include "mcp/thread_pool.h"
#include "mcp/tool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace mcp {

class server {
public:
    // Takes the params (or a tool's arguments) and the session id; returns the result (or the tool's content).
    using method_handler = std::function<json(const json& params, const std::string& session_id)>;
    using tool_handler = method_handler;
    using notification_handler = std::function<void(const json& params, const std::string& session_id)>;
    // Takes the id of the session it was registered for, as that session closes.
    using session_cleanup_handler = std::function<void(const std::string& session_id)>;
    // Takes the "Authorization" header ("" when absent) and the session id the request names; true serves it.
    using auth_handler_type = std::function<bool(const std::string& authorization, const std::string& session_id)>;
    using clock = event_dispatcher::clock;

    // A session idle longer than this is closed by the next idle check.
    static constexpr std::chrono::seconds session_idle_limit{3600};
    static constexpr std::chrono::seconds maintenance_interval{60};
    // An "initialize" beyond this many open sessions closes the one idle longest.
    static constexpr std::size_t max_sessions = 1000;
    static constexpr std::size_t max_body_bytes = 8u * 1024u * 1024u;
    // Every open legacy event stream holds one request thread for its life:
    // beyond this many, the streamable endpoint would have none left.
    static std::size_t max_event_streams();

    // Opens no socket: start does. Port 0 binds an ephemeral port (get_port tells which).
    server(const std::string& host, int port, const std::string& name, const std::string& version,
           const std::string& sse_endpoint, const std::string& msg_endpoint, const std::string& mcp_endpoint);
    ~server();
    server(const server&) = delete;
    server& operator=(const server&) = delete;

    // Read by initialisation without the lock: set them before start.
    void set_server_info(const std::string& name, const std::string& version);
    void set_capabilities(const json& capabilities);
    void set_instructions(const std::string& instructions);

    // Binds, then listens on the calling thread (blocking) or on a thread of
    // its own. False, with an ERROR line and nothing left running, when the
    // port cannot be bound. True at once when already running.
    bool start(bool blocking);
    // Waits for the requests in flight: a caller first releases what their handlers wait for.
    void stop();
    bool is_running() const;
    // The port bound by start; the constructor's port before.
    int get_port() const;
    // True while at least one session is open.
    bool has_clients() const;

    void register_method(const std::string& name, method_handler handler);
    // Tools are registered before start only: the calls read them without the lock.
    void register_tool(const tool& tool_record, tool_handler handler);
    // Copies of the registered tools in name order.
    std::vector<tool> get_tools() const;

    // Resources are registered before start only. The first installs the
    // four resource methods whose names register_method left free.
    void register_resource(const std::string& uri, std::shared_ptr<resource> served);
    // Called after the initialised-flag step for every notification of that method.
    void register_notification(const std::string& method, notification_handler handler);
    // Runs once, when the session named by key closes, and is then dropped.
    void register_session_cleanup(const std::string& key, session_cleanup_handler handler);
    // Asked for every request on the MCP routes except the CORS preflight; a refusal answers 401.
    void set_auth_handler(auth_handler_type handler);
    // Files below directory under the URL prefix, behind the Host and Origin
    // check. The HTTP layer follows links: mount only a folder of the program's own files.
    bool set_mount_point(const std::string& prefix, const std::string& directory,
                         const std::multimap<std::string, std::string>& headers = {});

    // A message event on the session's legacy event stream.
    void send_jsonrpc(const std::string& session_id, const json& message);
    void send_request(const std::string& session_id, const request& req);

    // The JSON-RPC reply to a request, or {} for a notification. Never throws.
    json process_request(const request& req, const std::string& session_id);

    // 32 random lowercase hexadecimal digits in groups of 8-4-4-4-12.
    static std::string generate_session_id();
    void close_session(const std::string& session_id);
    void set_session_initialized(const std::string& session_id, bool initialized);
    bool is_session_initialized(const std::string& session_id) const;
    // Closes every session idle longer than session_idle_limit; runs only while running.
    void check_inactive_sessions();

    // The clock of session activity; tests move it instead of waiting an hour.
    void set_clock(std::function<clock::time_point()> now);

private:
    json handle_initialize(const request& req);
    json call_tool(const json& params, const std::string& session_id);
    json list_tools() const;

    void install_routes();
    void listen_on_thread();
    void run_maintenance();
    void join_threads();
    void handle_mcp_post(const httplib::Request& http_request, httplib::Response& http_response);
    void handle_mcp_delete(const httplib::Request& http_request, httplib::Response& http_response);
    void handle_sse(const httplib::Request& http_request, httplib::Response& http_response);
    void handle_jsonrpc(const httplib::Request& http_request, httplib::Response& http_response);
    // The stream thread: the endpoint event, then heartbeats until the session closes.
    void run_event_stream(const std::string& session_id, const std::string& endpoint,
                          std::shared_ptr<event_dispatcher> record);
    bool stream_provider_turn(const std::string& session_id, event_dispatcher& record, httplib::DataSink& sink);
    // False when max_event_streams are open; release_stream gives the place back.
    bool reserve_stream();
    void release_stream();
    // Until every stream thread started has ended, detached or not.
    void wait_for_stream_threads();
    bool is_authorized(const httplib::Request& http_request) const;
    void run_notification_handler(const request& req, const std::string& session_id);
    json read_resource(const json& params) const;
    json list_resources(const json& params) const;
    std::string open_session();
    std::shared_ptr<event_dispatcher> find_session(const std::string& session_id) const;
    clock::time_point now() const;

    std::string host;
    int port;
    std::string name;
    std::string version;
    std::string instructions;
    json capabilities;
    std::unique_ptr<httplib::Server> http_server;
    std::thread listen_thread;
    std::map<std::string, std::shared_ptr<event_dispatcher>> session_dispatchers;
    std::string sse_endpoint;
    std::string msg_endpoint;
    std::string mcp_endpoint;
    std::map<std::string, method_handler> method_handlers;
    std::map<std::string, std::pair<tool, tool_handler>> tools;
    mutable std::mutex mutex; // guards every map above and name, version, instructions, capabilities
    std::atomic<bool> running{false};
    thread_pool pool;
    std::map<std::string, bool> session_initialized;
    std::thread maintenance_thread;
    std::mutex maintenance_mutex;
    std::condition_variable maintenance_cv;
    std::function<clock::time_point()> clock_now;
    std::atomic<bool> listen_finished{false}; // the listen loop has returned
    std::map<std::string, std::shared_ptr<resource>> resources;
    std::map<std::string, notification_handler> notification_handlers;
    std::map<std::string, session_cleanup_handler> session_cleanup_handlers;
    auth_handler_type auth_handler; // empty: every request is served
    std::mutex stream_mutex;        // guards the two counts below
    std::condition_variable stream_cv;
    std::size_t open_streams = 0;   // event-stream responses holding a request thread
    std::size_t stream_threads = 0; // stream threads not yet ended
};

} // namespace mcp
