// Construction, routes, starting and stopping.
#include "mcp/server.h"

#include "mcp/cors.h"
#include "mcp/logger.h"
#include "mcp/loopback_origin.h"

#include <httplib.h>

#include <algorithm>
#include <sys/socket.h>

namespace mcp {

namespace {

constexpr const char* json_type = "application/json";

// httplib's default options add SO_REUSEPORT, which lets a second editor bind
// the same port and take half of the connections.
void reuse_address_only(socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Every Host and Origin header the request carries; exactly one Host.
bool comes_from_this_machine(const httplib::Request& http_request) {
    const auto hosts = http_request.headers.equal_range("Host");
    if (std::distance(hosts.first, hosts.second) != 1 || !is_loopback_host(hosts.first->second)) {
        return false;
    }
    const auto origins = http_request.headers.equal_range("Origin");
    return std::all_of(origins.first, origins.second, [](const auto& header) {
        return is_loopback_origin(header.second);
    });
}

void log_access(const httplib::Request& http_request, const httplib::Response& http_response) {
    logger::instance().log(log_level::info, http_request.remote_addr, ":", http_request.remote_port, " - \"",
                           http_request.method, " ", request_text(http_request.path), " HTTP/1.1\" ",
                           http_response.status);
}

} // namespace

server::server(const std::string& host, int port, const std::string& name, const std::string& version,
               const std::string& sse_endpoint, const std::string& msg_endpoint, const std::string& mcp_endpoint)
    : host(host),
      port(port),
      name(name),
      version(version),
      http_server(std::make_unique<httplib::Server>()),
      sse_endpoint(sse_endpoint),
      msg_endpoint(msg_endpoint),
      mcp_endpoint(mcp_endpoint),
      // At least one worker: a machine that reports no count would never run a task.
      pool(std::max(1u, std::thread::hardware_concurrency())),
      clock_now([] { return clock::now(); }) {}

server::~server() {
    try {
        stop();
    } catch (...) {
    }
    // What a listen loop that failed by itself left behind.
    join_threads();
    // The legacy transport's tasks and stream threads use the members below.
    pool.shutdown();
    wait_for_stream_threads();
}

void server::set_server_info(const std::string& new_name, const std::string& new_version) {
    std::lock_guard<std::mutex> lock(mutex);
    name = new_name;
    version = new_version;
}

void server::set_capabilities(const json& new_capabilities) {
    std::lock_guard<std::mutex> lock(mutex);
    capabilities = new_capabilities;
}

void server::set_instructions(const std::string& new_instructions) {
    std::lock_guard<std::mutex> lock(mutex);
    instructions = new_instructions;
}

void server::set_clock(std::function<clock::time_point()> now_function) {
    std::lock_guard<std::mutex> lock(mutex);
    clock_now = std::move(now_function);
}

server::clock::time_point server::now() const {
    std::lock_guard<std::mutex> lock(mutex);
    return clock_now();
}

bool server::is_running() const { return running.load(); }

int server::get_port() const { return port; }

bool server::start(bool blocking) {
    if (running) {
        return true;
    }
    logger& log = logger::instance();
    log.log(log_level::info, "Starting MCP server on ", host, ":", port);
    install_routes();
    // Bound here, not on the listen thread, so that a taken port is reported to the caller.
    bool bound = false;
    if (port == 0) {
        const int any_port = http_server->bind_to_any_port(host);
        bound = any_port > 0;
        if (bound) {
            port = any_port;
        }
    } else {
        bound = http_server->bind_to_port(host, port);
    }
    if (!bound) {
        log.log(log_level::error, "Failed to start server on ", host, ":", port);
        return false;
    }
    listen_finished = false;
    running = true;
    if (blocking) {
        log.log(log_level::info, "Starting server in blocking mode");
        const bool listened = http_server->listen_after_bind();
        listen_finished = true;
        if (!listened) {
            running = false;
            log.log(log_level::error, "Failed to start server on ", host, ":", port);
        }
        return listened;
    }
    try {
        maintenance_thread = std::thread([this] { run_maintenance(); });
        // Written before start returns, so it never lands among a caller's later lines.
        logger::instance().log(log_level::info, "Starting server in separate thread");
        listen_thread = std::thread([this] { listen_on_thread(); });
    } catch (...) {
        {
            std::lock_guard<std::mutex> lock(maintenance_mutex);
            running = false;
        }
        maintenance_cv.notify_all();
        join_threads();
        throw;
    }
    return true;
}

void server::listen_on_thread() {
    const bool listened = http_server->listen_after_bind();
    listen_finished = true;
    if (!listened) {
        logger::instance().log(log_level::error, "Failed to start server on ", host, ":", port);
        {
            std::lock_guard<std::mutex> lock(maintenance_mutex);
            running = false;
        }
        maintenance_cv.notify_all();
    }
}

void server::run_maintenance() {
    std::unique_lock<std::mutex> lock(maintenance_mutex);
    while (running) {
        maintenance_cv.wait_for(lock, maintenance_interval, [this] { return !running; });
        if (!running) {
            break;
        }
        lock.unlock();
        try {
            check_inactive_sessions();
        } catch (const std::exception& failure) {
            logger::instance().log(log_level::error, "Exception in maintenance thread: ", failure.what());
        } catch (...) {
            logger::instance().log(log_level::error, "Unknown exception in maintenance thread");
        }
        lock.lock();
    }
}

void server::stop() {
    {
        // Under the maintenance mutex, so that the maintenance thread cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(maintenance_mutex);
        if (!running) {
            return;
        }
        logger::instance().log(log_level::info, "Stopping MCP server on ", host, ":", port);
        running = false;
    }
    maintenance_cv.notify_all();
    // httplib's stop closes the socket only once its listen loop has begun,
    // which the listen thread may not have reached yet.
    while (!http_server->is_running() && !listen_finished) {
        std::this_thread::yield();
    }
    http_server->stop();
    std::vector<std::shared_ptr<event_dispatcher>> records;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& [id, record] : session_dispatchers) {
            records.push_back(record);
        }
        session_dispatchers.clear();
        session_initialized.clear();
    }
    for (const auto& record : records) {
        record->close();
    }
    // The listen loop returns once the requests it was serving have finished.
    join_threads();
    // Closing the sessions woke every stream thread's wait.
    wait_for_stream_threads();
    logger::instance().log(log_level::info, "MCP server stopped");
}

