// A resource the server offers through the MCP resource methods. Its two
// operations may run on several request threads at once.
#pragma once

#include "mcp/json.h"

namespace mcp {

class resource {
public:
    virtual ~resource() = default;
    // The listing record "resources/list" answers.
    virtual json metadata() const = 0;
    // The one content item "resources/read" answers.
    virtual json contents() const = 0;
};

} // namespace mcp
