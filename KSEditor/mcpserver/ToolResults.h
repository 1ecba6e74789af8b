#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// A tool's content of one text item: {"type": "text", "text": text}.
mcp::json TextResult(const std::string& text);
// A text result holding value as compact JSON; throws the JSON library's
// error for a string that is not valid UTF-8.
mcp::json JsonTextResult(const mcp::json& value);

} // namespace KS
