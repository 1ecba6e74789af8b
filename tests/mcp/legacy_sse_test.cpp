// The legacy transport as an older client meets it: an event stream on
// "/sse" naming where to post, replies as message events, and the bounds
// that keep the streamable endpoint answering.
#include "mcp/logger.h"
#include "support/mcp_test_fixture.h"

#include <chrono>
#include <condition_variable>
#include <regex>
#include <thread>

namespace mcp_test {
namespace {

using namespace std::chrono_literals;

// One open event stream, read on a thread of its own.
class event_stream {
public:
    // Starts the thread that runs the GET, which returns only when the stream ends. The thread is
    // started in the body and not in the initialiser list, because the mutex and the other members
    // it uses are declared after reader_ and must exist first. The headers are copied into the
    // lambda since the argument may be gone by the time the thread reads them.
    explicit event_stream(int port, const httplib::Headers& headers = {}) : client_("127.0.0.1", port) {
        // Well above the five seconds between heartbeats, so a stream that carries nothing else is
        // not cut off by its own client.
        client_.set_read_timeout(30, 0);
        reader_ = std::thread([this, headers] {
            client_.Get(
                "/sse", headers,
                [this](const httplib::Response& answer) {
                    // This callback runs when the headers have arrived and before any of the body,
                    // so the status can be read while the stream is still open.
                    std::lock_guard<std::mutex> lock(mutex_);
                    status_ = answer.status;
                    content_type_ = answer.get_header_value("Content-Type");
                    cache_control_ = answer.get_header_value("Cache-Control");
                    allow_origin_ = answer.get_header_value("Access-Control-Allow-Origin");
                    changed_.notify_all();
                    // Returning false would cancel the request.
                    return true;
                },
                [this](const char* data, std::size_t length) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // A piece may end anywhere, even inside an event, so the pieces are joined and
                    // the waiting methods search the whole text.
                    text_.append(data, length);
                    changed_.notify_all();
                    return true;
                });
            std::lock_guard<std::mutex> lock(mutex_);
            // Reached also when the connection was refused or failed. Waking the waiters here
            // spares them the full time limit on a stream that can bring nothing more.
            ended_ = true;
            changed_.notify_all();
        });
    }
    // Destroying a std::thread that is still joinable terminates the program, so the reader has to
    // be joined first.
    ~event_stream() { close(); }

    // The client goes away.
    void close() {
        // Stopping the client makes the blocked GET return, so it has to come before the join,
        // which would otherwise wait for the server to end the stream. A second call finds nothing
        // to join, which lets a test close the stream and the destructor do so again.
        client_.stop();
        if (reader_.joinable()) {
            reader_.join();
        }
    }
    // Waits until the stream holds text, or has ended; the whole text so far.
    std::string wait_for(const std::string& text, std::chrono::milliseconds bound = 10s) {
        std::unique_lock<std::mutex> lock(mutex_);
        // A timeout is not reported: the caller gets the text as it stands and must check it. Text
        // that arrived before the call also counts, so nothing is missed between two waits.
        changed_.wait_for(lock, bound, [&] { return ended_ || text_.find(text) != std::string::npos; });
        return text_;
    }
    int wait_for_status() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Zero stands for no response yet, and is also what the caller gets if the connection
        // failed or ten seconds passed.
        changed_.wait_for(lock, 10s, [&] { return ended_ || status_ != 0; });
        return status_;
    }
    // The session id of the endpoint event.
    std::string session() {
        // The first blank line ends the endpoint event, so the id cannot be read half-received.
        // Since the whole text is kept, this can be called again later, even on a stream that has
        // since been closed.
        const std::string text = wait_for("\r\n\r\n");
        std::smatch found;
        static const std::regex endpoint("data: /message\\?session_id=([0-9a-f-]{36})\r\n");
        // Yields an empty string when the stream was refused or its first event has another form,
        // which the tests check before using the id.
        return std::regex_search(text, found, endpoint) ? found[1].str() : "";
    }
    std::string text() {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }
    std::string content_type() {
        std::lock_guard<std::mutex> lock(mutex_);
        return content_type_;
    }
    std::string cache_control() {
        std::lock_guard<std::mutex> lock(mutex_);
        return cache_control_;
    }
    std::string allow_origin() {
        std::lock_guard<std::mutex> lock(mutex_);
        return allow_origin_;
    }

private:
    httplib::Client client_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // The fields from here on are written by the reader thread and read by the test, on both sides
    // under mutex_. Each change is followed by a notify, without which a waiter would sleep until
    // its time limit.
    std::string text_;
    int status_ = 0;
    std::string content_type_, cache_control_, allow_origin_;
    bool ended_ = false;
};

