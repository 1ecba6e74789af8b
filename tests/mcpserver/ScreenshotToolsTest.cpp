#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/EngineUtilities.h"
#include "e2e/McpAgent.h"
#include "mcpserver/CatalogueFixture.h"
#include "mcpserver/ScreenshotHandoff.h"

namespace KS {

namespace {

// Keeps the timeout tests quick. The error text still says 10 seconds, as it does not follow the
// deadline that was set.
constexpr std::chrono::milliseconds kShortDeadline{300};

// The client's side of a capture, as its snapshot requests answer them: the
// receiver of each capture taken on, first in, first out; none when refused.
struct FakeStage {
    std::deque<ScreenshotReadyCallback> pending;
    bool refuse = false;
    EditorUI* editor = nullptr;
};
// The snapshot hook captures nothing and finds the current test's stage through this pointer,
// which is set while a test's fixture lives.
FakeStage* sStage = nullptr;

// A picture whose every pixel tells where it is and which capture it was.
std::vector<uint8_t> Picture(int width, int height, uint8_t which)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Position is coded in red and green and the capture in blue. In the 64 by 32 picture
            // the largest values are 63 * 4 = 252 and 31 * 8 = 248, so they fit a byte; a larger
            // picture would wrap and repeat.
            pixel[0] = uint8_t(x * 4), pixel[1] = uint8_t(y * 8), pixel[2] = which, pixel[3] = 255;
        }
    }
    return rgba;
}

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class ScreenshotToolsTest : public CatalogueFixture {
protected:
    ScreenshotToolsTest()
    {
        mStage.editor = &mEditor;
        sStage = &mStage;
        mEditor.Hooks().captureSnapshot = [](int) {
            // A refusal returns before the receiver is taken, so nothing is queued and the call
            // hears nothing until its deadline.
            if (sStage->refuse) {
                return false;
            }
            sStage->pending.push_back(sStage->editor->TakeScreenshotReceiver());
            return true;
        };
    }
    // Order matters: the queued receivers are answered while the stage still exists, and the
    // pointer is cleared last. The deadline is shared by the whole process, so a shortened one
    // would otherwise carry over into the next test.
    ~ScreenshotToolsTest() override
    {
        // Every capture taken on is answered, as the render system answers them: the next test's numbering starts even.
        while (!mStage.pending.empty()) {
            Answer(Picture(4, 4, 0));
        }
        ScreenshotHandoff::SetDeadline(ScreenshotHandoff::kDeadline);
        sStage = nullptr;
    }

    // Answers the oldest capture. The size and channel count are passed on as given, which lets a
    // test send a count that cannot be encoded.
    void Answer(const std::vector<uint8_t>& rgba, int width = 4, int height = 4, int channels = 4)
    {
        ASSERT_FALSE(mStage.pending.empty());
        // The receiver is copied and taken off the queue before it runs, so the queue is already
        // in order if a new capture is asked for meanwhile.
        const ScreenshotReadyCallback receiver = mStage.pending.front();
        mStage.pending.pop_front();
        receiver(rgba.data(), width, height, channels);
    }
    bool AwaitCaptures(size_t count)
    {
        return PumpUntil([this, count] { return mStage.pending.size() >= count; });
    }
    // The reply's one image item decoded; fails the test when it is not one.
    static Decoded Image(const mcp::json& reply)
    {
        Decoded decoded;
        EXPECT_FALSE(IsError(reply)) << reply.dump();
        const mcp::json& content = reply["result"]["content"];
        EXPECT_EQ(content.size(), 1u);
        // The checks above do not stop the function, so it leaves here before indexing an item
        // that may not exist; the caller gets a picture of size 0.
        if (content.size() != 1 || !content[0].is_object()) {
            return decoded;
        }
        std::vector<std::string> keys;
        for (const auto& item : content[0].items()) {
            keys.push_back(item.key());
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"type", "data", "mimeType"}));
        EXPECT_EQ(content[0]["type"], "image");
        EXPECT_EQ(content[0]["mimeType"], "image/png");
        const std::string data = content[0]["data"];
        EXPECT_EQ(data.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(data.size() % 4, 0u) << "padded";
        const std::string png = Base64Decode(data.data(), data.size());
        int channels = 0;
        // Decoding is forced to four channels, so the bytes can be compared directly with those of
        // Picture, and the pixels are freed by the library's own function.
        std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &decoded.width,
                                  &decoded.height, &channels, 4),
            stbi_image_free);
        EXPECT_NE(pixels, nullptr) << "not a PNG";
        if (pixels != nullptr) {
            decoded.rgba.assign(pixels.get(), pixels.get() + size_t(decoded.width) * size_t(decoded.height) * 4);
        }
        return decoded;
    }

    FakeStage mStage;
};

} // namespace

