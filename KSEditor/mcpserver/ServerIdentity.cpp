/*
 * Builds the instruction text and the capability object that the server presents to its clients.
 * Both are made anew on each call from constant data, so the two functions share no changing state
 * and need no order between them.
 */
#include "mcpserver/ServerIdentity.h"

namespace KS {

namespace {

// A comma ends a paragraph, and neighbouring literals without one are joined into a single string.
// A dropped comma would therefore merge two paragraphs without an error, and a literal that
// continues on the next line needs its own trailing space. The tool and field names in the text
// are plain words: renaming a tool does not change them here.
const char* const kInstructionParagraphs[] = {
    "Kestrine is a 2D game engine and editor. You drive the EDITOR here.",
    "Errors are authoritative. Each error is tagged with a category: USER_ERROR (fix your input; the error states "
    "the rule and the fix), STATE_ERROR (legal call, wrong mode), UNSUPPORTED (not implemented), INTERNAL_ERROR (a "
    "genuine bug worth reporting). Read the error; do not theorize about engine internals (float precision, memory, "
    "threading) -- you cannot see them and such theories are almost always wrong. If a call fails unexpectedly, "
    "report the exact error text rather than inventing a mechanism.",
    "64-bit identifiers (object and sub-sequence references) are always passed as strings; a JSON number would lose "
    "precision. Field entries whose metadata has requires64BitString expect a string value.",
    "get_component_list and get_action_list carry the constraints you need: field types, ranges, enum value names, "
    "an action's waitType (whether it blocks), and for the few special cases a directlyInsertable/insertVia flag "
    "(some components, e.g. Button and Region, are built as whole objects by an Add-menu builder, not attached as "
    "bare components) and commonlyMisunderstood notes. Consult them before guessing.",
    "To debug gameplay, read get_log: it records the events and actions the running (or most recent) play session "
    "executed -- Start/Trigger/Click/etc. plus Error -- so you can confirm what actually ran instead of guessing. It "
    "omits high-volume Idle events by default; request them via the tags parameter, and use aroundIndex to read "
    "unfiltered context around an entry of interest.",
};

} // namespace

std::string ServerIdentity::Instructions()
{
    std::string text;
    for (const char* paragraph : kInstructionParagraphs) {
        // The separator goes in front of each paragraph except the first, when text is still
        // empty, so none is left over at the end.
        if (!text.empty()) {
            text += "\n\n";
        }
        text += paragraph;
    }
    return text;
}

mcp::json ServerIdentity::Capabilities()
{
    mcp::json capabilities = mcp::json::object();
    // In MCP the presence of a key announces the feature; the empty object promises none of its
    // optional extras, such as change notifications.
    capabilities["tools"] = mcp::json::object();
    capabilities["resources"] = mcp::json::object();
    return capabilities;
}

} // namespace KS
