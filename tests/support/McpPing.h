#pragma once

#include <httplib.h>

// A ping answered on the port of 127.0.0.1, as the streamable endpoint answers one without a session.
inline bool AnswersMcpPing(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2, 0);
    const httplib::Result answer =
        client.Post("/mcp", R"({"jsonrpc":"2.0","id":1,"method":"ping"})", "application/json");
    return answer && answer->status == 200;
}
