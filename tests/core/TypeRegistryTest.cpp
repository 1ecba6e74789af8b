/*
 * Checks how a type registry keeps four-character ids with their display names and hands them out
 * as a sorted list. Registration state is static per base type, so each test uses its own Tag
 * number and fills the registry itself. Most list checks go through TypeListEntriesOf, which
 * copies the rows and so compares order, names and ids in one step.
 */
#include <gtest/gtest.h>

#include "core/TypeRegistry.h"

#include "core/TypeListEntries.h"

namespace {

// Each test registers under its own tag, so no test sees another's entries.
template <int N>
struct Tag {};

// With nothing registered the list has null arrays and a count of 0, so a loop over count never
// touches them. Looking up an unknown id gives null, not an empty string.
TEST(TypeRegistry, EmptyRegistryGivesNullArrays)
{
    KS::TypeList list = KS::TypeRegistry<Tag<0>>::GetList();
    EXPECT_EQ(list.names, nullptr);
    EXPECT_EQ(list.types, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(KS::TypeRegistry<Tag<0>>::GetDisplayName('NONE'), nullptr);
    EXPECT_FALSE(KS::TypeRegistry<Tag<0>>::IsRegistered('NONE'));
}

TEST(TypeRegistry, ListIsInByteOrderOfNames)
{
    using Registry = KS::TypeRegistry<Tag<1>>;
    const std::pair<const char*, int32_t> registered[] = {
        {"Wait for Text", 'WTXT'}, {"Wait", 'WAIT'},   {"wait", 'LOWR'},  {"Wait For", 'WFOR'},
        {"Wait for", 'WFRS'},      {"Zebra", 'ZEBR'}, {"Apple", 'APPL'}, {"Wait/", 'SLSH'},
    };
    // The entries go in unsorted, so the order below can only come from the registry.
    for (const auto& [name, type] : registered) {
        EXPECT_TRUE(Registry::RegisterType(type, name));
    }
    // A prefix comes before its extensions, capitals before small letters, ' ' before '/'.
    const TypeListEntries expected = {
        {"Apple", 'APPL'},         {"Wait", 'WAIT'},   {"Wait For", 'WFOR'}, {"Wait for", 'WFRS'},
        {"Wait for Text", 'WTXT'}, {"Wait/", 'SLSH'},  {"Zebra", 'ZEBR'},    {"wait", 'LOWR'},
    };
    EXPECT_EQ(TypeListEntriesOf<Tag<1>>(), expected);
}

TEST(TypeRegistry, RegisteringAfterAListSortsAgainAndKeepsTheArrays)
{
    using Registry = KS::TypeRegistry<Tag<2>>;
    Registry::RegisterType('BBBB', "B");
    Registry::RegisterType('DDDD', "D");
    KS::TypeList first = Registry::GetList();
    // Nothing was registered between the two calls, so both must return the very same arrays.
    KS::TypeList again = Registry::GetList();
    EXPECT_EQ(again.names, first.names);
    EXPECT_EQ(again.types, first.types);

    // A and C belong before and between the entries already listed, so appending them at the end
    // would not pass.
    Registry::RegisterType('AAAA', "A");
    Registry::RegisterType('CCCC', "C");
    const TypeListEntries expected = {{"A", 'AAAA'}, {"B", 'BBBB'}, {"C", 'CCCC'}, {"D", 'DDDD'}};
    EXPECT_EQ(TypeListEntriesOf<Tag<2>>(), expected);
}

TEST(TypeRegistry, ReRegisteringAnIdReplacesItsName)
{
    using Registry = KS::TypeRegistry<Tag<3>>;
    Registry::RegisterType('ONE ', "One");
    Registry::RegisterType('TWO ', "Two");
    KS::TypeList before = Registry::GetList();

    // The id is the key: the second call renames 'TWO ' instead of adding a row. The new name also
    // moves it ahead of "One", so a rename has to sort the list again.
    EXPECT_TRUE(Registry::RegisterType('TWO ', "A Second"));
    KS::TypeList after = Registry::GetList();
    EXPECT_EQ(after.count, 2);
    // The count stays at 2, and the names array keeps its address although its contents change.
    EXPECT_EQ(after.names, before.names);
    const TypeListEntries expected = {{"A Second", 'TWO '}, {"One", 'ONE '}};
    EXPECT_EQ(TypeListEntriesOf<Tag<3>>(), expected);
    EXPECT_STREQ(Registry::GetDisplayName('TWO '), "A Second");
}

// Names need not be unique. The id breaks the tie, which makes the order independent of the order
// of registration.
TEST(TypeRegistry, EqualNamesUnderDifferentIdsAreOrderedById)
{
    using Registry = KS::TypeRegistry<Tag<4>>;
    Registry::RegisterType('ZZZZ', "Same");
    Registry::RegisterType('AAAA', "Same");
    Registry::RegisterType('MMMM', "Same");
    const TypeListEntries expected = {{"Same", 'AAAA'}, {"Same", 'MMMM'}, {"Same", 'ZZZZ'}};
    EXPECT_EQ(TypeListEntriesOf<Tag<4>>(), expected);
}

TEST(TypeRegistry, NullNameIsRefused)
{
    using Registry = KS::TypeRegistry<Tag<5>>;
    EXPECT_FALSE(Registry::RegisterType('NULL', nullptr));
    EXPECT_FALSE(Registry::IsRegistered('NULL'));
    Registry::RegisterType('NULL', "Named");
    // A refused call must leave the earlier name in place, not clear it.
    EXPECT_FALSE(Registry::RegisterType('NULL', nullptr));
    EXPECT_STREQ(Registry::GetDisplayName('NULL'), "Named");
}

// The same id under two base types holds two names, and neither registration shows up in the
// other's list.
TEST(TypeRegistry, RegistriesOfDifferentBasesAreSeparate)
{
    KS::TypeRegistry<Tag<6>>::RegisterType('SHRD', "Six");
    KS::TypeRegistry<Tag<7>>::RegisterType('SHRD', "Seven");
    EXPECT_STREQ(KS::TypeRegistry<Tag<6>>::GetDisplayName('SHRD'), "Six");
    EXPECT_STREQ(KS::TypeRegistry<Tag<7>>::GetDisplayName('SHRD'), "Seven");
    EXPECT_EQ(KS::TypeRegistry<Tag<6>>::GetList().count, 1);
}

} // namespace
