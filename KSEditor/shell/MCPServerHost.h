#pragma once

#include <cstdint>

namespace KS {

// The editor's MCP server as the shell drives it. It lives above the shell,
// so the client hands the shell one. Main thread only.
class MCPServerHost {
public:
    virtual ~MCPServerHost() = default;
    // Stops the server, then starts it on port unless port is 0. Asked for
    // from inside a call (a tool that opens a project) it is held until the
    // calls being run have ended.
    virtual void Restart(int32_t port) = 0;
    // Fails the calls still waiting and closes the port.
    virtual void Stop() = 0;
    // Runs the calls waiting and feeds injected input to the game; once per pass of the loop.
    virtual void Update() = 0;
    // Rests up to the time, running calls as they arrive.
    virtual void WaitForCalls(uint64_t nanoseconds) = 0;
    virtual bool IsRunning() const = 0;
    // An agent's session is open: the editor keeps drawing for it.
    virtual bool HasActiveClients() const = 0;
    // The port the last start could not open; 0 when it opened or none was asked for.
    virtual int32_t GetUnopenedPort() const = 0;
};

} // namespace KS