// Sends a picture through the tool in both modes and decodes the reply to compare it byte for
// byte.
TEST_F(ScreenshotToolsTest, TheStageComesBackAsOnePngImageItemInEditModeAndInPlay)
{
    for (const bool play : {false, true}) {
        SCOPED_TRACE(play ? "play" : "edit");
        if (play) {
            ASSERT_EQ(Text(Call("play_start")), "Play mode started.");
            Update(1);
        }
        std::future<mcp::json> call = CallLater("take_screenshot");
        ASSERT_TRUE(AwaitCaptures(1));
        const std::vector<uint8_t> stage = Picture(64, 32, play ? 2 : 1);
        Answer(stage, 64, 32);
        const Decoded image = Image(PumpUntilAnswered(call));
        EXPECT_EQ(image.width, 64);
        EXPECT_EQ(image.height, 32);
        EXPECT_TRUE(image.rgba == stage) << "the picture is the capture's, pixel for pixel";
    }
}

TEST_F(ScreenshotToolsTest, ARefusedCaptureAndAnUnencodableOneFailWithThePartsTextsUnprefixed)
{
    ScreenshotHandoff::SetDeadline(kShortDeadline);
    mStage.refuse = true;
    const auto asked = std::chrono::steady_clock::now();
    // This call can block the test, because a refused capture needs no answer from it.
    const mcp::json refused = Call("take_screenshot");
    EXPECT_GE(std::chrono::steady_clock::now() - asked, kShortDeadline) << "waited to its deadline";
    EXPECT_TRUE(IsError(refused));
    EXPECT_EQ(Text(refused), "Screenshot timed out after 10 seconds");

    mStage.refuse = false;
    std::future<mcp::json> call = CallLater("take_screenshot");
    ASSERT_TRUE(AwaitCaptures(1));
    // Zero channels describe no picture, so the capture arrives but its encoding fails.
    Answer(Picture(4, 4, 1), 4, 4, 0);
    const mcp::json unencodable = PumpUntilAnswered(call);
    EXPECT_TRUE(IsError(unencodable));
    EXPECT_EQ(Text(unencodable), "Failed to encode screenshot as PNG");

    // Nothing of the failure is left for the next call.
    ScreenshotHandoff::SetDeadline(ScreenshotHandoff::kDeadline);
    call = CallLater("take_screenshot");
    ASSERT_TRUE(AwaitCaptures(1));
    Answer(Picture(8, 8, 3), 8, 8);
    EXPECT_EQ(Image(PumpUntilAnswered(call)).width, 8);
}

