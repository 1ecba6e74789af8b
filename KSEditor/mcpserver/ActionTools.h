#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// The game's scripting as an agent reads and edits it, each run on the main
// thread. Sequences are named by the decimal text of their transient ids;
// every action added, removed or written is a step of the commands.

// The action types with their fields, wait behaviour and notes; paged.
mcp::json get_action_list_handler(const mcp::json& arguments, const std::string& sessionId);
// A sequence's actions with their live values, and on request its
// sub-sequences', each listed once, depth first; while a game runs, the game's.
mcp::json get_action_sequence_handler(const mcp::json& arguments, const std::string& sessionId);
// The three edits take one sequence's arguments or an "items" batch of them,
// applied in order and not rolled back.
mcp::json add_actions_tool_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json remove_actions_tool_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json update_action_sequence_tool_handler(const mcp::json& arguments, const std::string& sessionId);

} // namespace KS
