#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mcp/json.h"
#include "mcpserver/ProjectArguments.h"

namespace KS {

// The project's settings and items as the project tools answer them, keys
// in a fixed order, identifiers as decimal strings and 32-bit floats widened.
class ProjectItemObjects {
public:
    // The table's names of the set bits, in index order.
    static mcp::json MaskNames(uint64_t mask, NameTable table);
    // [{"index", "name", "timeScale"}, ...] of every clock.
    static mcp::json Clocks();
    static mcp::json VirtualButton(uint64_t buttonID);
    static mcp::json VirtualAxis(uint64_t axisID);
    static mcp::json Achievement(uint64_t achievementID);
    // The keys its type carries: "projectName", "steamAppID" and the signing ones only where they apply.
    static mcp::json ExportTarget(uint64_t targetID);
    // The code-signing identities the client lists, in its order.
    static std::vector<std::string> SigningIdentityNames();
    // Everything get_project_settings answers.
    static mcp::json Settings();
};

} // namespace KS
