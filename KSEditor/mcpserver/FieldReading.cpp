/*
 * Turns field descriptions and the cells that hold their values into JSON, and translates special
 * object references between handles and text tokens. SerializeDescription walks a description and
 * its cells side by side, FieldEntry describes one field, and FieldValue passes the cell, or each
 * used array element, to SerializeField, which picks the member of the value to read by the
 * field's type. Validation and writing call the same token functions, so the tokens shown here are
 * understood there. Cells are only read, and fields can be described with no cells at all.
 */
#include "mcpserver/FieldBridge.h"

#include <cstdio>

#include "api/ChannelCommands.h"
#include "api/SelectionCommands.h"
#include "api/VariableCommands.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/Utf8Text.h"

namespace KS {

namespace {

constexpr uint64_t kNoObject = ~uint64_t(0);
constexpr uint64_t kFirstColourChannel = 5, kLastColourChannel = 14;
constexpr uint64_t kFirstProjectChannel = 1024, kLastProjectChannel = 1151;
constexpr size_t kMostFieldKeys = 10;  // name, id, type, value, valueNames, dynamicValues, maxArraySize, range, ...

// Validation and writing scan this form back, so the punctuation must stay in step with theirs. A
// float takes at most 12 characters under %g, such as -1.17549e-38, so four of them and 8 of
// punctuation make 56, which fits the buffer with its terminator.
mcp::json ColourText(const float (&color)[4])
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%g, %g, %g, %g)", double(color[0]), double(color[1]), double(color[2]),
                  double(color[3]));
    return text;
}

// An object reference cell: its folder path or name when the cell holds a
// text, else its token or the referenced object's persistent identifier.
mcp::json ObjectReferenceValue(const FieldInstance& cell)
{
    // nameFlag tells which member of the value is live; with it set, the bits of objectID would be
    // those of a text pointer, not a handle.
    if (cell.nameFlag != 0) {
        return Utf8Text(cell.value.text);
    }
    const std::string token = ObjectReferenceTokenFromHandle(uint64_t(cell.value.objectID));
    if (!token.empty()) {
        return token;
    }
    return GetGameObjectPersistentID(uint64_t(cell.value.objectID));
}

mcp::json ChannelValue(const FieldInstance& cell)
{
    // The cell keeps the channel's id form in 32 bits; widened with its sign it is the handle again.
    const uint64_t handle = uint64_t(int64_t(cell.value.intValue));
    // A cell of -6 widens to the complement of 5, which IsChannelHandle counts as a channel;
    // widened without its sign it would be 4294967290 and fall outside both ranges. A cell of -1
    // becomes kNoObject and reads "(none)".
    const std::string token = ObjectReferenceTokenFromHandle(handle);
    return token.empty() ? mcp::json(handle) : mcp::json(token);
}

mcp::json DynamicChoiceValue(const FieldInstance& cell)
{
    const int32_t index = cell.value.intValue;
    // An index outside the options the cell holds now, or one without a name, is shown as the bare
    // number: with 3 options, 5 reads 5.
    if (index >= 0 && index < GetDynamicOptionCount(cell) && cell.dynamicOptions[index] != nullptr) {
        return Utf8Text(cell.dynamicOptions[index]);
    }
    return index;
}

mcp::json NamesArray(const char* const* names, int32_t count)
{
    mcp::json array = mcp::json::array();
    for (int32_t index = 0; index < count; ++index) {
        array.push_back(Utf8Text(names[index]));
    }
    return array;
}

// The "value" of a field's cell: a scalar's value, or the present values of
// an array's used elements; null when an array shows none.
mcp::json FieldValue(const FieldInfo& field, const FieldInstance& cell, uint64_t objectID)
{
    if (field.maxElementCount <= 0) {
        return SerializeField(&cell, field.type, objectID);
    }
    mcp::json values = mcp::json::array();
    const int32_t used = GetUsedElementCount(cell);
    for (int32_t index = 0; index < used; ++index) {
        mcp::json value = SerializeField(&cell.value.elements[index], field.type, objectID);
        // Elements without a value are dropped, so positions in the result need not match the
        // indexes in the cell.
        if (!value.is_null()) {
            values.push_back(std::move(value));
        }
    }
    return values.empty() ? mcp::json() : values;
}

