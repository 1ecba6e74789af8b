#pragma once

#include <cstdint>

namespace KS {

// Kind of a reflected field; decides how a cell's value is read. The values
// are stable: undo records and the tool interface pass them as numbers.
enum class FieldType : int32_t {
    kInteger = 0,             // int32, or a bound variable
    kFloat = 1,               // f32, or a bound variable
    kLabel = 2,               // text, shown but not edited
    kString = 3,              // text
    kColor = 4,               // red, green, blue, alpha
    kColorHSV = 5,            // hue, saturation, value, alpha
    kStringList = 6,          // int32 index into the field's options
    kBoolean = 7,             // one byte, 0 or 1
    kObjectReference = 8,     // 64-bit object id, or a name text with the cell's name flag
    kActionObject = 9,        // 64-bit value naming a nested action sequence
    kAssetReference = 10,     // project-relative asset path, null for none
    kAutocompleteString = 11, // text, the field's options are suggestions
    kMultilineString = 12,    // text
    kHorizontalRule = 13,     // layout only, no value
    kListReference = 14,      // u64 list id; owner and source in the cell
    kChannelList = 15,        // int32 colour channel selection
    kSameLine = 16,           // layout only, no value
    kDynamicStringList = 17,  // int32 index into the cell's own options
};

constexpr int32_t kFieldTypeCount = 18;

// The kind's display name; any value outside the table reads as "INTEGER".
const char* FieldTypeToString(FieldType type);

} // namespace KS
