#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KS {

// A game object as the tools name it: the decimal text of its persistent
// identifier.
class ObjectIdentifiers {
public:
    // The unique id of the current scene's object the text names; 0 for none.
    // Read as strtoull does, so malformed text names no object rather than
    // failing.
    static uint64_t Read(const std::string& text);
    // The object's persistent identifier in decimal.
    static std::string Write(uint64_t objectID);
    // The unique ids of the current scene's saved objects in list order, copied out of the scene's buffer.
    static std::vector<uint64_t> CurrentSceneObjectIDs();
};

} // namespace KS