mcp::json FieldEntry(const FieldInfo& field, const FieldInstance* cell, uint64_t objectID)
{
    mcp::json entry = mcp::json::object();
    // Room for the keys a field can carry, so the entry grows once: a catalogue of many fields is many entries.
    entry.get_ref<mcp::json::object_t&>().reserve(kMostFieldKeys);
    entry["name"] = Utf8Text(field.label);
    entry["id"] = field.id;
    entry["type"] = FieldTypeToString(field.type);
    if (cell != nullptr) {
        mcp::json value = FieldValue(field, *cell, objectID);
        // A scalar keeps its key even when the value is null, while an array with nothing to show
        // has no "value" key at all.
        if (!value.is_null() || field.maxElementCount <= 0) {
            entry["value"] = std::move(value);
        }
    }
    if (field.options != nullptr && field.optionCount > 0) {
        entry["valueNames"] = NamesArray(field.options, field.optionCount);
    }
    // These names come from the cell and replace any taken from the field's own options above;
    // without a cell, the flag alone tells that choices exist.
    if (field.type == FieldType::kDynamicStringList) {
        if (cell != nullptr && GetDynamicOptionCount(*cell) > 0) {
            entry["valueNames"] = NamesArray(cell->dynamicOptions, GetDynamicOptionCount(*cell));
        }
        entry["dynamicValues"] = true;
    }
    if (field.maxElementCount > 0) {
        entry["maxArraySize"] = field.maxElementCount;
    }
    // Both bounds at 0 stand for no range, while 0 to 1 or -1 to 0 is written out.
    if (field.minimum != 0.0f || field.maximum != 0.0f) {
        entry["range"] = {{"min", double(field.minimum)}, {"max", double(field.maximum)}};
    }
    if (field.type == FieldType::kObjectReference || field.type == FieldType::kActionObject) {
        entry["requires64BitString"] = true;
    }
    if (field.showIfField != 0 && field.showIfValues != nullptr && field.showIfValueCount > 0) {
        entry["appliesWhen"] = {
            {"fieldID", field.showIfField},
            {"hasValue", std::vector<int32_t>(field.showIfValues, field.showIfValues + field.showIfValueCount)}};
    }
    return entry;
}

} // namespace

void SerializeDescription(const StructDescription* description, const FieldInstance* cells, uint64_t objectID,
                          mcp::json& entries)
{
    if (description == nullptr) {
        return;
    }
    // The last entry is filled in place, so other keys the caller put there stay. A null entries
    // becomes an array through push_back.
    if (!entries.is_array() || entries.empty()) {
        entries.push_back(mcp::json::object());
    }
    mcp::json& entry = entries.back();
    entry["description"] = Utf8Text(description->description);
    mcp::json fields = mcp::json::array();
    fields.get_ref<mcp::json::array_t&>().reserve(size_t(description->fieldCount));
    for (int32_t index = 0; index < description->fieldCount; ++index) {
        const FieldInfo& field = description->fields[index];
        // cells runs parallel to fields, so a field without a label is passed over but still uses
        // up its index.
        if (field.label != nullptr) {
            fields.push_back(FieldEntry(field, cells != nullptr ? &cells[index] : nullptr, objectID));
        }
    }
    entry["fields"] = std::move(fields);
}

