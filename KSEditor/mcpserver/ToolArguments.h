#pragma once

#include "mcp/json.h"

namespace KS {

// The member of a tool's argument object (or of one of its elements); null
// when it is absent or the value is no object, so a null member and a
// missing one read alike. A null iterates as an empty array.
const mcp::json& MemberOrNull(const mcp::json& object, const char* key);

} // namespace KS
