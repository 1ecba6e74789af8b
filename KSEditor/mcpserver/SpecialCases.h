#pragma once

#include <cstdint>

#include "mcp/json.h"

namespace KS {

// Components and actions that agents get wrong without a note: the entry
// the component and action listings add to their catalogue rows.
struct SpecialCase {
    uint32_t typeID;          // four-character code
    bool directlyInsertable;  // false: built as a whole object, never attached bare
    const char* insertVia;    // how to make one instead; null when insertable
    bool commonlyMisunderstood;
    const char* notes;        // null for none
};

// The row of a type id; null for the types without one.
const SpecialCase* FindSpecialCase(uint32_t typeID);
// A catalogue entry's keys of the type's row ("directlyInsertable" false with
// "insertVia", "commonlyMisunderstood" true, "notes"); none without a row.
void AppendSpecialCaseInfo(mcp::json& entry, int32_t typeID);

} // namespace KS
