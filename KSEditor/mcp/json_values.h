// What the messages count as an empty value.
#pragma once

#include "mcp/json.h"

namespace mcp {

// Null, or an object or array without elements; a string or number is never empty.
inline bool is_empty_value(const json& value) {
    return value.is_null() || ((value.is_object() || value.is_array()) && value.empty());
}

} // namespace mcp
