#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/ClientCommon_Linux.h"
#include "platform/OpenerStandIn.h"
#include "platform/StderrCapture.h"
#include "platform/Utf8Text.h"

namespace {

using KS::ClientCommon_Linux;

// The message is 1000 characters of two bytes each. A cut at exactly 1023 bytes would leave half a
// character, so the text has to end at 1022.
TEST(ClientCommon_LinuxTest, ALongLineIsCutToAtMost1023BytesOfValidText)
{
    std::string message;
    while (message.size() < 2000) {
        message += "\xC3\xA9";  // two bytes: 1023 falls inside one
    }
    StderrCapture capture;
    ClientCommon_Linux::Log_Warning("%s", message.c_str());
    ClientCommon_Linux::KS_Callback_LoggerError(message.c_str());
    ClientCommon_Linux::Log_Debug("same");
    ClientCommon_Linux::Log_Error("same");
    const std::vector<std::string> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_LE(lines[i].size(), 1023u);
        EXPECT_GE(lines[i].size(), 1022u);
        EXPECT_TRUE(KS::Utf8Text::IsValid(lines[i].data(), lines[i].size()));
        // The line must be the plain start of the message, with no prefix and no mark where it was
        // cut.
        EXPECT_EQ(message.compare(0, lines[i].size(), lines[i]), 0);
    }
    EXPECT_EQ(lines[2], lines[3]);
}

TEST(ClientCommon_LinuxTest, LinesOfEightThreadsStayWhole)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    StderrCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // At 900 bytes a line stays under the length limit, so any damage comes from threads
            // mixing their output.
            const std::string line(900, char('a' + t));
            for (int i = 0; i < kLines; ++i) {
                ClientCommon_Linux::KS_Callback_Logger(line.c_str());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::vector<std::string> lines = capture.Lines();
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
    for (const std::string& line : lines) {
        // The first letter names the thread that wrote the line, so a single byte from another
        // thread makes the comparison fail.
        ASSERT_EQ(line, std::string(900, line[0]));
    }
}

TEST(ClientCommon_LinuxTest, OnlyWebAddressesReachTheOpener)
{
    OpenerStandIn opener;
    ASSERT_TRUE(opener.Valid());
    // The capitals show that the scheme is matched in any case, and the space that the address
    // arrives as one argument.
    for (const char* address : {"http://example.org/a", "HTTPS://example.org/b?q=a b"}) {
        ClientCommon_Linux::OpenUrlCallback(address);
        EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string>{"1", address}));
    }

    StderrCapture capture;
    // Among these are other schemes, a leading dash, a line break, a UTF-8 character missing its
    // second byte, and addresses without a host.
    const char* refused[] = {"file:///etc/passwd", "javascript:x", "-x", "https://example.org/\nsecond",
                             "https://example.org/\xC3", "https://", "http:///etc/passwd", ""};
    for (const char* address : refused) {
        ClientCommon_Linux::OpenUrlCallback(address);
    }
    ClientCommon_Linux::OpenUrlCallback(nullptr);
    // A good address after the refused ones shows that the opener still works, so the silence
    // before it means something.
    ClientCommon_Linux::OpenUrlCallback("https://example.org/after");
    EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string>{"1", "https://example.org/after"}));
    // The wait gives a wrongly started opener time to leave its arguments.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(opener.HasArguments()) << "no refused address ran late";
    EXPECT_TRUE(capture.Lines().empty());
}

} // namespace
