/*
 * Builds the JSON object that stands for one tool in a listing.
 */
#include "mcp/tool.h"

namespace mcp {

json tool::to_json() const {
    json record = json::object();
    record["name"] = name;
    record["description"] = description;
    record["inputSchema"] = input_schema;
    return record;
}

} // namespace mcp
