#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// The component types and an object's components, read and changed
// through their reflected fields on the main thread. The readers answer
// from the running game while one plays; each changing tool validates every
// item before its first change, and each component added, written or
// removed is its own undo step.
mcp::json get_component_list_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json get_game_object_components_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json add_components_tool_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json update_components_tool_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json remove_components_tool_handler(const mcp::json& arguments, const std::string& sessionId);

} // namespace KS
