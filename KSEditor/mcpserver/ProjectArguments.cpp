/*
 * Turns the JSON arguments of tool calls into values a project can store: table indexes, bit
 * masks, identifiers, 32-bit integers and text without NULs. Most readers fetch with at() and
 * get(), so a caller first asks HasArgument whether the key is given and RequireParamType whether
 * its kind fits; ProjectItemIdentifier makes that type check itself. Name lookups share FindName,
 * whose table position serves as the choice or as the bit number. A refused value leaves through
 * ThrowMcpError. SaveChangedProject comes last, once the change is made in the editor.
 */
#include "mcpserver/ProjectArguments.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

#include "mcpserver/CatalogueDescriptions.h"
#include "mcpserver/ServerThread.h"
#include "mcpserver/ToolErrors.h"
#include "shell/EditorUI.h"

namespace KS {

namespace {

bool HasType(const mcp::json& value, const std::string& typeText)
{
    if (typeText == "a string") {
        return value.is_string();
    }
    if (typeText == "a number") {
        return value.is_number();
    }
    // Decided by how the number was parsed, not by its value: 3 passes, 3.0 is held as a float and
    // does not.
    if (typeText == "an integer") {
        return value.is_number_integer();
    }
    if (typeText == "a boolean") {
        return value.is_boolean();
    }
    // Every other typeText ends up here and is taken as a list of names. An empty array passes,
    // ["a", 1] does not.
    if (value.is_array()) {
        for (const mcp::json& element : value) {
            if (!element.is_string()) {
                return false;
            }
        }
        return true;
    }
    return false;
}

// The first of count names equal to text ignoring case; -1 for none. The
// length keeps "Space\u0000x" from matching "Space".
int FindName(const std::string& text, const char* const* names, int count)
{
    for (int index = 0; index < count; ++index) {
        // A null entry is skipped but still counted, so the index stays the entry's position in
        // the table and can be used as a bit number.
        if (names[index] != nullptr && strcasecmp(names[index], text.c_str()) == 0 &&
            std::strlen(names[index]) == text.size()) {
            return index;
        }
    }
    return -1;
}

} // namespace

bool HasArgument(const mcp::json& arguments, const char* key)
{
    return arguments.is_object() && arguments.contains(key);
}

void RequireParamType(const mcp::json& arguments, const char* key, const char* typeText)
{
    if (!arguments.is_object()) {
        return;
    }
    const auto found = arguments.find(key);
    if (found == arguments.end() || HasType(*found, typeText)) {
        return;
    }
    ThrowMcpError(McpErrorCategory::kUserError, std::string("'") + key + "' must be " + typeText + ".",
                  "Each project setting has a fixed type, shown by get_project_settings.",
                  "Pass the value in the form get_project_settings returns it.");
}

// The key must be present and hold a string, or at() and get() throw the JSON library's own error
// instead of one that lists the choices.
int ProjectSettingChoice(const mcp::json& arguments, const char* key, const char* const* names, int count)
{
    const std::string value = arguments.at(key).get<std::string>();
    const int index = FindName(value, names, count);
    if (index < 0) {
        ThrowMcpError(McpErrorCategory::kUserError, "'" + value + "' is not a valid " + key + ".",
                      std::string(key) + " is one of a fixed set of choices.",
                      "Use one of: " + JoinQuoted(names, count) + ".");
    }
    return index;
}

uint64_t ProjectItemIdentifier(const mcp::json& arguments, const char* itemText, int count,
                               uint64_t (*identifierAt)(int index))
{
    RequireParamType(arguments, "identifier", "a string");
    // The check above lets an absent key through; it becomes empty text here, which reads as 0 and
    // ends in the error below.
    const auto found = arguments.is_object() ? arguments.find("identifier") : arguments.end();
    const std::string text = found == arguments.end() ? std::string() : found->get<std::string>();
    const uint64_t identifier = std::strtoull(text.c_str(), nullptr, 10);
    // 0 is what strtoull gives for text without leading digits, so it is refused without asking
    // identifierAt, even if an item had that identifier.
    for (int index = 0; identifier != 0 && index < count; ++index) {
        if (identifierAt(index) == identifier) {
            return identifier;
        }
    }
    ThrowMcpError(McpErrorCategory::kUserError, "'" + text + "' is not " + itemText + " identifier.",
                  "Project items are addressed by the 64-bit identifier get_project_settings returns, passed as a "
                  "string.",
                  "Read the current identifiers with get_project_settings.");
}

// Names at positions 0 and 3 give 1 | 8 = 9, and a repeated name sets the same bit again. The
// first unknown name throws, so no partial mask is returned.
uint64_t NamesMask(const mcp::json& arguments, const char* key, NameTable table)
{
    int count = 0;
    const char* const* names = table(&count);
    uint64_t mask = 0;
    for (const mcp::json& element : arguments.at(key)) {
        const std::string name = element.get<std::string>();
        const int index = FindName(name, names, count);
        if (index < 0) {
            ThrowMcpError(McpErrorCategory::kUserError, "'" + name + "' is not a valid entry for '" + key + "'.",
                          std::string("'") + key + "' is a list of names from a fixed set. It replaces the whole list.",
                          "Use names from: " + JoinQuoted(names, count) + ".");
        }
        // The 1 is widened before the shift so that positions from 32 up keep their bit; the table
        // must not exceed 64 names.
        mask |= uint64_t(1) << index;
    }
    return mask;
}

int32_t Int32Argument(const mcp::json& arguments, const char* key)
{
    const mcp::json& value = arguments.at(key);
    constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
    // Unsigned values are compared as unsigned: 18446744073709551615 read as int64_t would turn
    // into -1 and pass the range test.
    const bool inRange = value.is_number_unsigned() ? value.get<uint64_t>() <= uint64_t(kHigh)
                                                    : value.get<int64_t>() >= kLow && value.get<int64_t>() <= kHigh;
    if (!inRange) {
        ThrowMcpError(McpErrorCategory::kUserError,
                      std::string("'") + key + "' must lie between -2147483648 and 2147483647.",
                      "The project stores it as a 32-bit integer.", "Pass a smaller number.");
    }
    return int32_t(value.get<int64_t>());
}

void RequireNoNul(const std::string& text, const char* key)
{
    // Searches the string's full length, so a NUL in the middle or at the end is found.
    if (text.find('\0') == std::string::npos) {
        return;
    }
    ThrowMcpError(McpErrorCategory::kUserError, std::string("'") + key + "' holds a NUL character.",
                  "Names and paths end at the first NUL, so the text after it would be lost.",
                  std::string("Remove the \\u0000 from '") + key + "'.");
}

std::string StoredTextArgument(const mcp::json& arguments, const char* key)
{
    std::string text = arguments.at(key).get<std::string>();
    RequireNoNul(text, key);
    return text;
}

void SaveChangedProject()
{
    EditorUI* editor = ServerThread::Editor();
    // A missing editor is reported like a failed write. The change is not rolled back in either
    // case, which is why the error tells the agent to repeat the call.
    if (editor != nullptr && editor->SaveProject()) {
        return;
    }
    ThrowMcpError(McpErrorCategory::kStateError, "The change was made, but the project file could not be written.",
                  "The project file or its folder cannot be written, so the change lives only in the editor.",
                  "Make the project file writable, then repeat the call to write it.");
}

} // namespace KS
