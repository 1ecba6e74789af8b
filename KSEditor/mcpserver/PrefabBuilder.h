#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mcp/json.h"

namespace KS {

// A placed object whose sprite sequences the request thread waits for.
struct AnimatedItem {
    size_t record;      // its record's position in the result array
    uint64_t objectID;  // unique id of the placed object
};

// True exactly for the kinds built from a project asset: "image",
// "flipbook", "sound", "snippet" and "font", compared byte for byte.
bool SceneBuilderNeedsPath(const std::string& kind);

// One item of add_to_scene built with the Add menu's builder of its kind,
// then named, parented and moved as it asks. Main thread only.
class PrefabBuilder {
public:
    // Whether kind names one of the builders ("Image" does not).
    static bool IsKnownKind(const std::string& kind);

    // Builds item index (checked already) and appends its record to records;
    // an object with a sprite animation joins animated. Throws the no-object
    // error with nothing built for an asset path that is no file of its kind
    // inside the project, and the parent error with the object left at the root.
    static void Build(const mcp::json& item, size_t index, mcp::json& records, std::vector<AnimatedItem>& animated);
};

} // namespace KS
