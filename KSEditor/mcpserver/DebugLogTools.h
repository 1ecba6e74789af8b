#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// The whole designer debug log for agents, whatever the log pane filters: a
// page walked back from the end, or the lines around one index. Changes
// nothing; main thread only.
mcp::json get_log_handler(const mcp::json& arguments, const std::string& sessionId);

} // namespace KS
