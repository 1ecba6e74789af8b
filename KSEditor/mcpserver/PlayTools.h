#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// Play mode and the running game's input, each run on the main thread. The
// control tools never fail: a call that does not fit the state gets a plain sentence.
mcp::json play_start_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json play_stop_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json play_pause_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json play_resume_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json play_step_handler(const mcp::json& arguments, const std::string& sessionId);
// {"inPlayMode": bool, "paused": bool} as compact JSON text.
mcp::json get_play_state_handler(const mcp::json& arguments, const std::string& sessionId);
// Queues a key, mouse or virtual-button press, release or tap for the next update.
mcp::json submit_input_handler(const mcp::json& arguments, const std::string& sessionId);

} // namespace KS
