#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// The project's achievements and export targets for agents: each change
// checked whole, then made and written to the project file at once. None is
// an undo step, as none is in the Project Settings window. Main thread only.
mcp::json create_achievement_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json update_achievement_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json delete_achievement_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json create_export_target_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json update_export_target_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json delete_export_target_handler(const mcp::json& arguments, const std::string& sessionId);

} // namespace KS
