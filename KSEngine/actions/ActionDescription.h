#pragma once

#include <cstdint>
#include <span>

#include "actions/ActionInfo.h"
#include "core/FieldInfo.h"
#include "core/StructDescription.h"

namespace KS {

// The static description of a built action type: its fields and description
// text from its class, its inspector name, wait type and category from its
// catalogue row. One static object per type; the pointers it hands out stay
// valid for the program's life.
class ActionDescription {
public:
    ActionDescription(int32_t typeID, const char* text, std::span<const FieldInfo> fields);
    ActionDescription(const ActionDescription&) = delete;
    ActionDescription& operator=(const ActionDescription&) = delete;

    const ActionInfo* Info() const { return &mInfo; }
    const StructDescription* Description() const { return &mDescription; }

private:
    StructDescription mDescription;
    ActionInfo mInfo;
};

} // namespace KS
