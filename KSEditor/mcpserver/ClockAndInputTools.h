#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// The project's clocks, virtual buttons and virtual axes for agents: each
// change checked whole, then made and written to the project file at once.
// None is an undo step, as none is in the Project Settings window. Main thread only.
mcp::json create_clock_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json update_clock_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json delete_clock_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json create_virtual_button_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json update_virtual_button_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json delete_virtual_button_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json create_virtual_axis_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json update_virtual_axis_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json delete_virtual_axis_handler(const mcp::json& arguments, const std::string& sessionId);

} // namespace KS