class LegacySseTest : public mcp_server_test {
protected:
    httplib::Result post_message(const std::string& session_id, const std::string& body) {
        // An empty id leaves the parameter out altogether, which is a different request from one
        // with an empty session_id.
        const std::string path = session_id.empty() ? "/message" : "/message?session_id=" + session_id;
        return client->Post(path, body, json_type);
    }
    // "initialize" and "notifications/initialized" on the stream's session; the initialize event.
    std::string initialize(event_stream& stream, const std::string& session_id) {
        // The 202 only says that the message was taken. The result arrives on the stream, so the
        // next line waits for it before the notification is sent.
        EXPECT_EQ(post_message(session_id, call(1, "initialize", {{"protocolVersion", "2024-11-05"}}))->status, 202);
        // The comma keeps "id":1 from matching ids such as 10.
        const std::string text = stream.wait_for("\"id\":1,");
        EXPECT_EQ(post_message(session_id, R"({"jsonrpc":"2.0","method":"notifications/initialized"})")->status, 202);
        return text;
    }
};

TEST_F(LegacySseTest, TheStreamNamesItsEndpointThenCarriesRepliesAsMessageEvents) {
    event_stream stream(port(), {{"Origin", "http://localhost:3000"}});
    EXPECT_EQ(stream.wait_for_status(), 200);
    EXPECT_EQ(stream.content_type(), "text/event-stream");
    EXPECT_EQ(stream.cache_control(), "no-cache");
    EXPECT_EQ(stream.allow_origin(), "http://localhost:3000") << "the request's own origin, never *";
    // Taken once the headers are in, so the delay measured below is the pause between the response
    // headers and the endpoint event.
    const auto opened = std::chrono::steady_clock::now();
    const std::string session_id = stream.session();
    const auto delay = std::chrono::steady_clock::now() - opened;
    ASSERT_EQ(session_id.size(), 36u);
    EXPECT_GT(delay, 400ms);
    EXPECT_LT(delay, 2s);
    // Compared in full, so nothing else may precede or follow the endpoint event at this point.
    EXPECT_EQ(stream.text(), "event: endpoint\r\ndata: /message?session_id=" + session_id + "\r\n\r\n");

    const auto accepted = post_message(session_id, call(1, "initialize", {{"protocolVersion", "2024-11-05"}}));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 202);
    EXPECT_EQ(accepted->body, "Accepted");
    EXPECT_EQ(accepted->get_header_value("Content-Type"), "text/plain");
    const std::string text = stream.wait_for("\"id\":1,");
    // Cuts off the endpoint event. If no message event had come, find would return npos and substr
    // would throw, failing the test here.
    const std::string event = text.substr(text.find("event: message"));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(event.rfind("event: message\r\ndata: {\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"protocolVersion\":"
                          "\"2024-11-05\",",
                          0),
              0u)
        << event;
    EXPECT_EQ(event.substr(event.size() - 5), "}\r\n\r\n");
    // One line end each for the event line, the data line and the blank line. A line break inside
    // the JSON would add to the count and split the event for the client.
    EXPECT_EQ(std::count(event.begin(), event.end(), '\n'), 3) << "one data line";

    // A request before "notifications/initialized" is refused on the stream.
    EXPECT_EQ(post_message(session_id, call(2, "tools/list", nullptr))->status, 202);
    EXPECT_NE(stream.wait_for("\"id\":2,").find(
                  R"({"jsonrpc":"2.0","id":2,"error":{"code":-32600,"message":"Session not initialized"}})"),
              std::string::npos);

    // A notification writes nothing.
    const std::size_t before = stream.text().size();
    EXPECT_EQ(post_message(session_id, R"({"jsonrpc":"2.0","method":"notifications/initialized"})")->status, 202);
    EXPECT_EQ(post_message(session_id, call(3, "tools/call", {{"name", "echo"}, {"arguments", {{"text", "hi"}}}}))
                  ->status,
              202);
    const std::string after = stream.wait_for("\"id\":3,").substr(before);
    EXPECT_EQ(after.rfind("event: message\r\ndata: {\"jsonrpc\":\"2.0\",\"id\":3,\"result\":", 0), 0u) << after;
}