mcp::json SerializeField(const FieldInstance* cell, FieldType type, uint64_t objectID)
{
    if (cell == nullptr) {
        return nullptr;
    }
    switch (type) {
    case FieldType::kInteger:
        return cell->variableID != 0 ? SerializeVariableReference(*cell, objectID) : mcp::json(cell->value.intValue);
    case FieldType::kFloat:
        return cell->variableID != 0 ? SerializeVariableReference(*cell, objectID)
                                     : mcp::json(double(cell->value.floatValue));
    case FieldType::kLabel:
    case FieldType::kString:
    case FieldType::kAssetReference:
    case FieldType::kAutocompleteString:
    case FieldType::kMultilineString:
        return Utf8Text(cell->value.text);
    case FieldType::kColor:
    case FieldType::kColorHSV:
        return ColourText(cell->value.color);
    case FieldType::kStringList:
        return cell->value.intValue;
    case FieldType::kBoolean:
        return cell->value.boolValue != 0;
    case FieldType::kObjectReference:
        return ObjectReferenceValue(*cell);
    case FieldType::kActionObject:
    case FieldType::kListReference:
        return cell->value.id;
    case FieldType::kChannelList:
        return ChannelValue(*cell);
    case FieldType::kDynamicStringList:
        return DynamicChoiceValue(*cell);
    case FieldType::kHorizontalRule:
    case FieldType::kSameLine:
        break;
    }
    return nullptr;
}

mcp::json SerializeVariableReference(const FieldInstance& cell, uint64_t objectID)
{
    // WriteNumber keeps the owner as a persistent identifier, while the name is looked up from a
    // handle, hence the conversion; an owner that does not resolve falls back to the object asked
    // about.
    uint64_t seenFrom = objectID;
    if (cell.variableOwner != 0) {
        if (const uint64_t owner = GetGameObjectUniqueID(cell.variableOwner); owner != 0) {
            seenFrom = owner;
        }
    }
    mcp::json reference = mcp::json::object();
    reference["variable"] = Utf8Text(GetVariableName(cell.variableID, seenFrom));
    reference["variableIdentifier"] = std::to_string(cell.variableID);
    return reference;
}

std::string ObjectReferenceTokenFromHandle(uint64_t handle)
{
    // An empty result means the handle is not special, and callers then show an identifier or the
    // number itself.
    if (handle == kNoObject) {
        return "(none)";
    }
    const char* name = GetSpecialReferenceName(handle);
    if (name == nullptr) {
        return std::string();
    }
    return IsChannelHandle(handle) ? "channel:" + Utf8Text(name) : Utf8Text(name);
}

// There are three outcomes: true with handle set, false with handle untouched for a text that is
// not a token, or a throw for a text shaped like a token that names nothing. On false the callers
// go on to try the text as an identifier or number.
bool ObjectReferenceHandleFromToken(const std::string& text, uint64_t& handle)
{
    if (text == "(none)") {
        handle = kNoObject;
        return true;
    }
    static const std::string kChannelPrefix = "channel:";
    if (text.compare(0, kChannelPrefix.size(), kChannelPrefix) == 0) {
        const std::string rest = text.substr(kChannelPrefix.size());
        const uint64_t found = GetSpecialReferenceHandle(rest.c_str());
        if (found == kNoObject || !IsChannelHandle(found)) {
            ThrowUserError("Unknown channel: '" + Utf8Text(rest) + "'.");
        }
        handle = found;
        return true;
    }
    if (!text.empty() && text[0] == '(') {
        const uint64_t found = GetSpecialReferenceHandle(text.c_str());
        if (found == kNoObject) {
            ThrowUserError("Unknown special reference: '" + Utf8Text(text) + "'.");
        }
        handle = found;
        return true;
    }
    return false;
}

bool IsChannelHandle(uint64_t handle)
{
    // The complement of the handle is the number to test: the handle ~5 gives 5 and passes, ~1024
    // gives 1024 and passes, while ~15 gives 15, which lies between the ranges.
    const uint64_t value = ~handle;
    return (value >= kFirstColourChannel && value <= kLastColourChannel) ||
        (value >= kFirstProjectChannel && value <= kLastProjectChannel);
}

} // namespace KS
