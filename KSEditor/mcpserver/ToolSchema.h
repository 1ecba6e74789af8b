#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// The "properties" of the component and action batch parameters: an
// object whose "items" is an array of entries, each with "typeID" and/or
// "index" as asked and its "fields" (fieldID and any value).
mcp::json ItemsArraySchema(bool withTypeID, bool withIndex);

// Logs, through the engine log, every place of a tool's input schema that
// strict clients reject: a schema that is no object, and "properties" that
// is no object. Only warns; the tool stays as it is. path names where
// schema sits ("schema" at the top, then "/properties/<name>" and "/items").
void ValidateToolSchema(const std::string& tool, const std::string& path, const mcp::json& schema);

} // namespace KS
