/*
 * Checks two lookups on a description of fields: one finds a field's index by its id, the other
 * tells whether there are fields to read. Both must cope with a null description and with a null
 * table.
 */
#include <gtest/gtest.h>

#include "core/StructDescription.h"

namespace {

// 'NAME' stands in the table twice, so the search has to return 0 and not 2.
const KS::FieldInfo sFields[] = {
    {.id = 'NAME', .label = "Name", .type = KS::FieldType::kString},
    {.id = 'SIZE', .label = "Size", .type = KS::FieldType::kFloat},
    {.id = 'NAME', .label = "Name again", .type = KS::FieldType::kLabel},
};
const KS::StructDescription sDescription = {'TEST', "Test", "A test description.", 3, sFields};

TEST(StructDescription, FieldIndexIsTheFirstMatchOrMinusOne)
{
    EXPECT_EQ(KS::GetFieldIndex(&sDescription, 'NAME'), 0);
    EXPECT_EQ(KS::GetFieldIndex(&sDescription, 'SIZE'), 1);
    EXPECT_EQ(KS::GetFieldIndex(&sDescription, 'NONE'), -1);
    EXPECT_EQ(KS::GetFieldIndex(&sDescription, 0), -1);
    EXPECT_EQ(KS::GetFieldIndex(nullptr, 'NAME'), -1);
}

TEST(StructDescription, EmptyDescriptionsHaveNoFields)
{
    const KS::StructDescription none = {'NONE', "None", "", 0, nullptr};
    // The count promises two fields without a table, so trusting it alone would read through a
    // null pointer.
    const KS::StructDescription countWithoutTable = {'BROK', "Broken", "", 2, nullptr};
    EXPECT_TRUE(KS::HasNoFields(nullptr));
    EXPECT_TRUE(KS::HasNoFields(&none));
    EXPECT_TRUE(KS::HasNoFields(&countWithoutTable));
    EXPECT_FALSE(KS::HasNoFields(&sDescription));
    EXPECT_EQ(KS::GetFieldIndex(&countWithoutTable, 'NAME'), -1);
}

} // namespace
