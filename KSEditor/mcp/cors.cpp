/*
 * Copies the request's Origin header into Access-Control-Allow-Origin, adding nothing when that
 * header is absent.
 */
#include "mcp/cors.h"

#include <httplib.h>

namespace mcp {

void allow_request_origin(const httplib::Request& http_request, httplib::Response& http_response) {
    if (http_request.has_header("Origin")) {
        http_response.set_header("Access-Control-Allow-Origin", http_request.get_header_value("Origin"));
    }
}

} // namespace mcp
