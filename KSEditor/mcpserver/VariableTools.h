#pragma once

#include <functional>
#include <string>

#include "mcp/json.h"

namespace KS {

// The game's numeric variables in every scope, read and edited through the
// variable commands, each edit the command's own undo step. Scope
// "game_object" borrows the selection for its object and gives it back.
mcp::json get_variable_list_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json create_variable_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json update_variable_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json delete_variable_handler(const mcp::json& arguments, const std::string& sessionId);

// One edit item in, its message out.
using VariableEdit = std::function<std::string(const mcp::json& item)>;

// The edit on the arguments, or on each element of a non-null "variables" in
// order: the messages joined by "\n"; an element's refusal names it and says
// the earlier ones stay applied.
std::string DispatchVariableEdit(const mcp::json& arguments, const VariableEdit& edit);
std::string CreateOneVariable(const mcp::json& item);
// An id that no variable of the scope has is refused before anything changes.
std::string UpdateOneVariable(const mcp::json& item);
std::string DeleteOneVariable(const mcp::json& item);

} // namespace KS
