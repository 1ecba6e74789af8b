#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// A tool's content of one text item: {"type": "text", "text": text}.
mcp::json TextResult(const std::string& text);
// A text result holding value as compact JSON; each byte of a string that
// is not UTF-8 is written as U+FFFD.
mcp::json JsonTextResult(const mcp::json& value);

} // namespace KS
