/*
 * Serves one screenshot call from two threads that meet in ScreenshotHandoff. The handler sends a
 * short step to the main thread, which empties the slot and asks the editor for a capture, then
 * blocks until the slot has an outcome. The receiver later runs on the main thread, turns the
 * pixels into PNG and then base64 text, and fills the slot. The handler answers with an MCP image
 * item or throws an internal error.
 */
#include "mcpserver/ScreenshotTools.h"

#include <mutex>

#include "api/SnapshotCommands.h"
#include "core/EngineUtilities.h"
#include "core/Log.h"
#include "mcp/mcp_exception.h"
#include "mcpserver/MainThreadDispatch.h"
#include "mcpserver/ScreenshotHandoff.h"
#include "mcpserver/ServerThread.h"
#include "mcpserver/ToolResults.h"
#include "shell/EditorUI.h"

namespace KS {

namespace {

// Overlapping calls would share the one slot and the render system's one
// read-back; taken in turn, each waits for a capture of its own.
std::mutex sOneCallAtATime;

[[noreturn]] void Fail(const char* text)
{
    // Raised here, outside the dispatch: the text reaches the agent as written.
    throw mcp::mcp_exception(mcp::error_code::internal_error, text);
}

} // namespace

mcp::json take_screenshot_handler(const mcp::json&, const std::string&)
{
    std::lock_guard<std::mutex> turn(sOneCallAtATime);
    ExecuteOnMainThread([] {
        ServerThread::Require("take_screenshot");
        ScreenshotHandoff::Begin();
        EditorUI* editor = ServerThread::Editor();
        // A refused request is only logged: the call still goes on to Wait, with no capture due to
        // fill the slot.
        if (editor != nullptr && editor->RequestScreenshot(MCPScreenshotResultCallback)) {
            ScreenshotHandoff::Requested();
        } else {
            KS_LOG("MCP: take_screenshot: the stage could not be captured (no stage image, or a capture pending)");
        }
        return TextResult("screenshot requested");
    });
    // The wait must stay outside the dispatched step, because the main thread has to be free to
    // run the callback that fills the slot.
    std::string base64;
    switch (ScreenshotHandoff::Wait(base64)) {
    case ScreenshotHandoff::Outcome::kPicture:
        break;
    // Fail never returns, so this case and the two after it need no break.
    case ScreenshotHandoff::Outcome::kTimedOut:
        Fail("Screenshot timed out after 10 seconds");
    case ScreenshotHandoff::Outcome::kEncodingFailed:
        Fail("Failed to encode screenshot as PNG");
    case ScreenshotHandoff::Outcome::kShuttingDown:
        Fail(kShuttingDownText);
    }
    mcp::json image = mcp::json::object();
    image["type"] = "image";
    image["data"] = std::move(base64);
    image["mimeType"] = "image/png";
    return mcp::json::array({std::move(image)});
}

void MCPScreenshotResultCallback(const uint8_t* pixels, int width, int height, int channels)
{
    // Asked for every capture, before anything can return, since the answers are matched by their
    // order.
    if (!ScreenshotHandoff::IsAwaited()) {
        return;
    }
    uint8_t* png = nullptr;
    int32_t size = 0;
    if (!CompressScreenshotPNG(pixels, width, height, channels, &png, &size)) {
        ScreenshotHandoff::FailEncoding();
        return;
    }
    std::string base64 = Base64Encode(png, size_t(size));
    // After a successful compression the buffer is this function's to free, once the base64 text
    // is made.
    delete[] png;
    ScreenshotHandoff::Deliver(std::move(base64));
}

} // namespace KS
