#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// Scenes and projects for agents: opened, saved and started through the
// shell's forced forms, which ask nothing. A call that did nothing answers
// an error, never "OK". Main thread only.
mcp::json open_scene_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json save_scene_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json get_scene_path_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json new_scene_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json open_project_handler(const mcp::json& arguments, const std::string& sessionId);

// Throws the not-a-scene USER_ERROR unless name, '/'-separated with its
// components compared exactly, is a ".sne" file of the project listing.
void RequireProjectScene(const std::string& name);

} // namespace KS