TEST_F(LegacySseTest, MessagePostsAreRefusedAsTheTransportFixes) {
    event_stream stream(port());
    const std::string session_id = stream.session();
    ASSERT_FALSE(session_id.empty());
    struct row {
        const char* what;
        std::string session_id;
        std::string body;
        int status;
        const char* answer;
    };
    // The rows also fix the order of the checks: "{" on an unknown session gives 400 and not 404,
    // so the body is parsed before the session is looked up. A ping is accepted without a session,
    // while tools/list is not.
    const row rows[] = {
        {"a ping without a session", "", call(1, "ping", nullptr), 202, "Accepted"},
        {"another method without a session", "", call(1, "tools/list", nullptr), 404, R"({"error":"Session not found"})"},
        {"an unknown session", "no-such-session", call(1, "tools/list", nullptr), 404,
         R"({"error":"Session not found"})"},
        {"bad JSON on an unknown session", "no-such-session", "{", 400, R"({"error":"Invalid JSON"})"},
        {"bad JSON on the session", session_id, "{", 400, R"({"error":"Invalid JSON"})"},
        {"no method", session_id, R"({"jsonrpc":"2.0","id":1})", 400, R"({"error":"Invalid request format"})"},
        {"an array", session_id, "[1]", 400, R"({"error":"Invalid request format"})"},
    };
    for (const row& r : rows) {
        const auto answer = post_message(r.session_id, r.body);
        ASSERT_TRUE(answer) << r.what;
        EXPECT_EQ(answer->status, r.status) << r.what;
        EXPECT_EQ(answer->body, r.answer) << r.what;
        EXPECT_NE(answer->get_header_value("Access-Control-Allow-Origin"), "*") << r.what;
    }
    // Nothing of these reached the stream.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(stream.text().find("event: message"), std::string::npos);
}

TEST_F(LegacySseTest, AClosedStreamEndsItsSession) {
    auto stream = std::make_unique<event_stream>(port());
    const std::string session_id = stream->session();
    initialize(*stream, session_id);
    // Checked first, so that the opposite result at the end shows a change.
    ASSERT_TRUE(server->has_clients());
    stream->close();
    // The server notices when a write fails: a reply's, the first after the
    // client went, or the next.
    int status = 0;
    // Early attempts may still be accepted with 202, since the session lives until a write to its
    // stream fails. With 20 ms between them, a hundred attempts allow about two seconds of pauses.
    for (int attempt = 0; attempt < 100 && status != 404; ++attempt) {
        status = post_message(session_id, call(9, "tools/list", nullptr))->status;
        if (status != 404) {
            std::this_thread::sleep_for(20ms);
        }
    }
    EXPECT_EQ(status, 404);
    EXPECT_FALSE(server->has_clients());
}

