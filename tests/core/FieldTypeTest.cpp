/*
 * Pins the text KS::FieldTypeToString gives for each value below kFieldTypeCount, and the INTEGER
 * answer for values on either side of that range.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/FieldType.h"

namespace {

TEST(FieldType, EveryKindHasItsName)
{
    // The position in this list is the numeric value, so the order matters. Should the count grow
    // without a new name here, the extra entries are null and the comparison fails.
    const char* const names[KS::kFieldTypeCount] = {
        "INTEGER",          "FLOAT",           "LABEL",          "STRING",
        "COLOR",            "COLOR (HSV)",     "STRINGLIST",     "BOOLEAN",
        "OBJECT_REFERENCE", "ACTION_OBJECT",   "ASSET_REFERENCE", "AUTOCOMPLETE_STRING",
        "MULTILINE_STRING", "HORIZONTAL_RULE", "LIST_REFERENCE", "CHANNEL_LIST",
        "SAME_LINE",        "DYNAMIC_STRINGLIST",
    };
    for (int32_t value = 0; value < KS::kFieldTypeCount; ++value) {
        EXPECT_STREQ(KS::FieldTypeToString(KS::FieldType(value)), names[value]) << value;
    }
    // The loop works on bare numbers; these two tie enumerators to entries 5 and 17.
    EXPECT_STREQ(KS::FieldTypeToString(KS::FieldType::kColorHSV), "COLOR (HSV)");
    EXPECT_STREQ(KS::FieldTypeToString(KS::FieldType::kDynamicStringList), "DYNAMIC_STRINGLIST");
}

TEST(FieldType, ValuesOutsideTheTableReadAsInteger)
{
    for (int32_t value : {18, -1, 1000, INT_MIN, INT_MAX}) {
        EXPECT_STREQ(KS::FieldTypeToString(KS::FieldType(value)), "INTEGER") << value;
    }
}

} // namespace
