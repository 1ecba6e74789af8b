// What the server offers beyond methods and tools: resources, notification
// and session clean-up handlers, an authorisation check and a static mount.
#include "mcp/server.h"

#include "mcp/logger.h"
#include "mcp/mcp_exception.h"

#include <httplib.h>

namespace mcp {

// Stores the resource under its uri, replacing one already filed there, and puts the resource
// methods into method_handlers, where process_request finds them like any other method. The
// handlers capture this and search the map when called, so those added with the first resource
// also serve resources registered later.
void server::register_resource(const std::string& uri, std::shared_ptr<resource> served) {
    std::lock_guard<std::mutex> lock(mutex);
    resources[uri] = std::move(served);
    const std::pair<const char*, method_handler> methods[] = {
        {"resources/read", [this](const json& params, const std::string&) { return read_resource(params); }},
        {"resources/list", [this](const json& params, const std::string&) { return list_resources(params); }},
        {"resources/subscribe",
         [this](const json& params, const std::string&) {
             // Nothing is recorded and no change is ever announced: the uri only has to name a resource.
             read_resource(params);
             // An empty object is the whole success result. An unknown uri has already left
             // through the exception from read_resource, which process_request turns into an
             // invalid_params reply.
             return json::object();
         }},
        {"resources/templates/list",
         [](const json&, const std::string&) {
             json result = json::object();
             result["resourceTemplates"] = json::array();
             return result;
         }},
    };
    for (const auto& [name, handler] : methods) {
        // A method registered earlier under the same name stays in place.
        method_handlers.emplace(name, handler);
    }
}

// A missing or unknown uri throws mcp_exception with invalid_params. A uri that is not a string
// makes get throw the JSON library's own error instead, which process_request answers as an
// internal error.
json server::read_resource(const json& params) const {
    if (!params.is_object() || !params.contains("uri")) {
        throw mcp_exception(error_code::invalid_params, "Missing 'uri' parameter");
    }
    const std::string uri = params.at("uri").get<std::string>();
    const auto found = resources.find(uri);
    if (found == resources.end()) {
        throw mcp_exception(error_code::invalid_params, "Resource not found: " + uri);
    }
    json result = json::object();
    // json::array forces a list, so the client receives an array of one element even though a uri
    // names a single resource.
    result["contents"] = json::array({found->second->contents()});
    return result;
}

json server::list_resources(const json& params) const {
    json listed = json::array();
    for (const auto& [uri, served] : resources) {
        listed.push_back(served->metadata());
    }
    json result = json::object();
    result["resources"] = std::move(listed);
    if (params.is_object() && params.contains("cursor")) {
        result["nextCursor"] = "";
    }
    return result;
}

void server::register_notification(const std::string& method, notification_handler handler) {
    std::lock_guard<std::mutex> lock(mutex);
    notification_handlers[method] = std::move(handler);
}

// Does nothing when no handler is registered for the method. The handler is copied under the lock
// and called after its release, so it may itself call the register functions, which take the same
// non-recursive mutex.
void server::run_notification_handler(const request& req, const std::string& session_id) {
    notification_handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = notification_handlers.find(req.method);
        if (found == notification_handlers.end()) {
            return;
        }
        handler = found->second;
    }
    // A notification has no reply to carry a failure: it is logged.
    try {
        handler(req.params, session_id);
    } catch (const std::exception& failure) {
        logger::instance().log(log_level::error, "Notification handler failed: ", request_text(req.method), ", ",
                               failure.what());
    } catch (...) {
        logger::instance().log(log_level::error, "Notification handler failed: ", request_text(req.method));
    }
}

void server::register_session_cleanup(const std::string& key, session_cleanup_handler handler) {
    std::lock_guard<std::mutex> lock(mutex);
    session_cleanup_handlers[key] = std::move(handler);
}

// Setting an empty handler switches the check off, because is_authorized then admits the request.
void server::set_auth_handler(auth_handler_type handler) {
    std::lock_guard<std::mutex> lock(mutex);
    auth_handler = std::move(handler);
}

bool server::is_authorized(const httplib::Request& http_request) const {
    // A browser's CORS preflight carries no Authorization header, so putting it to the handler
    // would block the real request before it was sent.
    if (http_request.method == "OPTIONS") {
        return true;
    }
    const bool mcp_route = http_request.path == mcp_endpoint || http_request.path == sse_endpoint ||
                           http_request.path == msg_endpoint;
    if (!mcp_route) {
        return true;
    }
    // Copied under the lock and called outside it, so a slow check does not hold up other users of
    // the mutex.
    auth_handler_type check;
    {
        std::lock_guard<std::mutex> lock(mutex);
        check = auth_handler;
    }
    if (!check) {
        return true;
    }
    // Clients of the legacy transport name their session in the query of the message endpoint;
    // otherwise the header is read. An absent header yields an empty string, so the handler must
    // expect an empty session id.
    const std::string session_id = http_request.path == msg_endpoint && http_request.has_param("session_id")
                                       ? http_request.get_param_value("session_id")
                                       : http_request.get_header_value("Mcp-Session-Id");
    try {
        return check(http_request.get_header_value("Authorization"), session_id);
    } catch (const std::exception& failure) {
        // A check that fails with an exception counts as a refusal.
        logger::instance().log(log_level::error, "Authorization handler failed: ", failure.what());
        return false;
    }
}

// httplib::Headers is a multimap with a case-insensitive key order, a different type from the
// parameter, hence the copy by range. httplib returns false when the directory does not exist.
bool server::set_mount_point(const std::string& prefix, const std::string& directory,
                             const std::multimap<std::string, std::string>& headers) {
    return http_server->set_mount_point(prefix, directory, httplib::Headers(headers.begin(), headers.end()));
}

} // namespace mcp
