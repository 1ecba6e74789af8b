/*
 * Holds independent checks on field texts: whether one is a plain decimal number, which named
 * option it matches, and whether sub-sequence ids belong to the cell being written. The first two
 * return an answer, while the last throws on the first bad text.
 */
#include "mcpserver/FieldChecks.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "mcpserver/ToolErrors.h"
#include "mcpserver/Utf8Text.h"

namespace KS {

namespace {

bool SameIgnoringCase(const char* a, const std::string& b)
{
    size_t index = 0;
    for (; a[index] != '\0' && index < b.size(); ++index) {
        if (std::tolower(uint8_t(a[index])) != std::tolower(uint8_t(b[index]))) {
            return false;
        }
    }
    // Both must end together, so "Red" does not match "Redder".
    return a[index] == '\0' && index == b.size();
}

[[noreturn]] void RefuseSubSequence(const std::string& text)
{
    ThrowMcpError(McpErrorCategory::kUserError, "Invalid action-sequence id '" + Utf8Text(text) + "'.",
                  "Array action-sequence elements are sub-sequence ids.",
                  "Pass an existing sub-sequence id as a string, or \"0\" for one the engine should create.");
}

} // namespace

bool FieldChecks::AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first match wins; null options are skipped but keep their index.
int32_t FieldChecks::FindChoice(const char* const* options, int32_t count, const std::string& text)
{
    for (int32_t index = 0; options != nullptr && index < count; ++index) {
        if (options[index] != nullptr && SameIgnoringCase(options[index], text)) {
            return index;
        }
    }
    return -1;
}

// With a null cell nothing is held, so only zeros pass.
void FieldChecks::RequireHeldSubSequences(const FieldInstance* cell, const std::vector<const std::string*>& texts)
{
    std::vector<uint64_t> held;
    if (cell != nullptr) {
        const int32_t used = GetUsedElementCount(*cell);
        for (int32_t index = 0; index < used; ++index) {
            if (cell->value.elements[index].value.id != 0) {
                held.push_back(cell->value.elements[index].value.id);
            }
        }
    }
    std::vector<uint64_t> named;
    for (const std::string* text : texts) {
        if (!AllDigits(*text)) {
            RefuseSubSequence(*text);
        }
        // A number too large for 64 bits saturates at the maximum and is then refused unless that
        // id is held.
        const uint64_t id = std::strtoull(text->c_str(), nullptr, 10);
        if (id == 0) {
            continue;
        }
        // Held ids may be reordered or dropped, but not repeated: with 7 and 9 held, [9, 0, 7]
        // passes and [7, 7] throws.
        if (std::find(held.begin(), held.end(), id) == held.end() ||
            std::find(named.begin(), named.end(), id) != named.end()) {
            RefuseSubSequence(*text);
        }
        named.push_back(id);
    }
}

} // namespace KS
