/*
 * Looks up a field kind's display name in a table indexed by the enum's number, so the names must
 * stay in FieldType's order.
 */
#include "core/FieldType.h"

namespace KS {

const char* FieldTypeToString(FieldType type)
{
    static const char* const sNames[kFieldTypeCount] = {
        "INTEGER",          "FLOAT",           "LABEL",           "STRING",
        "COLOR",            "COLOR (HSV)",     "STRINGLIST",      "BOOLEAN",
        "OBJECT_REFERENCE", "ACTION_OBJECT",   "ASSET_REFERENCE", "AUTOCOMPLETE_STRING",
        "MULTILINE_STRING", "HORIZONTAL_RULE", "LIST_REFERENCE",  "CHANNEL_LIST",
        "SAME_LINE",        "DYNAMIC_STRINGLIST",
    };
    int32_t index = int32_t(type);
    // 18 or -1 would index outside the table.
    if (index < 0 || index >= kFieldTypeCount) {
        return sNames[0];
    }
    return sNames[index];
}

} // namespace KS
