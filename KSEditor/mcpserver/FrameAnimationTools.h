#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// An object's sprite animation read and written whole, on the main thread.
// The reader answers from the running game while one plays; the writer
// validates everything before it changes anything, and each call undoes in
// one step per part it changed (the sequences, then each setting).
mcp::json get_frame_animation_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json set_frame_animation_handler(const mcp::json& arguments, const std::string& sessionId);

} // namespace KS
