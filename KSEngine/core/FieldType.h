#pragma once

#include <cstdint>

namespace KS {

// Kind of a reflected field; decides how a cell's value is read. The values
// are stable: undo records and the tool interface pass them as numbers.
enum class FieldType : int32_t {
    Integer = 0,             // int32, or a bound variable
    Float = 1,               // f32, or a bound variable
    Label = 2,               // text, shown but not edited
    String = 3,              // text
    Color = 4,               // red, green, blue, alpha
    ColorHSV = 5,            // hue, saturation, value, alpha
    StringList = 6,          // int32 index into the field's options
    Boolean = 7,             // one byte, 0 or 1
    ObjectReference = 8,     // 64-bit object id, or a name text with the cell's name flag
    ActionObject = 9,        // 64-bit value naming a nested action sequence
    AssetReference = 10,     // project-relative asset path, null for none
    AutocompleteString = 11, // text, the field's options are suggestions
    MultilineString = 12,    // text
    HorizontalRule = 13,     // layout only, no value
    ListReference = 14,      // u64 list id; owner and source in the cell
    ChannelList = 15,        // int32 colour channel selection
    SameLine = 16,           // layout only, no value
    DynamicStringList = 17,  // int32 index into the cell's own options
};

constexpr int32_t kFieldTypeCount = 18;

// The kind's display name; any value outside the table reads as "INTEGER".
const char* FieldTypeToString(FieldType type);

} // namespace KS
