/*
 * Runs scripts of appends and removals on a DisplayOrder, which keeps record ids and folder paths
 * in one sequence, and compares the result as text. The parameterized test also checks that ids,
 * folder names and copies agree with the entries after each script. The separate tests cover
 * removal of folders, membership around a run of consecutive ids, and replacing the whole order.
 * Folder entries share the id 0, so a position, not an id, tells them apart.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/ObjectTracker.h"
#include "data/DisplayOrder.h"

namespace {

using KS::DisplayOrder;

// The order as text: a record's entry as its id, a folder's as its path in
// brackets, a nameless 0 entry as "0".
std::string Describe(const DisplayOrder& order)
{
    std::string text;
    for (const DisplayOrder::Entry& entry : order.Entries()) {
        // The separator goes in only once there is text, so the result has no leading space and an
        // empty order gives "".
        text += text.empty() ? "" : " ";
        text += entry.name.Valid() ? "[" + std::string(entry.name->CString()) + "]" : std::to_string(entry.id);
    }
    return text;
}

// Each step: a record id to append (> 0), a folder to append (path), a
// nameless 0 entry (0 and no path), or an id to remove (< 0).
struct Step {
    int64_t id;
    const char* path;
};

struct OrderCase {
    const char* name;
    std::vector<Step> steps;
    const char* expected;
};

// Googletest builds a new fixture for each case, so each script gets a pool of its own for the
// folder paths.
class DisplayOrderTest : public ::testing::TestWithParam<OrderCase> {
protected:
    int32_t mPool = KS::ObjectTracker::GetInstance()->CreatePool();
};

TEST_P(DisplayOrderTest, EntriesFoldersAndNamesFollowAppendsAndRemovals)
{
    DisplayOrder order;
    for (const Step& step : GetParam().steps) {
        // The path is tested first because a folder step also has id 0; the other way round it
        // would be appended as a nameless entry.
        if (step.path != nullptr) {
            order.AppendFolder(step.path, mPool);
        } else if (step.id >= 0) {
            order.Append(uint64_t(step.id));
        } else {
            order.RemoveFirst(uint64_t(-step.id));
        }
    }
    EXPECT_EQ(Describe(order), GetParam().expected);
    // Each position answers its own folder's path, and only that.
    std::vector<uint64_t> ids;
    order.GetIds(ids);
    // The loop below indexes ids by entry position, so a size mismatch has to stop the test here.
    ASSERT_EQ(ids.size(), order.Size());
    int32_t index = 0;
    for (const DisplayOrder::Entry& entry : order.Entries()) {
        EXPECT_EQ(ids[size_t(index)], entry.id);
        EXPECT_STREQ(order.GetFolderName(index), entry.name.Valid() ? entry.name->CString() : "");
        ++index;
    }
    // After the loop index equals the size, one past the last entry; that and -1 must answer ""
    // rather than read out of range.
    EXPECT_STREQ(order.GetFolderName(index), "");
    EXPECT_STREQ(order.GetFolderName(-1), "");
    // Copies, plain or in strings of their own, have the same entries, and
    // changing the original leaves them as they were.
    const DisplayOrder copy = order.CopyToPool(mPool);
    DisplayOrder plain;
    plain = order;
    order.AppendFolder("Later", mPool);
    // Takes out the first folder or nameless 0, so the original now differs from both copies in
    // entries as well as in length.
    order.RemoveFirst(0);
    EXPECT_EQ(Describe(copy), GetParam().expected);
    EXPECT_EQ(Describe(plain), GetParam().expected);
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits. As an example of positions moving: with 5, A, 3, B, removing 5 takes A from position 1
// to 0 and B from 3 to 2, and their paths must follow.
INSTANTIATE_TEST_SUITE_P(
    Orders, DisplayOrderTest,
    ::testing::Values(
        OrderCase{"RecordsOnly", {{5, nullptr}, {3, nullptr}, {9, nullptr}}, "5 3 9"},
        OrderCase{"FoldersBetweenRecords",
                  {{5, nullptr}, {0, "Inventory"}, {3, nullptr}, {0, "Inventory/Old"}},
                  "5 [Inventory] 3 [Inventory/Old]"},
        OrderCase{"RemovingARecordMovesLaterFoldersUp",
                  {{5, nullptr}, {0, "A"}, {3, nullptr}, {0, "B"}, {-5, nullptr}},
                  "[A] 3 [B]"},
        OrderCase{"NamelessZeroAfterFolders",
                  {{5, nullptr}, {0, "A"}, {0, "B"}, {0, nullptr}},
                  "5 [A] [B] 0"},
        OrderCase{"NamelessZeroBeforeAFolder",
                  {{0, nullptr}, {0, "A"}, {7, nullptr}},
                  "0 [A] 7"},
        OrderCase{"RemovingAnUnknownIdChangesNothing",
                  {{0, "A"}, {4, nullptr}, {-8, nullptr}},
                  "[A] 4"},
        OrderCase{"OnlyTheFirstOfTwoEqualIdsGoes",
                  {{4, nullptr}, {0, "A"}, {4, nullptr}, {-4, nullptr}},
                  "[A] 4"},
        // Consecutive ids from the start, as an object's proxies are, and
        // what breaks or changes such a run.
        OrderCase{"ConsecutiveIds", {{1, nullptr}, {2, nullptr}, {3, nullptr}, {4, nullptr}}, "1 2 3 4"},
        OrderCase{"AnIdOutOfStepEndsTheRun",
                  {{1, nullptr}, {2, nullptr}, {7, nullptr}, {3, nullptr}, {4, nullptr}},
                  "1 2 7 3 4"},
        OrderCase{"AnIdRepeatedAfterTheRun",
                  {{1, nullptr}, {2, nullptr}, {1, nullptr}, {-1, nullptr}},
                  "2 1"},
        OrderCase{"RemovingInsideTheRun",
                  {{1, nullptr}, {2, nullptr}, {3, nullptr}, {-2, nullptr}, {4, nullptr}},
                  "1 3 4"},
        OrderCase{"FoldersAfterTheRunKeepTheirPlaces",
                  {{1, nullptr}, {2, nullptr}, {0, "A"}, {3, nullptr}, {0, "B"}, {-1, nullptr}},
                  "2 [A] 3 [B]"},
        OrderCase{"ZeroNeverJoinsTheRun", {{1, nullptr}, {0, nullptr}, {2, nullptr}, {-1, nullptr}}, "0 2"}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(DisplayOrderFolders, RemovingTheFirstZeroDropsItsFolderPath)
{
    const int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    DisplayOrder order;
    order.Append(5);
    order.AppendFolder("A", pool);
    order.AppendFolder("B", pool);
    // Id 0 matches folders too, so the first one, "A", goes and "B" moves from position 2 to 1.
    order.RemoveFirst(0);
    EXPECT_EQ(Describe(order), "5 [B]");
    EXPECT_TRUE(order.ContainsFolder("B"));
    EXPECT_FALSE(order.ContainsFolder("A"));
    EXPECT_STREQ(order.GetFolderName(1), "B");
    order.Clear();
    EXPECT_EQ(order.Size(), 0u);
    EXPECT_STREQ(order.GetFolderName(0), "");
}

TEST(DisplayOrderRun, ContainsSeesTheRunAndWhatFollowsIt)
{
    DisplayOrder order;
    for (uint64_t id = 1; id <= 10; ++id) {
        order.Append(id);
    }
    // 40 doesn't continue 1 to 10, so from here the order holds a run and an entry outside it.
    order.Append(40);
    for (uint64_t id : {1u, 5u, 10u, 40u}) {
        EXPECT_TRUE(order.Contains(id)) << id;
    }
    // The near misses: 0 and 11 border the run, 39 and 41 border the lone 40.
    for (uint64_t id : {0u, 11u, 39u, 41u}) {
        EXPECT_FALSE(order.Contains(id)) << id;
    }
    // Takes an id from the middle of the run; 6 to 10 must still be found although they no longer
    // sit at position id - 1.
    order.RemoveFirst(5);
    EXPECT_FALSE(order.Contains(5));
    EXPECT_TRUE(order.Contains(6));
    EXPECT_EQ(Describe(order), "1 2 3 4 6 7 8 9 10 40");
    order.Clear();
    EXPECT_FALSE(order.Contains(1));
    // A cleared order must not assume a run from 1: a first id of 3 stays 3.
    order.Append(3);
    EXPECT_EQ(Describe(order), "3");
}

TEST(DisplayOrderFolders, ReplaceKeepsNewFoldersAndRenamesRecords)
{
    const int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    DisplayOrder order;
    order.AppendFolder("Old", pool);
    order.Append(2);
    const uint64_t ids[] = {2, 0, 3};
    const char* const names[] = {"Two", "New", "Three"};
    std::vector<std::string> renamed;
    // Id 0 turns its name into a folder, while other ids pass their names to the callback. Record
    // 3 wasn't in the order before and is still added and reported.
    ASSERT_TRUE(order.Replace(ids, names, 3, pool,
                              [&](uint64_t id, const char* name) { renamed.push_back(std::to_string(id) + name); }));
    EXPECT_EQ(Describe(order), "2 [New] 3");
    EXPECT_EQ(renamed, (std::vector<std::string>{"2Two", "3Three"}));
    EXPECT_FALSE(order.ContainsFolder("Old"));
    // Null arrays with a count of 1 are refused before anything is dropped, so the order stays as
    // it was.
    EXPECT_FALSE(order.Replace(nullptr, nullptr, 1, pool, [](uint64_t, const char*) {}));
    EXPECT_EQ(Describe(order), "2 [New] 3");
}

} // namespace
