// The protocol logger's lines: timestamp, tags, and text from requests kept to one safe line.
#include "mcp/logger.h"
#include "mcp/request.h"
#include "support/mcp_test_fixture.h"

#include <regex>
#include <set>
#include <thread>

namespace mcp_test {
namespace {

// Pins the shape of a log line: a 20-character timestamp, a coloured level tag, then the message
// joined from the arguments. Text taken from a request is checked twice, first on request_text
// alone and then through a server sent line breaks and escape bytes. The logger is one shared
// instance, so the tests that log create a log_capture first and read the lines back from it. The
// last test has two threads write to that instance at once.
TEST(LoggerTest, LinesStartWithTheTimestampAndTheLevelsTag) {
    log_capture log;
    mcp::logger& logger = mcp::logger::instance();
    logger.log(mcp::log_level::debug, "never");
    logger.log(mcp::log_level::info, "port ", 8080, " on ", std::string("host"));
    logger.log(mcp::log_level::warning, "w");
    logger.log(mcp::log_level::error, "e");
    const auto lines = log.lines();
    // Four calls give three lines, because the debug one is dropped.
    ASSERT_EQ(lines.size(), 3u);
    const std::regex stamp(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )");
    struct row {
        const char* tag;
        std::size_t length;
        const char* message;
    };
    // The lengths count bytes: the colour code takes 5, "[INFO]" 6, the reset 4 and the space 1,
    // which makes 16.
    const row rows[] = {{"\x1b[32m[INFO]\x1b[0m ", 16, "port 8080 on host"},
                        {"\x1b[33m[WARNING]\x1b[0m ", 19, "w"},
                        {"\x1b[31m[ERROR]\x1b[0m ", 17, "e"}};
    for (std::size_t index = 0; index < 3; ++index) {
        const std::string& line = lines[index];
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        EXPECT_EQ(std::string(rows[index].tag).size(), rows[index].length);
        // Date, time and their two spaces take 10 + 1 + 8 + 1 = 20 characters, so the tag begins
        // at offset 20.
        EXPECT_EQ(line.substr(20, rows[index].length), rows[index].tag);
        EXPECT_EQ(line.substr(20 + rows[index].length), rows[index].message);
    }
}

TEST(LoggerTest, RequestTextIsCutAndItsControlBytesEscaped) {
    EXPECT_EQ(mcp::request_text("a\nb\r\x1b[31m\x7f\t"), "a\\x0ab\\x0d\\x1b[31m\\x7f\\x09");
    EXPECT_EQ(mcp::request_text(std::string(300, 'x')), std::string(256, 'x'));
    // The limit counts input bytes, not output: 256 go in, the last becomes four characters, and
    // 259 come out.
    EXPECT_EQ(mcp::request_text(std::string(255, 'x') + "\n"), std::string(255, 'x') + "\\x0a");
    EXPECT_EQ(mcp::request_text("caf\xc3\xa9"), "caf\xc3\xa9");
}

TEST(LoggerTest, AClientNameCannotForgeALine) {
    log_capture log;
    mcp::server bare("127.0.0.1", 0, "Bare", "0.1", "/sse", "/message", "/mcp");
    // The JSON parser turns the \n inside the raw string into a real line break, so the method
    // name holds one when it is logged.
    const auto message = mcp::request::from_json(mcp::json::parse(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize\n2026-01-01 00:00:00 [ERROR] forged","params":{}})"));
    bare.process_request(message, "");
    const auto initialize = mcp::request::from_json(mcp::json::parse(
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
        R"("clientInfo":{"name":"evil\n2026-01-01 00:00:00 \u001b[31m[ERROR]","version":"1\u001b[2J"}}})"));
    bare.process_request(initialize, "");
    EXPECT_EQ(log.matching("Processing method call: initialize\\x0a2026-01-01 00:00:00 [ERROR] forged").size(), 1u);
    EXPECT_EQ(log.matching("Client connected: evil\\x0a2026-01-01 00:00:00 \\x1b[31m[ERROR] 1\\x1b[2J").size(), 1u);
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find('\n'), std::string::npos);
        // The only escape bytes are the tag's two.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\x1b'), 2) << line;
    }
}

TEST(LoggerTest, LinesOfTwoThreadsStayWhole) {
    log_capture log;
    constexpr int count = 2000;
    const auto write = [](const std::string& text) {
        for (int index = 0; index < count; ++index) {
            mcp::logger::instance().log(mcp::log_level::info, text, " ", index, " ", text);
        }
    };
    std::thread first(write, std::string(200, 'a'));
    std::thread second(write, std::string(200, 'b'));
    first.join();
    second.join();
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u * count);
    std::set<std::string> seen;
    for (const std::string& line : lines) {
        const std::string text = message_of(line);
        // A whole message is 200 letters, a space, the index, a space and the same 200 letters.
        // Text of the other thread inside either 201-character end would fail the comparison.
        const std::string letter(200, text[0]);
        ASSERT_EQ(text.substr(0, 201), letter + " ") << text;
        ASSERT_EQ(text.substr(text.size() - 201), " " + letter) << text;
        seen.insert(text);
    }
    // Each pair of letter and index is written once, so 4000 distinct messages show that none was
    // lost or doubled.
    EXPECT_EQ(seen.size(), 2u * count);
}

} // namespace
} // namespace mcp_test
