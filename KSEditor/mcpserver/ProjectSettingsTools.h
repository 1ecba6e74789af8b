#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// The project's settings for agents: the whole settings object, and its
// scalar settings changed and written at once. Main thread only.
mcp::json get_project_settings_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json set_project_settings_handler(const mcp::json& arguments, const std::string& sessionId);

} // namespace KS
