/*
 * Checks requested field values against a description and throws a user error at the first one it
 * refuses. ValidateFields reads each element into a FieldAssignment, finds the field by id and
 * hands it to CheckAssignment, which checks the array shape and then the texts through CheckText.
 * No cell is changed, so a caller that validates the whole request before writing refuses it with
 * nothing half done. Two helpers at the end judge the shape of a JSON value rather than its
 * fields.
 */
#include "mcpserver/FieldBridge.h"

#include <cstdio>
#include <cstdlib>

#include "api/ActionCommands.h"
#include "mcpserver/CatalogueDescriptions.h"
#include "mcpserver/FieldAssignment.h"
#include "mcpserver/FieldChecks.h"
#include "mcpserver/ObjectIdentifiers.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/Utf8Text.h"

namespace KS {

namespace {

// The single name is passed as a list of one, so index 0 means a match.
bool SameIgnoringCase(const std::string& a, const char* b)
{
    return FieldChecks::FindChoice(&b, 1, a) == 0;
}

void CheckChoice(const FieldInfo& field, const std::string& text)
{
    // The name is tried before the index, as in WriteFieldValue, so an option whose name is a
    // number is found by that name.
    if (FieldChecks::FindChoice(field.options, field.optionCount, text) >= 0) {
        return;
    }
    // With 4 options "3" passes and "4" is refused; a number too long for 64 bits saturates in
    // strtoull and is refused too. With no option list any index passes.
    if (FieldChecks::AllDigits(text) &&
        (field.optionCount <= 0 || std::strtoull(text.c_str(), nullptr, 10) < uint64_t(field.optionCount))) {
        return;
    }
    const std::string names = JoinQuoted(field.options, field.optionCount);
    ThrowMcpError(McpErrorCategory::kUserError,
                  "'" + Utf8Text(text) + "' is not one of the choices for '" + Utf8Text(field.label) + "'.",
                  "A choice field takes one of its valueNames, or that name's zero-based index.",
                  names.empty() ? "This field has no choices right now." : "Use one of: " + names + ".");
}

// One non-empty text checked by the field's type; types not listed take any text.
void CheckText(const FieldInfo& field, const std::string& text, bool array)
{
    switch (field.type) {
    case FieldType::kColor:
    case FieldType::kColorHSV: {
        float color[4];
        // All four numbers must convert: "(1, 0.5, 0)" gives 3 and is refused. WriteFieldValue
        // leaves the cell as it was on such a text and reports nothing, so the refusal has to come
        // from here.
        if (std::sscanf(text.c_str(), "(%g, %g, %g, %g)", &color[0], &color[1], &color[2], &color[3]) != 4) {
            ThrowUserError("Invalid color parameter format: '" + Utf8Text(text) + "'.");
        }
        break;
    }
    case FieldType::kStringList:
        CheckChoice(field, text);
        break;
    case FieldType::kBoolean:
        if (!SameIgnoringCase(text, "true") && !SameIgnoringCase(text, "false")) {
            ThrowUserError("Invalid boolean parameter, must be 'true' or 'false': '" + Utf8Text(text) + "'.");
        }
        break;
    case FieldType::kObjectReference: {
        uint64_t handle = 0;
        // The token reader throws on its own for an unknown token, so the identifier is read just
        // for texts that are not tokens; 0 from Read stands for no object.
        if (!ObjectReferenceHandleFromToken(text, handle) && ObjectIdentifiers::Read(text) == 0) {
            ThrowUserError("Invalid object reference ID parameter, no such object: '" + Utf8Text(text) + "'.");
        }
        break;
    }
    case FieldType::kActionObject:
        if (!array) {
            ThrowMcpError(McpErrorCategory::kUserError,
                          "A scalar action-sequence field cannot be written through this call.",
                          "Only ARRAY action-sequence fields take ids here; a value written to a scalar one is "
                          "discarded, and the call still reports success.",
                          "Edit the sequence with add_actions / update_action_sequence, or omit this field. \"0\" "
                          "for an engine-created sequence is only meaningful as an array element.");
        }
        break;
    case FieldType::kChannelList: {
        uint64_t handle = 0;
        // Digits pass as a plain handle, the form ChannelValue gives when a channel has no token.
        if (!ObjectReferenceHandleFromToken(text, handle) && !FieldChecks::AllDigits(text)) {
            ThrowMcpError(McpErrorCategory::kUserError, "Invalid channel value '" + Utf8Text(text) + "'.",
                          "Channel fields take a prefixed token, not a bare channel name.",
                          "Write it as \"channel:" + Utf8Text(text) + "\". The channel must already exist.");
        }
        break;
    }
    default:
        break;
    }
}

void CheckAssignment(const FieldInfo& field, const FieldInstance* cell, const FieldAssignment& assignment)
{
    if (assignment.array) {
        if (field.maxElementCount < 1) {
            ThrowUserError("'value' array provided for a non-array field.");
        }
        // This limit comes from the description; WriteArray checks again against the capacity of
        // the cell itself.
        if (assignment.texts.size() > size_t(field.maxElementCount)) {
            ThrowUserError("Too many array elements (max " + std::to_string(field.maxElementCount) + ").");
        }
        if (field.type == FieldType::kActionObject) {
            FieldChecks::RequireHeldSubSequences(cell, assignment.texts);
        }
    }
    for (const std::string* text : assignment.texts) {
        // An empty text skips the type check; for a scalar field WriteFields treats it as nothing
        // to write.
        if (!text->empty()) {
            CheckText(field, *text, assignment.array);
        }
    }
}

} // namespace

void ValidateFields(const StructDescription* description, const mcp::json& fields, const FieldInstance* cells)
{
    // A value that is not an array passes unchecked, and WriteFields ignores it likewise.
    if (!fields.is_array()) {
        return;
    }
    for (const mcp::json& element : fields) {
        const FieldAssignment assignment = FieldAssignment::Read(element);
        if (assignment.fieldID <= 0) {
            continue;
        }
        bool found = false;
        // There is no break after a match: WriteFields writes to each field with the id, so each
        // is checked. A null description finds nothing, so any positive id is then refused below.
        for (int32_t index = 0; description != nullptr && index < description->fieldCount; ++index) {
            const FieldInfo& field = description->fields[index];
            if (field.id == uint32_t(assignment.fieldID)) {
                found = true;
                CheckAssignment(field, cells != nullptr ? &cells[index] : nullptr, assignment);
            }
        }
        if (!found) {
            const char* name = description != nullptr ? description->name : nullptr;
            ThrowMcpError(McpErrorCategory::kUserError,
                          "'" + (name != nullptr ? Utf8Text(name) : std::string("(unnamed)")) +
                              "' has no field with fieldID " + std::to_string(assignment.fieldID) + ".",
                          "Writes match fields by id. An id belonging to some other component or action matches "
                          "nothing here, so the write would be silently discarded while still reporting success.",
                          "Read the current fieldIDs from get_component_list or get_action_list for this type and "
                          "use one of those.");
        }
    }
}

void ValidateFieldsForActionSequence(int32_t actionType, const mcp::json& fields, const FieldInstance* cells)
{
    // An action type without a description is let through; calling ValidateFields with null
    // instead would refuse each positive id.
    if (const StructDescription* description = GetActionDescriptionByType(actionType)) {
        ValidateFields(description, fields, cells);
    }
}

void RequireItemsArray(const mcp::json& value, const std::string& name)
{
    // find is called on objects alone; for other values end() stands in. An empty items array
    // passes.
    const auto items = value.is_object() ? value.find("items") : value.end();
    if (value.is_object() && items != value.end() && items->is_array()) {
        return;
    }
    ThrowMcpError(McpErrorCategory::kUserError, "'" + name + "' must be an object containing an 'items' array.",
                  "Any other shape matches nothing here, so the write would be discarded while the call still "
                  "reported success.",
                  "Pass " + name + ": {\"items\": [ ... ]} -- not a bare array, and not an object keyed by index.");
}

bool IsVariableReferenceValue(const mcp::json& value)
{
    if (!value.is_object()) {
        return false;
    }
    // A variableIdentifier without a name is not enough, and neither is an empty name.
    const auto variable = value.find("variable");
    return variable != value.end() && variable->is_string() && !variable->get_ref<const std::string&>().empty();
}

} // namespace KS
