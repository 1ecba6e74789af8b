/*
 * Finds where a component of a given type sits on an object, either checking one position or, when
 * the position is negative, searching from the start.
 */
#include "mcpserver/ComponentPositions.h"

#include "api/ComponentFieldCommands.h"
#include "api/ObjectCommands.h"
#include "core/StructDescription.h"

namespace KS {

namespace {

bool HasType(uint64_t objectID, int32_t index, int32_t componentType)
{
    const StructDescription* description = GetComponentDescription(objectID, index);
    return description != nullptr && description->typeIdentifier == uint32_t(componentType);
}

} // namespace

int32_t ComponentPositions::Find(uint64_t objectID, int32_t componentType, int32_t position)
{
    const int32_t count = Count(objectID);
    // A given position is checked without searching further: on types 7, 9, 7, asking for 7 at
    // position 1 gives -1, while position -1 gives 0.
    if (position >= 0) {
        return position < count && HasType(objectID, position, componentType) ? position : -1;
    }
    for (int32_t index = 0; index < count; ++index) {
        if (HasType(objectID, index, componentType)) {
            return index;
        }
    }
    return -1;
}

int32_t ComponentPositions::Count(uint64_t objectID)
{
    // Zeroed first, so a name still null after the call counts as no components.
    ObjectInfo info = {};
    DescribeObject(&info, objectID);
    return info.name != nullptr ? info.componentCount : 0;
}

} // namespace KS
