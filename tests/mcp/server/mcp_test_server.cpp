// The protocol library with the test tool set and one resource on 127.0.0.1, for the official
// MCP client and conformance suite. Prints its port on the first line of
// standard output; a line "release" on standard input releases the held
// "wait" calls; it ends on SIGTERM or when standard input closes.
#include "mcp/server.h"
#include "support/test_tools.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    const int port = argc > 1 ? std::atoi(argv[1]) : 0;
    // SIGTERM is taken by a thread that waits for it, so no handler runs inside the server's locks.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    mcp_test::test_tools tools;
    mcp::server server("127.0.0.1", port, "mcp-test-server", "1.0.0", "/sse", "/message", "/mcp");
    server.set_capabilities({{"tools", mcp::json::object()}, {"resources", mcp::json::object()}});
    server.set_instructions("A test server: echo, add, no_params, fail and wait.");
    tools.register_on(server);
    server.register_resource(mcp_test::readme_uri, std::make_shared<mcp_test::readme_resource>());
    if (!server.start(false)) {
        return 1;
    }
    std::cout << server.get_port() << std::endl;

    std::thread input([&tools] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line == "release") {
                tools.release_waits();
            }
        }
        kill(getpid(), SIGTERM);
    });
    input.detach();
    int signal_number = 0;
    sigwait(&ending, &signal_number);
    tools.release_waits();
    server.stop();
    std::fflush(stdout);
    std::_Exit(0);
}
