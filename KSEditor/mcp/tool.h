// A tool as clients see it: its name, description and the JSON Schema of its arguments.
#pragma once

#include "mcp/json.h"

#include <string>

namespace mcp {

struct tool {
    std::string name;
    std::string description; // may be empty
    json input_schema;       // as tool_builder::build makes it

    // {"name", "description", "inputSchema"}, all three always written.
    json to_json() const;
};

} // namespace mcp
