#pragma once

#include <cstdint>

namespace KS {

// Where on an object a component of a type sits, as the component tools
// name one: by type alone, or by type and position together.
class ComponentPositions {
public:
    // With a negative position, the first component of the type; else the
    // component at position when it has that type. -1 for none.
    static int32_t Find(uint64_t objectID, int32_t componentType, int32_t position);
    // The object's component count; 0 for no object.
    static int32_t Count(uint64_t objectID);
};

} // namespace KS