TEST_F(LegacySseTest, HeartbeatsCountUpEveryFiveSeconds) {
    event_stream stream(port());
    const std::string session_id = stream.session();
    // The clock starts when the client has seen the endpoint event, a little after the server sent
    // it, so the measured gap can fall just short of five seconds. The lower bounds of 4900 ms
    // leave room for that.
    const auto started = std::chrono::steady_clock::now();
    stream.wait_for("data: 0\r\n", 7s);
    const auto first = std::chrono::steady_clock::now() - started;
    stream.wait_for("data: 1\r\n", 7s);
    const auto second = std::chrono::steady_clock::now() - started;
    const std::string text = stream.text();
    // The two events must follow each other directly, with no other event between them and the
    // counter going from 0 to 1.
    EXPECT_NE(text.find("event: heartbeat\r\ndata: 0\r\n\r\nevent: heartbeat\r\ndata: 1\r\n\r\n"), std::string::npos)
        << text;
    EXPECT_GE(first, 4900ms);
    EXPECT_LT(first, 6500ms) << "5.0 to 5.5 s, and the time a loaded machine takes to deliver it";
    EXPECT_GE(second - first, 4900ms);
    EXPECT_LT(second - first, 6500ms);
}

TEST_F(LegacySseTest, AReplyThatCannotBeSerialisedBecomesItsErrorEvent) {
    // The server from SetUp is already running, so it is replaced by a new one that gets the extra
    // tool before it starts.
    server->stop();
    make_server();
    server->register_tool(mcp::tool{"bad_bytes", "", {{"type", "object"}}},
                          [](const mcp::json&, const std::string&) { return text_content("\xff\xfe"); });
    start_server();
    event_stream stream(port());
    const std::string session_id = stream.session();
    initialize(stream, session_id);
    EXPECT_EQ(post_message(session_id, call(5, "tools/call", {{"name", "bad_bytes"}}))->status, 202);
    const std::string text = stream.wait_for("\"id\":5,");
    // The error keeps the id of the call, so the client can match it to its request. Only the
    // fixed start of the message is compared, and the detail after the colon is left open.
    EXPECT_NE(text.find(R"(data: {"jsonrpc":"2.0","id":5,"error":{"code":-32603,"message":"Failed to serialize response: )"),
              std::string::npos)
        << text;
}

TEST_F(LegacySseTest, StreamsBeyondTheBoundAreRefusedWhileTheStreamableEndpointStillAnswers) {
    std::vector<std::unique_ptr<event_stream>> streams;
    for (std::size_t index = 0; index < mcp::server::max_event_streams(); ++index) {
        streams.push_back(std::make_unique<event_stream>(port()));
        // Waiting for each session id makes sure that the stream holds its place before the next
        // one is opened, so the request after the loop is the first beyond the bound.
        ASSERT_EQ(streams.back()->session().size(), 36u) << index;
    }
    const auto refused = new_client()->Get("/sse");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(refused->body, R"({"error":"Too many event streams"})");
    // With every stream place taken, a new session and a tool call must still get through, which
    // shows that streams do not use up the threads serving "/mcp".
    const std::string session_id = open_session();
    EXPECT_EQ(call_tool(session_id, "echo", {{"text", "still here"}}),
              R"({"isError":false,"content":[{"type":"text","text":"still here"}]})");

    // A stream that ends gives its place back, once a write tells the server so.
    const std::string gone = streams.back()->session();
    streams.back()->close();
    streams.pop_back();
    bool reopened = false;
    for (int attempt = 0; attempt < 100 && !reopened; ++attempt) {
        // Gives the server something to write to the closed stream, which is how it notices the
        // loss. The answer is ignored, as it depends on whether the session is already gone.
        post_message(gone, call(attempt, "ping", nullptr));
        streams.push_back(std::make_unique<event_stream>(port()));
        // A refused stream reports 503 here and is dropped before the next attempt, while the
        // accepted one stays in the list.
        reopened = streams.back()->wait_for_status() == 200;
        if (!reopened) {
            streams.pop_back();
            std::this_thread::sleep_for(20ms);
        }
    }
    EXPECT_TRUE(reopened);
}

