#pragma once

#include <cstdint>
#include <string>

#include "mcp/json.h"

namespace KS {

// A name table of the command interface (GetKeycodeNames and the like):
// bit n of a mask stands for entry n, and count gets the number of entries.
using NameTable = const char* const* (*)(int* count);

// The argument checks of the project tools. Each throws the USER_ERROR an
// agent can act on, so a tool runs them all before it changes anything.

// Whether the call gives key (an empty argument array gives none).
bool HasArgument(const mcp::json& arguments, const char* key);

// Returns when key is absent; otherwise its value must be of the kind
// typeText names: "a string", "a number", "an integer" (no fraction or
// exponent), "a boolean" or "a list of names" (an array of strings).
void RequireParamType(const mcp::json& arguments, const char* key, const char* typeText);

// The index of the first of count names equal to the key's string, ignoring
// case (null names skipped).
int ProjectSettingChoice(const mcp::json& arguments, const char* key, const char* const* names, int count);

// The item "identifier" names among count items, read as strtoull reads it;
// itemText ("a virtual button") names the kind in the error.
uint64_t ProjectItemIdentifier(const mcp::json& arguments, const char* itemText, int count,
                               uint64_t (*identifierAt)(int index));

// The bits of the key's names in the table, ignoring case; an empty list is
// an empty mask.
uint64_t NamesMask(const mcp::json& arguments, const char* key, NameTable table);

// An integer argument already type-checked, refused outside the 32 bits it is
// stored in (4294967297 would otherwise wrap to 1).
int32_t Int32Argument(const mcp::json& arguments, const char* key);

// A string argument that becomes a path or a stored name: a NUL would cut it
// short, so "a\u0000.sne" would name "a".
void RequireNoNul(const std::string& text, const char* key);

// A string argument already type-checked that is stored as a name or a path, refused with a NUL.
std::string StoredTextArgument(const mcp::json& arguments, const char* key);

// EditorUI::SaveProject after a change; throws the error saying the change
// was made but not written when the project file could not be written.
void SaveChangedProject();

} // namespace KS