// An agent of the pinned SDK client reads both failures as the tool's own words.
TEST_F(ScreenshotToolsTest, TheSdkClientGetsBothFailureTextsUnprefixed)
{
    McpAgent agent("http://127.0.0.1:" + std::to_string(mPort) + "/mcp", "http");
    // Connecting blocks until the server replies, so it runs on another thread while this one
    // keeps pumping.
    std::future<bool> connected = std::async(std::launch::async, [&agent] { return agent.Connected(); });
    ASSERT_TRUE(PumpUntil([&] { return connected.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
    ASSERT_TRUE(connected.get());
    // Sends the call from another thread, runs the given step for the capture, then pumps until
    // the reply is there. A reply of an unexpected shape is returned whole, so the failed
    // comparison shows it.
    const auto failure = [&](const std::function<void()>& capture) {
        std::future<McpAgent::Json> answer =
            std::async(std::launch::async, [&agent] { return agent.Call("take_screenshot"); });
        capture();
        EXPECT_TRUE(PumpUntil([&] { return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
        const McpAgent::Json result = answer.get();
        EXPECT_EQ(result.value("isError", false), true) << result.dump();
        return result.contains("content") && result["content"].size() == 1 ? result["content"][0].value("text", "")
                                                                            : result.dump();
    };
    ScreenshotHandoff::SetDeadline(kShortDeadline);
    mStage.refuse = true;
    EXPECT_EQ(failure([] {}), "Screenshot timed out after 10 seconds");
    mStage.refuse = false;
    EXPECT_EQ(failure([this] {
                  ASSERT_TRUE(AwaitCaptures(1));
                  Answer(Picture(4, 4, 1), 4, 4, 0);
              }),
              "Failed to encode screenshot as PNG");
}

// The first call times out with its capture still queued. The queue is first in, first out, so the
// 0xAA picture goes to that abandoned receiver and the 0xBB one to the second call.
TEST_F(ScreenshotToolsTest, ACaptureArrivingAfterItsCallGaveUpIsNeverALaterCallsPicture)
{
    ScreenshotHandoff::SetDeadline(kShortDeadline);
    EXPECT_EQ(Text(Call("take_screenshot")), "Screenshot timed out after 10 seconds");
    ASSERT_EQ(mStage.pending.size(), 1u) << "its capture is still to come";

    ScreenshotHandoff::SetDeadline(ScreenshotHandoff::kDeadline);
    std::future<mcp::json> call = CallLater("take_screenshot");
    ASSERT_TRUE(AwaitCaptures(2));
    Answer(Picture(4, 4, 0xAA));
    mServer->WaitForCalls(50000000);
    // A zero wait just polls: the second call must still be waiting after the server was given
    // time to handle the first picture.
    EXPECT_EQ(call.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "the stale one is dropped";
    const std::vector<uint8_t> fresh = Picture(4, 4, 0xBB);
    Answer(fresh);
    EXPECT_TRUE(Image(PumpUntilAnswered(call)).rgba == fresh);
}

TEST_F(ScreenshotToolsTest, TwoCallsAtOnceEachGetAPictureOfTheirOwn)
{
    std::future<mcp::json> calls[] = {CallLater("take_screenshot"), CallLater("take_screenshot")};
    std::set<int> pictures;
    // In the first round the wait below ends when the other call's capture is queued; in the
    // second the queue stays empty, so it ends when both calls are done.
    for (const uint8_t which : {0x11, 0x22}) {
        ASSERT_TRUE(AwaitCaptures(1));
        EXPECT_EQ(mStage.pending.size(), 1u) << "taken in turn";
        Answer(Picture(4, 4, which));
        // The call this capture answers is done before the other asks.
        ASSERT_TRUE(PumpUntil([this, &calls] {
            return !mStage.pending.empty() ||
                   (calls[0].wait_for(std::chrono::milliseconds(0)) == std::future_status::ready &&
                    calls[1].wait_for(std::chrono::milliseconds(0)) == std::future_status::ready);
        }));
    }
    for (std::future<mcp::json>& call : calls) {
        const Decoded image = Image(PumpUntilAnswered(call));
        ASSERT_EQ(image.rgba.size(), 64u);
        // Byte 2 is the blue of the first pixel, which tells the capture. A set is compared
        // because either call may be served first.
        pictures.insert(image.rgba[2]);
    }
    EXPECT_EQ(pictures, (std::set<int>{0x11, 0x22}));
}

// The capture is left unanswered, so the reply must come from the stop. The fixture's destructor
// answers it later, which means a receiver has to cope with being run after its call has ended.
TEST_F(ScreenshotToolsTest, StoppingTheServerAnswersTheWaitingCallAtOnce)
{
    std::future<mcp::json> call = CallLater("take_screenshot");
    ASSERT_TRUE(AwaitCaptures(1));
    const auto stopped = std::chrono::steady_clock::now();
    mServer->Stop();
    ASSERT_EQ(call.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
    const mcp::json answer = call.get();
    EXPECT_TRUE(IsError(answer));
    EXPECT_EQ(Text(answer), "Server is shutting down");
}

} // namespace KS
