#pragma once

#include <cstdint>
#include <string>

namespace KS {

// The scope names of the variable and list tools and the databases they
// stand for (the command interface's VariableSource: "scene" 0, "project" 1,
// "system" 2, "game_object" 3, "action_monitor" 4, "network" 5). Names are
// compared exactly; the errors are -32602 with plain text.

// One of "scene", "project", "system", "game_object", "network".
int ParseVariableSource(const std::string& name);
// One of "scene", "project", "game_object": no list lives in the others.
int ParseListSource(const std::string& name);
// The scope name of 0 to 5, "unknown" for any other value.
const char* VariableSourceToString(int source);
// The unique id of the current scene's object that owns the lists of
// source 3, read from the persistent identifier's leading digits; 0 for the
// other sources, whose identifier is not looked at.
uint64_t ResolveOwnerObjectID(int source, const std::string& persistentIdentifier);

} // namespace KS
