#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// Places the Add menu's ready-made objects, one per item, and answers each
// new object's identifier. Runs on the request thread: the build is one
// main-thread step, then each sprite is polled once a frame until its
// sequences are imported or 188 polls found none.
mcp::json add_to_scene_handler(const mcp::json& arguments, const std::string& sessionId);

} // namespace KS
