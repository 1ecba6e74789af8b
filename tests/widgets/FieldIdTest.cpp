/*
 * Checks the text that KS::FieldId builds from a format with up to two %d places and how it cuts
 * long results.
 */
#include <gtest/gtest.h>

#include <climits>

#include "widgets/FieldId.h"

namespace {

TEST(FieldId, ReplacesEachNumberInTurnAndKeepsTheRest)
{
    struct Case {
        const char* format;
        int first, second;
        const char* text;
    } cases[] = {
        {"##_%d_text", 0, 0, "##_0_text"},
        {"##_%d_%d_combo", 773, 2, "##_773_2_combo"},
        {"X_%d", -42, 0, "X_-42"},
        {"##_%d_slider", INT_MIN, 0, "##_-2147483648_slider"},
        {"100%", 5, 0, "100%"},
        {"%d%d%d", 1, 2, "12%d"}, // two numbers at most
    };
    for (const Case& c : cases)
        EXPECT_STREQ(KS::FieldId(c.format, c.first, c.second), c.text) << c.format;
}

TEST(FieldId, ALongFormatIsCutToTheBuffer)
{
    // One hundred characters go in and 63 come out; the excess is dropped without an error.
    const std::string format(100, 'a');
    const KS::FieldId id(format.c_str(), 1);
    EXPECT_EQ(std::string(id), std::string(63, 'a'));
}

} // namespace
