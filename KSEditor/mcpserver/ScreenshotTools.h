#pragma once

#include <cstdint>
#include <string>

#include "mcp/json.h"

namespace KS {

// The stage as a PNG image item. Runs on the request thread: one step on
// the main thread asks for the capture, then the call waits for it here,
// one call at a time, so each gets its own picture.
mcp::json take_screenshot_handler(const mcp::json& arguments, const std::string& sessionId);

// The capture's receiver, called by the client on the main thread with the
// stage's RGBA rows, top row first.
void MCPScreenshotResultCallback(const uint8_t* pixels, int width, int height, int channels);

} // namespace KS
