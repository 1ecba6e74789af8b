// The CORS headers every route sends: they name the request's own origin,
// already checked to be this machine's, never "*", and are left out when
// the request names none.
#pragma once

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace mcp {

void allow_request_origin(const httplib::Request& http_request, httplib::Response& http_response);

} // namespace mcp
