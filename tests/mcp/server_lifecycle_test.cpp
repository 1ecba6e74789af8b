// Starting and stopping: the lines written, the threads left, and ports that are taken.
#include "support/mcp_test_fixture.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace mcp_test {
namespace {

// Linux lists one entry per thread of the process under /proc/self/task, so counting them gives
// the number of live threads. The result is -1 when the directory cannot be opened.
int thread_count() {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return -1;
    }
    while (const dirent* entry = readdir(tasks)) {
        // The comparison adds 0 or 1, which leaves out "." and ".."; the other entries are numeric
        // thread ids.
        count += entry->d_name[0] != '.';
    }
    closedir(tasks);
    return count;
}

// A port this test listens on itself, as another program would.
class held_port {
public:
    // The port in the zeroed address is 0, so the kernel picks a free one and getsockname reads it
    // back. If any step fails, port_ stays 0, which the test using this class checks before going
    // on.
    held_port() {
        sock_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(sock_, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(sock_, 1) == 0 &&
            getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~held_port() { close(sock_); }
    int port() const { return port_; }

private:
    int sock_ = -1;
    int port_ = 0;
};

// Only builds the server; the caller starts it. With port 0 the real port is known from get_port()
// once start has succeeded.
std::unique_ptr<mcp::server> server_on(int port) {
    return std::make_unique<mcp::server>("127.0.0.1", port, "S", "1", "/sse", "/message", "/mcp");
}

TEST(ServerLifecycleTest, StartAndStopWriteTheirLinesOnce) {
    log_capture log;
    auto server = server_on(0);
    ASSERT_TRUE(server->start(false));
    const int port = server->get_port();
    EXPECT_GT(port, 0);
    EXPECT_TRUE(server->is_running());
    // The listen thread's line comes once it runs; a request answered proves it does.
    httplib::Client client("127.0.0.1", port);
    // Any answer will do here. A GET on /mcp leaves no access line, so the count of two below
    // covers the start lines alone.
    ASSERT_TRUE(client.Get("/mcp"));
    EXPECT_EQ(log.lines().size(), 2u);
    // The start line shows the port as it was asked for, 0, while the stop line further down shows
    // the one actually bound.
    EXPECT_EQ(message_of(log.lines().at(0)), "Starting MCP server on 127.0.0.1:0");
    EXPECT_EQ(message_of(log.lines().at(1)), "Starting server in separate thread");

    log.clear();
    const int threads = thread_count();
    // Starting a running server again reports success but must do nothing: no line and no extra
    // thread.
    EXPECT_TRUE(server->start(false));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(thread_count(), threads);

    server->stop();
    EXPECT_FALSE(server->is_running());
    std::vector<std::string> messages;
    for (const std::string& line : log.lines()) {
        messages.push_back(message_of(line));
        EXPECT_NE(line.find("[INFO]"), std::string::npos) << line;
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"Stopping MCP server on 127.0.0.1:" + std::to_string(port),
                                                  "MCP server stopped"}));
    log.clear();
    // A second stop finds nothing running and must stay silent.
    server->stop();
    EXPECT_TRUE(log.lines().empty());
}

TEST(ServerLifecycleTest, StopClosesEverySessionWithoutALinePerSession) {
    log_capture log;
    auto server = server_on(0);
    ASSERT_TRUE(server->start(false));
    httplib::Client client("127.0.0.1", server->get_port());
    for (int index = 0; index < 3; ++index) {
        client.Post("/mcp", R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})",
                    "application/json");
    }
    EXPECT_TRUE(server->has_clients());
    // Drops the lines of the start and the three POSTs, so the two counted after stop are its own.
    // A line per session would make them five.
    log.clear();
    server->stop();
    EXPECT_FALSE(server->has_clients());
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(ServerLifecycleTest, ATakenPortFailsTheStartAndLeavesNoThread) {
    log_capture log;
    held_port taken;
    ASSERT_GT(taken.port(), 0);
    // The one second limit below spans construction, the refused start and destruction, so a start
    // that waited for a listener that never comes up would fail it.
    const auto before = std::chrono::steady_clock::now();
    {
        auto server = server_on(taken.port());
        // The construction's own worker pool aside, start adds no thread.
        const int threads = thread_count();
        EXPECT_FALSE(server->start(false));
        EXPECT_FALSE(server->is_running());
        EXPECT_EQ(thread_count(), threads);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    const auto errors = log.matching("[ERROR]");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(message_of(errors[0]), "Failed to start server on 127.0.0.1:" + std::to_string(taken.port()));
}

// If both servers could listen on one port, as SO_REUSEPORT allows on Linux, the kernel would
// spread new connections over them and some would miss the first.
TEST(ServerLifecycleTest, ASecondServerOnARunningOnesPortIsRefused) {
    log_capture log;
    auto first = server_on(0);
    ASSERT_TRUE(first->start(false));
    auto second = server_on(first->get_port());
    EXPECT_FALSE(second->start(false));
    EXPECT_FALSE(second->is_running());
    // The first still answers every connection.
    httplib::Client client("127.0.0.1", first->get_port());
    for (int index = 0; index < 8; ++index) {
        // A new client on each pass forces a new connection; a kept-alive one would stay with
        // whichever server accepted it first.
        httplib::Client fresh("127.0.0.1", first->get_port());
        const auto answer = fresh.Post("/mcp", R"({"jsonrpc":"2.0","id":1,"method":"ping"})", "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
}

TEST(ServerLifecycleTest, BlockingStartReturnsOnceStopped) {
    log_capture log;
    auto server = server_on(0);
    // Needs no atomic: the thread writes it before it ends, and it is read only after join.
    bool returned = false;
    std::thread blocking([&] { returned = server->start(true); });
    // Stop as soon as it runs, possibly before its listen loop has begun.
    while (!server->is_running()) {
        std::this_thread::yield();
    }
    server->stop();
    // If a stop that comes before the listen loop were lost, start would never return and this
    // join would hang.
    blocking.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(log.matching("Starting server in blocking mode").size(), 1u);
}

TEST(ThreadPoolTest, RunsTasksAndRefusesNoneWhileRunning) {
    // Declared outside the block so that it outlives the pool. The result, 6 * 7 = 42, is read
    // only after the pool is destroyed, so destruction must not drop a task already accepted.
    std::future<int> answered;
    {
        mcp::thread_pool pool(2);
        answered = pool.enqueue([] { return 6 * 7; });
        auto failed = pool.enqueue([]() -> int { throw std::runtime_error("task failed"); });
        // An exception thrown in a task reaches the caller through its future and does not end the
        // process.
        EXPECT_THROW(failed.get(), std::runtime_error);
    }
    EXPECT_EQ(answered.get(), 42);
}

} // namespace
} // namespace mcp_test