void server::join_threads() {
    {
        std::lock_guard<std::mutex> lock(maintenance_mutex);
    }
    maintenance_cv.notify_all();
    for (std::thread* thread : {&maintenance_thread, &listen_thread}) {
        if (thread->joinable()) {
            try {
                thread->join();
            } catch (const std::system_error&) {
                thread->detach();
            }
        }
    }
}

void server::install_routes() {
    http_server->set_socket_options(reuse_address_only);
    // A reply's headers and body are separate writes: without this the body
    // waits for the client's delayed acknowledgement, some 40 ms a request.
    http_server->set_tcp_nodelay(true);
    // A request thread waits out an idle connection's keep-alive time before
    // it notices stop, and serves no other connection meanwhile: one second
    // instead of five bounds both stop and the wait of queued clients.
    http_server->set_keep_alive_timeout(1);
    http_server->set_payload_max_length(max_body_bytes);
    http_server->set_pre_routing_handler([this](const httplib::Request& http_request,
                                                httplib::Response& http_response) {
        if (comes_from_this_machine(http_request)) {
            if (is_authorized(http_request)) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            http_response.status = 401;
            http_response.set_header("Connection", "close");
            http_response.set_content(R"({"error":"Unauthorized"})", json_type);
            return httplib::Server::HandlerResponse::Handled;
        }
        logger::instance().log(log_level::warning, "Refused a request from another host or origin: ",
                               http_request.method, " ", request_text(http_request.path), ", Host \"",
                               request_text(http_request.get_header_value("Host")), "\", Origin \"",
                               request_text(http_request.get_header_value("Origin")), "\"");
        http_response.status = 403;
        // The body was never read: the connection cannot carry another request.
        http_response.set_header("Connection", "close");
        http_response.set_content(R"({"error":"Forbidden"})", json_type);
        return httplib::Server::HandlerResponse::Handled;
    });
    const httplib::Server::HandlerWithResponse too_large = [](const httplib::Request&,
                                                              httplib::Response& http_response) {
        if (http_response.status != 413) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        http_response.set_content(R"({"error":"Request too large"})", json_type);
        return httplib::Server::HandlerResponse::Handled;
    };
    http_server->set_error_handler(too_large);
    http_server->Options(".*", [](const httplib::Request& http_request, httplib::Response& http_response) {
        allow_request_origin(http_request, http_response);
        http_response.set_header("Access-Control-Allow-Methods", "GET, POST, DELETE, OPTIONS");
        http_response.set_header("Access-Control-Allow-Headers", "Content-Type, Mcp-Session-Id, MCP-Protocol-Version");
        http_response.set_header("Access-Control-Expose-Headers", "Mcp-Session-Id");
        http_response.status = 204;
    });
    http_server->Post(mcp_endpoint, [this](const httplib::Request& http_request, httplib::Response& http_response) {
        handle_mcp_post(http_request, http_response);
        log_access(http_request, http_response);
    });
    http_server->Get(mcp_endpoint, [](const httplib::Request&, httplib::Response& http_response) {
        http_response.status = 405;
        http_response.set_header("Allow", "POST, DELETE");
    });
    http_server->Get(sse_endpoint, [this](const httplib::Request& http_request, httplib::Response& http_response) {
        handle_sse(http_request, http_response);
        log_access(http_request, http_response);
    });
    http_server->Post(msg_endpoint, [this](const httplib::Request& http_request, httplib::Response& http_response) {
        handle_jsonrpc(http_request, http_response);
        log_access(http_request, http_response);
    });
    http_server->Delete(mcp_endpoint, [this](const httplib::Request& http_request, httplib::Response& http_response) {
        handle_mcp_delete(http_request, http_response);
        log_access(http_request, http_response);
    });
}

} // namespace mcp
