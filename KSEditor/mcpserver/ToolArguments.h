#pragma once

#include <cstdint>
#include <string>

#include "mcp/json.h"

namespace KS {

// The data tools' reads of one argument (or one key of a batch element).
// A call without arguments arrives as an empty array, where every key is absent.
class ToolArguments {
public:
    // "" when absent; a value that is no string ends the call with the JSON library's type error.
    static std::string String(const mcp::json& arguments, const char* name);
    // A JSON number, else false (absent or of another type).
    static bool Number(const mcp::json& arguments, const char* name, double& value);
    // A finite JSON number within the 32-bit range, cut toward zero; anything
    // else is false and leaves value as it was. Never a cast of an unbounded double.
    static bool Index(const mcp::json& arguments, const char* name, int32_t& value);
    // The member itself; null when it is absent or the arguments are no
    // object, so a null member and a missing one read alike (a null iterates
    // as an empty array).
    static const mcp::json& Member(const mcp::json& arguments, const char* name);
    // A 64-bit identifier from its leading decimal digits as strtoull reads it; 0 without digits.
    static uint64_t Identifier(const std::string& text);
};

// An mcp exception of the caller's fault (-32602) with plain text, which the dispatch prefixes with "USER_ERROR: ".
[[noreturn]] void ThrowUserError(const std::string& text);

} // namespace KS
