/*
 * Turns one JSON field element into a field id and a list of text pointers, so later code need not
 * care whether the value came as a string, boolean, variable reference or array. It checks form
 * only: whether the field exists or the text suits it is not decided here. The texts are borrowed
 * from the element, so the JSON must outlive the result.
 */
#include "mcpserver/FieldAssignment.h"

#include "mcpserver/CheckedNumbers.h"
#include "mcpserver/FieldBridge.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/ToolErrors.h"

namespace KS {

namespace {

} // namespace

FieldAssignment FieldAssignment::Read(const mcp::json& element)
{
    // Static because their addresses are returned in texts; locals would dangle.
    static const std::string kTrue = "true", kFalse = "false";
    const auto id = element.is_object() ? element.find("fieldID") : element.end();
    if (!element.is_object() || id == element.end()) {
        ThrowUserError("Missing 'fieldID' parameter for field initialization.");
    }
    if (!id->is_number()) {
        ThrowUserError("'fieldID' must be an integer.");
    }
    const auto value = element.find("value");
    if (value == element.end()) {
        ThrowUserError("Missing 'value' parameter for field initialization.");
    }
    FieldAssignment assignment;
    assignment.fieldID = CheckedNumbers::ClampedInt(*id);
    if (value->is_string()) {
        assignment.texts.push_back(&value->get_ref<const std::string&>());
    } else if (value->is_boolean()) {
        assignment.texts.push_back(value->get<bool>() ? &kTrue : &kFalse);
    } else if (IsVariableReferenceValue(*value)) {
        // IsVariableReferenceValue has already established a non-empty string under "variable", so
        // get_ref cannot fail. Only the name is taken; "variableIdentifier" is not read.
        assignment.texts.push_back(&(*value)["variable"].get_ref<const std::string&>());
    } else if (value->is_array()) {
        // An empty array is accepted and gives array set with no texts. Booleans and variable
        // objects, fine as single values, are refused as elements.
        assignment.array = true;
        assignment.texts.reserve(value->size());
        for (const mcp::json& text : *value) {
            if (!text.is_string()) {
                ThrowUserError("Array elements must be strings.");
            }
            assignment.texts.push_back(&text.get_ref<const std::string&>());
        }
    } else if (value->is_number()) {
        ThrowMcpError(McpErrorCategory::kUserError, "Field 'value' was passed as a JSON number.",
                      "Field values are passed as strings; a JSON number loses precision above 2^53, which would "
                      "corrupt 64-bit identifiers (object and sub-sequence references).",
                      "Pass the value as a string, e.g. \"12345\".");
    } else {
        ThrowMcpError(McpErrorCategory::kUserError, "'value' is not a form this field accepts.",
                      "A value is a string, an array of strings, a JSON boolean for a BOOLEAN field, or the "
                      "{\"variable\": ..., \"variableIdentifier\": ...} object that reads return for a piped field.",
                      "Pass one of those forms; numbers must be quoted so 64-bit identifiers keep their precision.");
    }
    return assignment;
}

} // namespace KS
