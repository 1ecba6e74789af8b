/*
 * Writes requested field values into cells and hands the cells back to the engine.
 * WriteFieldsToComponent and WriteFieldsToActionSequence each fetch the cells, let WriteFields
 * fill them, pass them to the command that stores them, and read them back when multi-line text
 * was sent. WriteFieldValue does the conversion for one scalar or array element. Text cells borrow
 * the pointer of the sent string, so those strings must outlive the storing command. Ids that
 * match no field are passed over here; ValidateFields is what reports them.
 */
#include "mcpserver/FieldBridge.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "api/ActionCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/SelectionCommands.h"
#include "api/VariableCommands.h"
#include "mcpserver/CatalogueDescriptions.h"
#include "mcpserver/CheckedNumbers.h"
#include "mcpserver/ComponentPositions.h"
#include "mcpserver/FieldAssignment.h"
#include "mcpserver/FieldChecks.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/Utf8Text.h"

namespace KS {

namespace {

constexpr int kGameObjectVariables = 3;  // the variable source of an object's own variables
const char* const kTrueName[] = {"true"};

// A run of digits as an index, held at the int32 top rather than overflowing.
int32_t DigitsIndex(const std::string& text)
{
    // "2147483648" comes back as 2147483647, and so does a text too long for 64 bits, since
    // strtoull saturates.
    const unsigned long long number = std::strtoull(text.c_str(), nullptr, 10);
    return number > uint64_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                  : int32_t(number);
}

void WriteNumber(FieldInstance& cell, const FieldInfo& field, const std::string& text, uint64_t objectID,
                 uint64_t persistentID)
{
    // Cleared first, so a cell once bound to an object's own variable keeps no owner when it now
    // gets a number or another kind of variable.
    cell.variableOwner = 0;
    uint64_t variableID = 0;
    int source = -1;
    GetVariableID(text.c_str(), objectID, &variableID, &source);
    // A cell a value reference filled can hold a binding, and one that must name a variable holds nothing else;
    // a plain number cell (still in its new mode) holds none.
    if (variableID != 0 && cell.numericMode != 1) {
        cell.variableID = variableID;
        if (source == kGameObjectVariables) {
            // The persistent identifier is stored, not the handle, since
            // SerializeVariableReference resolves the owner through GetGameObjectUniqueID. Other
            // variable sources leave the owner at 0.
            cell.variableOwner = persistentID;
        }
    } else if (field.type == FieldType::kInteger) {
        // stoi reads the leading integer, so "3.7" stores 3; a text that starts with no number
        // throws, as it does in stof below.
        cell.value.intValue = std::stoi(text);
        // A binding left here would hide the number, since SerializeField shows the variable
        // whenever variableID is not 0.
        cell.variableID = 0;
    } else {
        cell.value.floatValue = std::stof(text);
        cell.variableID = 0;
    }
    cell.modified = 1;
}

void WriteDynamicChoice(FieldInstance& cell, const std::string& text)
{
    // The choices belong to the cell, and validation takes any text for this type, so the decision
    // falls here. The throw comes before WriteFields returns, and so before the cells reach the
    // storing command.
    const int32_t count = GetDynamicOptionCount(cell);
    const int32_t found = FieldChecks::FindChoice(cell.dynamicOptions, count, text);
    if (found >= 0) {
        cell.value.intValue = found;
    } else if (FieldChecks::AllDigits(text)) {
        cell.value.intValue = DigitsIndex(text);
    } else {
        const std::string choices = JoinQuoted(cell.dynamicOptions, count);
        ThrowMcpError(McpErrorCategory::kUserError, "'" + Utf8Text(text) + "' is not one of this field's choices.",
                      "This field's choices are computed for the object it points at, so they vary per instance.",
                      choices.empty() ? "The target has no choices to pick from -- check that it references an "
                                        "object that actually has the relevant component, and that it is set "
                                        "before this field."
                                      : "Use one of: " + choices + " (or its zero-based index).");
    }
    cell.modified = 1;
}

void WriteArray(const FieldInfo& field, FieldInstance& cell, const FieldAssignment& assignment, uint64_t objectID,
                uint64_t persistentID)
{
    if (field.maxElementCount < 1) {
        ThrowUserError("'value' array provided for a non-array field.");
    }
    // A cell without element storage takes no array at all, not even an empty one; its limit is
    // reported as 0.
    if (cell.value.elements == nullptr || assignment.texts.size() > size_t(cell.elementCapacity)) {
        ThrowUserError("Too many array elements (max " +
                       std::to_string(cell.value.elements ? cell.elementCapacity : 0) + ").");
    }
    if (field.type == FieldType::kActionObject) {
        // Must run before the loop below, which overwrites the very sub-sequences the texts are
        // compared with.
        FieldChecks::RequireHeldSubSequences(&cell, assignment.texts);
    }
    for (size_t index = 0; index < assignment.texts.size(); ++index) {
        WriteFieldValue(cell.value.elements[index], field, *assignment.texts[index], objectID, persistentID, true);
    }
    // The array is replaced, not merged: 2 texts sent to a cell that used 5 elements leave a count
    // of 2, and an empty array leaves 0.
    cell.elementCount = int32_t(assignment.texts.size());
    cell.modified = 1;
}

// Whether an element of the list sends a text to a multi-line field, the
// only kind whose write can go unstored: the cells are read back only then.
bool SendsMultilineText(const StructDescription* description, const mcp::json& fields)
{
    for (int32_t index = 0; description != nullptr && index < description->fieldCount; ++index) {
        if (description->fields[index].type != FieldType::kMultilineString) {
            continue;
        }
        for (const mcp::json& element : fields) {
            const mcp::json& id = ToolArguments::Member(element, "fieldID");
            if (id.is_number() && uint32_t(CheckedNumbers::ClampedInt(id)) == description->fields[index].id) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

void WriteFields(const StructDescription* description, FieldInstance* cells, const mcp::json& fields, uint64_t objectID)
{
    if (description == nullptr || cells == nullptr || !fields.is_array()) {
        return;
    }
    const uint64_t persistentID = GetGameObjectPersistentID(objectID);
    // Elements apply in the order sent, so of two scalar values for one field the later one
    // stands.
    for (const mcp::json& element : fields) {
        const FieldAssignment assignment = FieldAssignment::Read(element);
        if (assignment.fieldID <= 0) {
            continue;
        }
        for (int32_t index = 0; index < description->fieldCount; ++index) {
            const FieldInfo& field = description->fields[index];
            if (field.id != uint32_t(assignment.fieldID)) {
                continue;
            }
            if (assignment.array) {
                WriteArray(field, cells[index], assignment, objectID, persistentID);
            } else if (!assignment.texts[0]->empty()) {
                WriteFieldValue(cells[index], field, *assignment.texts[0], objectID, persistentID, false);
            }
        }
    }
}

void WriteFieldValue(FieldInstance& cell, const FieldInfo& field, const std::string& text, uint64_t objectID,
                     uint64_t persistentID, bool element)
{
    uint64_t handle = 0;
    // Cases that break reach the modified mark at the end. Those that return either left the cell
    // untouched or called a helper that marks it itself.
    switch (field.type) {
    case FieldType::kInteger:
    case FieldType::kFloat:
        WriteNumber(cell, field, text, objectID, persistentID);
        return;
    case FieldType::kString:
    case FieldType::kAssetReference:
    case FieldType::kAutocompleteString:
    case FieldType::kMultilineString:
        // The command that takes the cells copies the text before it returns.
        cell.value.text = text.c_str();
        break;
    case FieldType::kColor:
    case FieldType::kColorHSV: {
        // Scanned into a local first, so a text that fails after two numbers cannot leave half a
        // colour in the cell.
        float color[4];
        if (std::sscanf(text.c_str(), "(%g, %g, %g, %g)", &color[0], &color[1], &color[2], &color[3]) != 4) {
            return;
        }
        for (int i = 0; i < 4; ++i) {
            cell.value.color[i] = color[i];
        }
        break;
    }
    case FieldType::kStringList: {
        // A name first, then an index within the names (any index without names); -1 for neither.
        const int32_t found = FieldChecks::FindChoice(field.options, field.optionCount, text);
        // With 4 names, "2" stores 2, while "7" and an unknown name store -1. With no names, "7"
        // stores 7.
        const int32_t index = FieldChecks::AllDigits(text) ? DigitsIndex(text) : -1;
        if (found >= 0) {
            cell.value.intValue = found;
        } else {
            cell.value.intValue = field.optionCount <= 0 || index < field.optionCount ? index : -1;
        }
        break;
    }
    case FieldType::kBoolean:
        // Any text but "true", in whatever case, stores 0, so a misspelt value is caught in
        // CheckText, not here.
        cell.value.boolValue = FieldChecks::FindChoice(kTrueName, 1, text) == 0 ? 1 : 0;
        break;
    case FieldType::kObjectReference:
        // A text that is no token is read as a persistent identifier and turned into the handle
        // the cell keeps; ObjectReferenceValue makes the opposite trip.
        cell.value.objectID = ObjectReferenceHandleFromToken(text, handle)
            ? int64_t(handle)
            : int64_t(GetGameObjectUniqueID(std::stoull(text)));
        // An id now, never a name: the action would read it as a text pointer.
        cell.nameFlag = 0;
        break;
    case FieldType::kActionObject:
        if (!element) {
            return;
        }
        cell.value.id = std::stoull(text);
        break;
    case FieldType::kListReference:
        cell.value.id = std::stoull(text);
        break;
    case FieldType::kChannelList:
        // Kept in 32 bits as the id form; a handle's sign comes back when it is read.
        if (!ObjectReferenceHandleFromToken(text, handle)) {
            handle = std::stoull(text);
        }
        // The complement of 5 keeps its low 32 bits as -6, from which ChannelValue restores the
        // whole handle.
        cell.value.intValue = int32_t(int64_t(handle));
        break;
    case FieldType::kDynamicStringList:
        WriteDynamicChoice(cell, text);
        return;
    case FieldType::kLabel:
    case FieldType::kHorizontalRule:
    case FieldType::kSameLine:
        return;
    }
    cell.modified = 1;
}

bool WriteFieldsToComponent(uint64_t objectID, int32_t componentType, const mcp::json& fields, int32_t position,
                            std::vector<std::string>& unstored)
{
    // A negative result means no matching component was found; the caller then gets false, with
    // nothing written.
    const int32_t chosen = ComponentPositions::Find(objectID, componentType, position);
    FieldInstance* cells = chosen >= 0 ? GetComponentFields(objectID, chosen) : nullptr;
    if (cells == nullptr) {
        return false;
    }
    const StructDescription* description = GetComponentDescription(objectID, chosen);
    WriteFields(description, cells, fields, objectID);
    // The cells are handed over only once the whole list has been applied, so a throw in
    // WriteFields skips this call.
    UpdateComponentFields(objectID, chosen, cells);
    if (SendsMultilineText(description, fields)) {
        // The cells are fetched anew: those written above were pointed at the sent text itself, so
        // comparing them would prove nothing about what was stored.
        CollectUnstoredText(description, GetComponentFields(objectID, chosen), fields, unstored);
    }
    return true;
}

bool WriteFieldsToActionSequence(uint64_t sequenceID, int32_t position, uint64_t objectID, const mcp::json& fields,
                                 std::vector<std::string>& unstored)
{
    if (!IsActionSequence(sequenceID)) {
        return false;
    }
    // Fetched right before the write: WriteActionList takes back only the list the sequence holds now.
    ActionList* list = GetActionList(sequenceID);
    // position is tested against the list just fetched, along with the description that the write
    // needs; a failed test returns false before anything is changed.
    if (list == nullptr || position < 0 || position >= list->count || list->infos[position] == nullptr ||
        list->infos[position]->description == nullptr) {
        return false;
    }
    const StructDescription* description = list->infos[position]->description;
    WriteFields(description, list->fields[position], fields, objectID);
    WriteActionList(list, sequenceID);
    const ActionList* after = SendsMultilineText(description, fields) ? GetActionList(sequenceID) : nullptr;
    if (after != nullptr && position < after->count) {
        CollectUnstoredText(description, after->fields[position], fields, unstored);
    }
    return true;
}

void CollectUnstoredText(const StructDescription* description, const FieldInstance* cells, const mcp::json& fields,
                         std::vector<std::string>& unstored)
{
    if (description == nullptr || cells == nullptr || !fields.is_array()) {
        return;
    }
    // Malformed elements are skipped rather than refused, as the write is already done.
    for (const mcp::json& element : fields) {
        if (!element.is_object()) {
            continue;
        }
        const auto id = element.find("fieldID");
        const auto value = element.find("value");
        if (id == element.end() || !id->is_number() || value == element.end() || !value->is_string()) {
            continue;
        }
        const std::string& sent = value->get_ref<const std::string&>();
        const int32_t fieldID = CheckedNumbers::ClampedInt(*id);
        // WriteFields does not write an empty scalar text, so it cannot count as lost.
        for (int32_t index = 0; index < description->fieldCount && !sent.empty(); ++index) {
            const FieldInfo& field = description->fields[index];
            if (field.id != uint32_t(fieldID) || field.type != FieldType::kMultilineString) {
                continue;
            }
            const char* held = cells[index].value.text;
            // Any difference counts, not just a missing text; a null pointer compares as empty.
            if (sent != (held != nullptr ? held : "")) {
                unstored.push_back(Utf8Text(description->name) + " '" + Utf8Text(field.label) + "'");
            }
        }
    }
}

// The throw reports what was lost and undoes nothing. Since CollectUnstoredText only appends, one
// list can gather the losses of several writes into a single error.
void ThrowIfTextUnstored(const std::vector<std::string>& unstored)
{
    if (unstored.empty()) {
        return;
    }
    std::string entries;
    for (const std::string& entry : unstored) {
        entries += (entries.empty() ? "" : ", ") + entry;
    }
    ThrowMcpError(McpErrorCategory::kUserError, "Text was not stored: " + entries + ".",
                  "Text Box and Set Text text lives in the Text Database under the field's key. A Text value with no "
                  "key, or written in the same call that changes the key, is discarded and the box shows nothing at "
                  "runtime. Everything else in this call was applied.",
                  "Create or update the entry with set_text_database_value, then point 'Text Name' (Text Box) or "
                  "'Text key' (Set Text) at that key.");
}

} // namespace KS
