#pragma once

#include <string>

namespace KS {

// The category word an error text starts with, so an agent knows what to do
// about it: fix its input, or change the editor's state first.
enum class McpErrorCategory : int {
    kUserError = 0,   // "USER_ERROR"
    kStateError = 1,  // "STATE_ERROR"
};

// Throws an mcp exception with -32602 and the text "<CATEGORY>: <statement>",
// then "\nWhy: <reason>" and "\nFix: <remedy>" for each that is not empty;
// a NUL in them is written "\u0000".
[[noreturn]] void ThrowMcpError(McpErrorCategory category, const std::string& statement, const std::string& reason,
                                const std::string& remedy);

// A failed call's text with its category in front: unchanged when it
// already starts with "USER_ERROR:", "STATE_ERROR:", "UNSUPPORTED:" or
// "INTERNAL_ERROR:"; otherwise "INTERNAL_ERROR: " for -32603 and "USER_ERROR: " for any other code.
std::string CategorizeErrorMessage(int code, const std::string& message);

// The first step of every editing tool: returns outside play mode, throws
// the STATE_ERROR naming tool while a game runs (and -32603 off the main thread).
void RequireEditMode(const char* tool);

} // namespace KS
