#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mcp/json.h"

namespace KS {

// One element of a field list read as far as its form goes: which field,
// and the texts its value yields. The texts are the element's own strings
// (or static "true" and "false"), valid while the list is.
struct FieldAssignment {
    int32_t fieldID = 0;  // 0 or below: accepted and ignored
    bool array = false;   // the value was an array, one text per element
    std::vector<const std::string*> texts;

    // Throws the fault of an element missing its id or value, or with a
    // value in no accepted form.
    static FieldAssignment Read(const mcp::json& element);
};

} // namespace KS
