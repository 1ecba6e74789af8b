#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mcp/json.h"

namespace KS {

// A game object as the tools name it: the decimal text of its persistent
// identifier.
class ObjectIdentifiers {
public:
    // The unique id of the current scene's object the text names; 0 for none.
    // Read as strtoull does, so malformed text names no object rather than
    // failing.
    static uint64_t Read(const std::string& text);
    // Whether the id names an object of the current scene.
    static bool Exists(uint64_t objectID);
    // The object the arguments' "persistentIdentifier" names: throws "Missing
    // 'persistentIdentifier' parameter" when it is absent or empty and "Game
    // object not found!" when it names no object (a text of another JSON type
    // fails with the JSON library's error).
    static uint64_t Required(const mcp::json& arguments);
    // The object's persistent identifier in decimal.
    static std::string Write(uint64_t objectID);
    // The unique ids of the current scene's saved objects in list order, copied out of the scene's buffer.
    static std::vector<uint64_t> CurrentSceneObjectIDs();
};

} // namespace KS
