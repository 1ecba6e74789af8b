/*
 * Checks the comparison that sorts names with numbers in them by value, ignoring case, along with
 * the helpers it is built on. Pairs are compared in both directions, because a sort needs a strict
 * order: two names may not each come before the other, and equivalent names come before neither.
 */
#include "platform/NaturalSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace KS {
namespace {

struct OrderCase {
    const char* lhs;
    const char* rhs;
};

// Each pair: lhs orders strictly before rhs, and not the other way round.
const OrderCase kOrdered[] = {
    {"file2", "file10"},
    {"file10", "file10a"},
    {"x99", "x123456789012345678901234567890"},
    {"a7", "a07"},
    {"a07", "a007"},
    {"a7b", "a07z"},
    {"a", "ab"},
    {"Ab", "A_"},
    {"a\xc3\xa9", "a"},
    {"\xc3\xa9", "a"},
    {"frame9", "Frame10"},
    {"0", "00"},
    {"x00", "x1"},
};

// The thirty-digit number fits no built-in integer, so digits have to be compared as text. Equal
// values order by fewer leading zeros, a7 before a07. Ab before A_ holds only when letters are
// folded to upper case, and bytes from 0x80 up order even before the end of the string.
TEST(NaturalSortTest, OrdersPairsAsAPersonReads)
{
    for (const OrderCase& pair : kOrdered) {
        EXPECT_TRUE(NaturalSort::CompareLessThan(pair.lhs, pair.rhs)) << pair.lhs << " < " << pair.rhs;
        EXPECT_FALSE(NaturalSort::CompareLessThan(pair.rhs, pair.lhs)) << pair.rhs << " !< " << pair.lhs;
    }
}

TEST(NaturalSortTest, CaseAndEmptyStringsAreEquivalent)
{
    const OrderCase equivalent[] = {{"Readme", "README"}, {"", ""}, {"file007", "FILE007"}};
    for (const OrderCase& pair : equivalent) {
        EXPECT_FALSE(NaturalSort::CompareLessThan(pair.lhs, pair.rhs)) << pair.lhs;
        EXPECT_FALSE(NaturalSort::CompareLessThan(pair.rhs, pair.lhs)) << pair.rhs;
    }
}

TEST(NaturalSortTest, HelpersFollowTheirRules)
{
    // The pair is the count of leading zeros and the length of the whole digit run, zeros
    // included: 0012 gives 2 and 4.
    EXPECT_EQ(NaturalSort::GetZerosAndLen("0012a"), std::make_pair(2, 4));
    EXPECT_EQ(NaturalSort::GetZerosAndLen("000"), std::make_pair(3, 3));
    EXPECT_EQ(NaturalSort::GetZerosAndLen("x1"), std::make_pair(0, 0));
    EXPECT_EQ(NaturalSort::CompareNums("99", 2, "100", 3), -1);
    EXPECT_EQ(NaturalSort::CompareNums("123", 3, "122", 3), 1);
    EXPECT_EQ(NaturalSort::CompareNums("5", 1, "5", 1), 0);
    EXPECT_EQ(NaturalSort::MakeUppercase('q'), 'Q');
    EXPECT_EQ(NaturalSort::MakeUppercase('_'), '_');
    EXPECT_FALSE(NaturalSort::IsDigit('a'));
    EXPECT_TRUE(NaturalSort::IsDigit('9'));
}

TEST(NaturalSortTest, SortsAListOfFrameNames)
{
    std::vector<std::string> names = {"frame10", "frame2", "Frame1", "frame02", "frame", "frame10b", "frame10a"};
    std::sort(names.begin(), names.end(), [](const std::string& lhs, const std::string& rhs) {
        return NaturalSort::CompareLessThan(lhs.c_str(), rhs.c_str());
    });
    // No two of these names are equivalent, so std::sort, which is not stable, can give only this
    // order.
    const std::vector<std::string> expected = {"frame", "Frame1", "frame2", "frame02", "frame10", "frame10a",
                                               "frame10b"};
    EXPECT_EQ(names, expected);
}

} // namespace
} // namespace KS