TEST_F(LegacySseTest, StopWithOpenStreamsReturnsPromptlyAndLeavesNoStreamThread) {
    std::vector<std::unique_ptr<event_stream>> streams;
    for (int index = 0; index < 3; ++index) {
        streams.push_back(std::make_unique<event_stream>(port()));
        ASSERT_FALSE(streams.back()->session().empty());
    }
    const auto stopping = std::chrono::steady_clock::now();
    server->stop();
    // Two seconds is shorter than the gap between heartbeats, so a stop that waited for each
    // stream's next heartbeat would be likely to fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 2s);
    // Freed at once: a stream thread still running would touch freed memory under AddressSanitizer.
    server.reset();
    // The clients are closed only after the server is gone, so the streams were still open on
    // their side during the stop and it was the server that had to end them.
    for (auto& stream : streams) {
        stream->close();
    }
}

TEST_F(LegacySseTest, SendJsonrpcReachesOnlyAnOpenStream) {
    event_stream stream(port());
    const std::string session_id = stream.session();
    mcp::request roots;
    roots.id = 7;
    roots.method = "roots/list";
    // The session has not been initialised, yet a request sent by the server still reaches its
    // stream.
    server->send_request(session_id, roots);
    EXPECT_NE(stream.wait_for("roots/list").find("event: message\r\ndata: {\"jsonrpc\":\"2.0\""), std::string::npos);

    // Leaves only the lines logged by the next two calls, so that each can be counted exactly.
    log.clear();
    server->send_jsonrpc("no-such-session", mcp::json::object());
    server->send_jsonrpc("", mcp::json::object());
    const auto unknown = log.matching("Session not found: no-such-session");
    const auto empty = log.matching("Cannot send message to empty session_id");
    EXPECT_EQ(unknown.size(), 1u);
    EXPECT_EQ(empty.size(), 1u);
}

TEST(EventDispatcherTest, EventsQueuedBetweenTurnsAreWrittenTogetherInOrder) {
    // Drives the record directly, with no server or thread, so the test decides when events are
    // queued and when a turn writes them.
    mcp::event_dispatcher record(mcp::event_dispatcher::clock::now());
    // An empty event is refused and leaves no trace: the first turn below writes just the three
    // that follow.
    EXPECT_FALSE(record.send_event(""));
    for (const char* text : {"a", "b", "c"}) {
        EXPECT_TRUE(record.send_event(text));
    }
    std::vector<std::string> written;
    httplib::DataSink sink;
    sink.write = [&](const char* data, std::size_t length) {
        // Each write becomes an entry of its own, so the check tells three separate writes from
        // one joined text.
        written.emplace_back(data, length);
        return true;
    };
    // Events are already queued, so a wait of zero is enough and one turn must write all three.
    EXPECT_TRUE(record.wait_event(&sink, 0ms));
    EXPECT_EQ(written, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(record.wait_event(&sink, 10ms)) << "nothing queued: the stream stays open";
    EXPECT_EQ(written.size(), 3u);

    // From here the sink behaves like a connection whose client has gone.
    sink.write = [](const char*, std::size_t) { return false; };
    EXPECT_TRUE(record.send_event("d"));
    EXPECT_FALSE(record.wait_event(&sink, 0ms));
    EXPECT_TRUE(record.is_closed()) << "a failed write closes the record";
    // Once closed, the record takes no more events and every further turn reports the end, which
    // tells the caller to finish the stream.
    EXPECT_FALSE(record.send_event("e"));
    EXPECT_FALSE(record.wait_event(&sink, 0ms));
}

} // namespace
} // namespace mcp_test
