#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// The scene's object tree as an agent edits it, each run on the main thread.
// Objects are named by the decimal text of their persistent identifiers;
// every change is the commands' own undo steps, closed at the call's end.
mcp::json create_go_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json set_game_object_parent_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json set_game_object_enabled_handler(const mcp::json& arguments, const std::string& sessionId);
// Copies with their children, named and parented; the user's selection is given back after.
mcp::json duplicate_game_object_handler(const mcp::json& arguments, const std::string& sessionId);
// Saves an object's hierarchy as a project snippet file; records no undo step.
mcp::json create_snippet_handler(const mcp::json& arguments, const std::string& sessionId);
// A page of the current scene's objects, filtered by name; while a game runs, the game's scene.
mcp::json get_game_object_list_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json delete_game_object_handler(const mcp::json& arguments, const std::string& sessionId);
// Local or world values and variable bindings, every entry checked before the first is applied.
mcp::json set_game_object_transform_handler(const mcp::json& arguments, const std::string& sessionId);
// Moves an object, or an ordered run, to a position of the draw order; the others keep their order.
mcp::json set_game_object_draw_order_handler(const mcp::json& arguments, const std::string& sessionId);

} // namespace KS
