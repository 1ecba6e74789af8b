// The JSON value of every message, and the one reader and writer of its text.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace mcp {

// Objects keep their insertion order: the key orders of the replies are part of the wire format.
using json = nlohmann::ordered_json;

// Deepest nesting a parsed text may hold. Copying and dumping a value recurse,
// so a body of a million brackets would overflow a request thread's stack.
constexpr int max_json_depth = 64;

// Parses text strictly (no comments, no trailing text, at most max_json_depth
// levels). False with the parser's message in error when the text is refused.
bool parse_json(const std::string& text, json& value, std::string& error);

// The compact form with strict UTF-8: throws json::type_error on a string that is not valid UTF-8.
std::string dump_json(const json& value);

} // namespace mcp
