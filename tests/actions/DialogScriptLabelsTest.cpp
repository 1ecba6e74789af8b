/*
 * Checks that the label table tells labels apart by their exact bytes, answers -1 for a label
 * never set and keeps one entry per label.
 */
#include <gtest/gtest.h>

#include <string>

#include "actions/DialogScriptLabels.h"

namespace {

using KS::DialogScriptLabels;

// Labels that share bytes, differ in case or length, or are empty stay apart,
// before the table grows and after it has grown many times.
TEST(DialogScriptLabelsTest, LabelsStayApartAsTheTableGrows)
{
    DialogScriptLabels labels;
    EXPECT_EQ(labels.Find("A"), -1);
    labels.Set("A", 0);
    labels.Set("AB", 1);
    labels.Set("a", 2);
    labels.Set("", 3);
    labels.Set("A ", 4);
    // Given with its length, since a plain C string would end at the NUL and be the label "A"
    // again.
    labels.Set(std::string_view("A\0B", 3), 5);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(labels.Find("A"), 0);
        EXPECT_EQ(labels.Find("AB"), 1);
        EXPECT_EQ(labels.Find("a"), 2);
        EXPECT_EQ(labels.Find(""), 3);
        EXPECT_EQ(labels.Find("A "), 4);
        EXPECT_EQ(labels.Find(std::string_view("A\0B", 3)), 5);
        EXPECT_EQ(labels.Find("B"), -1);
        EXPECT_EQ(labels.Find(" A"), -1);
        for (int i = 0; i < 5000; ++i) {
            labels.Set("L" + std::to_string(i), 100 + i);
        }
    }
    // Six labels from above plus 5000 from the loop; the second round sets the same 5000 again and
    // adds no entries.
    EXPECT_EQ(labels.size(), 5006u);
    for (int i = 0; i < 5000; i += 499) {
        EXPECT_EQ(labels.Find("L" + std::to_string(i)), 100 + i);
    }
    EXPECT_EQ(labels.Find("L5000"), -1);
}

TEST(DialogScriptLabelsTest, ALaterBlockTakesTheLabelOver)
{
    DialogScriptLabels labels;
    labels.Set("Hub", 2);
    labels.Set("Hub", 7);
    // A std::string must reach the entry that a literal made.
    labels.Set(std::string("Hub"), 9);
    EXPECT_EQ(labels.Find("Hub"), 9);
    EXPECT_EQ(labels.size(), 1u);
}

} // namespace
