/*
 * Exercises the list database through its public calls: lists and their order, names, cells, rows,
 * sorting, shuffling, copying and loading from CSV. Tests usually build a list with MakeList,
 * change it, then compare its rendered rows and the events taken from mObserver. Take hands over
 * the events since the last call, so a test that ignores some must take them first. Later tests
 * use a project fixture as well, because CSV fields can turn into variables or assets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "data/ListDatabase.h"
#include "data/ListTestSupport.h"
#include "core/StringObject.h"
#include "data/TextAsset.h"
#include "data/VariableDatabase.h"

namespace {

using namespace ListTest;

class ListDatabaseTest : public ListFixture {
protected:
    // The order a shuffle must give after srand(seed): from the last item
    // down, item m - 1 swaps with item rand() mod m, a draw at or above the
    // largest multiple of m below 2147483647 being drawn again.
    static std::vector<std::string> Drawn(std::vector<std::string> items, unsigned seed)
    {
        // Seeding here restarts the process-wide generator, so a test must shuffle the database
        // first and call this afterwards; the other way round the shuffle would continue this
        // sequence.
        std::srand(seed);
        for (size_t m = items.size(); m >= 2; --m) {
            // Cuts off the uneven tail so that every remainder is equally likely. For m = 10 the
            // limit is 2147483640: draws from there to 2147483647 would favour the remainders 0 to
            // 7.
            const int32_t limit = 2147483647 - 2147483647 % int32_t(m);
            int32_t draw = std::rand();
            while (draw >= limit) {
                draw = std::rand();
            }
            // Item m - 1 is final after this swap, as later rounds only touch lower positions. The
            // draw may pick the item itself.
            std::swap(items[m - 1], items[size_t(draw) % m]);
        }
        return items;
    }
    ListDatabaseTest() : ListFixture(NewPool()) {}
};

TEST_F(ListDatabaseTest, ListsAreCreatedAndDeletedWithTheirOrderEntries)
{
    uint64_t first = mDatabase->CreateList();
    uint64_t second = mDatabase->CreateList();
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(mObserver.Take(), (Events{"created " + std::to_string(first), "created " + std::to_string(second)}));
    // A new list has no name at all, which reads as null rather than "".
    EXPECT_EQ(mDatabase->GetListName(first), nullptr);

    mDatabase->CreateListWithID(first);  // exists: kept, nothing told
    mDatabase->CreateListWithID(0);      // refused
    mDatabase->DeleteList(12345);
    mDatabase->DeleteList(ListDatabase::kInvalidListID);
    EXPECT_TRUE(mObserver.Take().empty());

    mDatabase->DeleteList(first);
    EXPECT_EQ(mObserver.Take(), Events{"removed " + std::to_string(first)});
    std::vector<uint64_t> ids;
    mDatabase->GetLists(ids);
    EXPECT_EQ(ids, std::vector<uint64_t>{second});

    mDatabase->RemoveAll();
    // One event stands for the whole removal; the lists don't get one each.
    EXPECT_EQ(mObserver.Take(), Events{"all removed"});
    // The vector still holds an id from the call above, so finding it empty shows that GetLists
    // replaces the contents instead of adding to them.
    mDatabase->GetLists(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(mDatabase->GetList(second), nullptr);
}

TEST_F(ListDatabaseTest, ReorderNamesListsAndKeepsEmptyFoldersBetweenThem)
{
    MakeList(1, {});
    MakeList(2, {});
    const uint64_t ids[] = {2, 0, 1};
    const char* names[] = {"Inventory/Weapons", "Inventory/Old", "Shop"};
    mDatabase->Reorder(ids, names, 3);
    // The events follow the order of the ids passed in, and the folder at id 0 causes none.
    EXPECT_EQ(mObserver.Take(), (Events{"renamed 2", "renamed 1"}));

    std::vector<uint64_t> order;
    mDatabase->GetLists(order);
    EXPECT_EQ(order, (std::vector<uint64_t>{2, 0, 1}));
    EXPECT_STREQ(mDatabase->GetListName(2), "Inventory/Weapons");
    EXPECT_STREQ(mDatabase->GetEmptyFolderName(1), "Inventory/Old");
    // Position 0 holds a list, and a list's name is not given out as a folder's. 3 is one past the
    // end.
    EXPECT_STREQ(mDatabase->GetEmptyFolderName(0), "");
    EXPECT_STREQ(mDatabase->GetEmptyFolderName(3), "");
    EXPECT_STREQ(mDatabase->GetEmptyFolderName(-1), "");

    mDatabase->Reorder(nullptr, nullptr, 2);  // refused, nothing changes
    mDatabase->GetLists(order);
    EXPECT_EQ(order.size(), 3u);
}

// One rename: the lists that exist with their names, the list to rename, the name asked for and
// the name it must end up with.
struct RenameCase {
    const char* what;
    std::vector<std::pair<uint64_t, std::string>> existing;
    uint64_t id;
    const char* name;
    const char* expected;
};

std::vector<RenameCase> RenameCases()
{
    // Fills ids 102 to 199 with "Items (2)" to "Items (99)", so no suffix the rule may try is
    // free. The name in list 1 is in lower case because clashes ignore case.
    std::vector<std::pair<uint64_t, std::string>> taken = {{1, "items"}, {2, "Other"}};
    for (int suffix = 2; suffix <= 99; ++suffix) {
        taken.emplace_back(100 + suffix, "Items (" + std::to_string(suffix) + ")");
    }
    // With every suffix taken the result repeats an existing name, so names are not guaranteed
    // unique. In the fourth case "Items" clashes with list 1 and "(2)" is the renamed list's own
    // name, which still blocks it, giving "(3)". In the last two both lists bear the name, and
    // only a bearer with a lower id counts against the renamed one.
    return {
        {"a clash takes the first free suffix", {{1, "items"}, {2, "Other"}}, 2, "Items", "Items (2)"},
        {"all suffixes taken gives 99 anyway", taken, 2, "Items", "Items (99)"},
        {"the bearer itself keeps the name", {{1, "items"}}, 1, "ITEMS", "ITEMS"},
        {"its own current name counts as taken", {{1, "Items"}, {2, "Items (2)"}}, 2, "Items", "Items (3)"},
        {"a higher id bearing it is no clash", {{1, "Items"}, {2, "Items"}}, 1, "Items", "Items"},
        {"a lower id bearing it is", {{1, "Items"}, {2, "Items"}}, 2, "Items", "Items (2)"},
    };
}

TEST_F(ListDatabaseTest, RenamingFollowsTheClashRule)
{
    for (const RenameCase& rename : RenameCases()) {
        SCOPED_TRACE(rename.what);
        // Names left from the previous case would count as clashes.
        mDatabase->RemoveAll();
        for (const auto& [id, name] : rename.existing) {
            mDatabase->CreateListWithID(id);
            // Written straight into the list, since SetListName would add a suffix to the second
            // of two equal names and the case couldn't be set up.
            mDatabase->GetList(id)->name = StringObject::CreateFromStdString(name, mPool);  // no clash rule here
        }
        mDatabase->SetListName(rename.id, rename.name);
        EXPECT_STREQ(mDatabase->GetListName(rename.id), rename.expected);
    }
}

TEST_F(ListDatabaseTest, RenamingChangesTheSharedNameObjectInPlace)
{
    MakeList(1, {});
    mDatabase->SetListName(1, "Old");
    // The duplicate holds the same name object as the original, which the rename below writes
    // into.
    Handle<ListDatabase> copy = mDatabase->Duplicate(mPool);
    mObserver.Take();
    mDatabase->SetListName(1, "New");
    // The copy changes its name too, though it was never asked to. Code that needs independent
    // names can't rely on Duplicate for them.
    EXPECT_STREQ(copy->GetListName(1), "New");
    EXPECT_EQ(mObserver.Take(), Events{"renamed 1"});
    mDatabase->SetListName(77, "Nobody");  // unknown list: nothing told
    EXPECT_TRUE(mObserver.Take().empty());
}

TEST_F(ListDatabaseTest, NamesAreFoundWholeFirstThenByShallowestTail)
{
    MakeList(5, {});
    MakeList(3, {});
    mDatabase->SetListName(5, "Inventory/Weapons");
    mDatabase->SetListName(3, "Shop/Weapons/Swords");
    // List 3 has the lower id and "Weapons" in the middle of its path, but a tail must run to the
    // end of the name, so 5 is found. Case is ignored.
    EXPECT_EQ(mDatabase->GetListByPartialName("weapons"), 5u);
    EXPECT_EQ(mDatabase->GetListByPartialName("Weapons/Swords"), 3u);
    EXPECT_EQ(mDatabase->GetListByPartialName("Swords"), 3u);
    // A tail starts at a path component; the beginning of one is no match.
    EXPECT_EQ(mDatabase->GetListByPartialName("Inv"), 0u);
    EXPECT_EQ(mDatabase->GetListByPartialName(nullptr), 0u);
    EXPECT_EQ(mDatabase->GetListByExactName("inventory/WEAPONS"), 5u);
    // The exact lookup ignores case as well but takes no tails.
    EXPECT_EQ(mDatabase->GetListByExactName("Weapons"), 0u);
    EXPECT_TRUE(mDatabase->HasListName("shop/weapons/swords"));

    // A whole name beats a tail whatever the ids.
    MakeList(9, {});
    mDatabase->SetListName(9, "Swords");
    // "Swords" is also a tail of list 3, which has the lower id and was named earlier.
    EXPECT_EQ(mDatabase->GetListByPartialName("swords"), 9u);
}

TEST_F(ListDatabaseTest, CellsOutsideTheListReadAsTheEmptyCell)
{
    MakeList(1, {{"1", "2"}});
    // In turn: a column below 0, a column past the last, a row past the last, a row below 0 and an
    // unknown list.
    const Item* outside[] = {&mDatabase->Get(1, 0, -1), &mDatabase->Get(1, 0, 2), &mDatabase->Get(1, 1, 0),
                             &mDatabase->Get(1, -1, 0), &mDatabase->Get(2, 0, 0)};
    for (const Item* item : outside) {
        // Compared by address: each miss returns a reference to the one shared cell, so nothing is
        // created in the list.
        EXPECT_EQ(item, &ListDatabase::sEmptyValue);
    }
    EXPECT_EQ(ListDatabase::sEmptyValue.kind, Item::kNumber);
    EXPECT_EQ(ListDatabase::sEmptyValue.value.Get(mPool), 0.0);
    EXPECT_EQ(mDatabase->Get(1, 0, 1).value.Get(mPool), 2.0);
}

TEST_F(ListDatabaseTest, SetPadsTheRowWithDefaultCells)
{
    MakeList(1, {{"a", "b"}});
    // The row has cells 0 and 1, so 2, 3 and 4 are filled with the default number 0 before "f"
    // lands in 5. Observers get one event for the row, not one per cell.
    mDatabase->Set(1, Text("f"), 0, 5);
    EXPECT_EQ(Render(1), std::vector<std::string>{"a,b,0,0,0,f"});
    EXPECT_EQ(mObserver.Take(), Events{"row changed 1 0"});

    // A cell of the row itself may be the item, though padding moves the row.
    mDatabase->Set(1, mDatabase->Get(1, 0, 0), 0, 40);
    EXPECT_EQ(mDatabase->GetRowColumnCount(1, 0), 41);
    EXPECT_STREQ(mDatabase->Get(1, 0, 40).text->CString(), "a");
    mObserver.Take();

    // Padding only widens an existing row; it doesn't add rows, so a row index equal to the count
    // is ignored.
    mDatabase->Set(1, Text("x"), 1, 0);   // no such row
    mDatabase->Set(1, Text("x"), 0, -1);  // no such column
    EXPECT_TRUE(mObserver.Take().empty());
}

TEST_F(ListDatabaseTest, RowOperationsChangeRowsAndTellObservers)
{
    MakeList(1, {{"a"}, {"b"}});
    mDatabase->Push(1, Text("c"));
    mDatabase->InsertRow(1, Text("front"), 0);
    // Both -1 and an index beyond the end append. The events give the position the row really got,
    // 4 and 5, not the one asked for.
    mDatabase->InsertRow(1, Text("end"), -1);
    mDatabase->InsertRow(1, Text("far"), 99);
    EXPECT_EQ(Render(1), (std::vector<std::string>{"front", "a", "b", "c", "end", "far"}));
    EXPECT_EQ(mObserver.Take(),
              (Events{"row inserted 1 2", "row inserted 1 0", "row inserted 1 4", "row inserted 1 5"}));

    Item popped = mDatabase->Pop(1);
    EXPECT_STREQ(popped.text->CString(), "far");
    mDatabase->RemoveRow(1, 0);
    // There is no row 9, so this changes nothing and leaves no event between the neighbouring
    // ones.
    mDatabase->RemoveRow(1, 9);
    mDatabase->AppendColumn(1, Text("x"), 0);
    EXPECT_EQ(Render(1), (std::vector<std::string>{"a,x", "b", "c", "end"}));
    EXPECT_EQ(mObserver.Take(), (Events{"row removed 1 5", "row removed 1 0", "row changed 1 0"}));

    // Row 0 is "a,x" here and becomes "x". Rows left without cells by such a removal are deleted,
    // which is why the next call reports a removed row instead of a changed one.
    mDatabase->RemoveColumn(1, 0, 0);  // cells remain: the row changed
    mDatabase->RemoveColumn(1, 1, 0);  // its only cell: the row goes
    mDatabase->RemoveColumn(1, 0, 3);  // no such cell
    EXPECT_EQ(Render(1), (std::vector<std::string>{"x", "c", "end"}));
    EXPECT_EQ(mObserver.Take(), (Events{"row changed 1 0", "row removed 1 1"}));

    mDatabase->ClearList(1);
    EXPECT_EQ(mDatabase->GetListRowCount(1), 0);
    // Popping an empty list gives the default cell and tells observers nothing; only the clearing
    // shows up below.
    EXPECT_EQ(mDatabase->Pop(1).kind, Item::kNumber);  // nothing left: a default cell
    EXPECT_EQ(mObserver.Take(), Events{"cleared 1"});

    mDatabase->Push(2, Text("x"));  // unknown list
    EXPECT_TRUE(mObserver.Take().empty());
    EXPECT_EQ(mDatabase->GetRows(2), nullptr);
}

TEST_F(ListDatabaseTest, PopTakesTheFirstCellOfTheLastRow)
{
    MakeList(1, {{"a"}, {"b", "c"}});
    // The whole row goes although only "b" is handed back, so "c" is lost.
    EXPECT_STREQ(mDatabase->Pop(1).text->CString(), "b");
    EXPECT_EQ(mObserver.Take(), Events{"row removed 1 1"});
    std::vector<Row> rows(1);  // one row without cells
    mDatabase->SetRows(1, rows);
    Item popped = mDatabase->Pop(1);
    // A last row without cells has nothing to give, so a default number comes back, but the row is
    // still removed.
    EXPECT_EQ(popped.kind, Item::kNumber);
    EXPECT_EQ(mDatabase->GetListRowCount(1), 0);
}

// A move from one row to another in the list a, b, c, d, with the row order it must leave.
struct MoveCase {
    int32_t from;
    int32_t to;
    std::vector<std::string> expected;
};

TEST_F(ListDatabaseTest, MoveRowCountsTargetsAsBeforeTheMove)
{
    // The target names a gap before the move: {1, 3} puts b in front of d, which was row 3, so b
    // ends up at index 2. Target 4 is the gap after d and therefore valid, while 4 as a source is
    // not.
    const MoveCase cases[] = {
        {0, 4, {"b", "c", "d", "a"}},  // to the end
        {2, 0, {"c", "a", "b", "d"}},  // third to the front
        {1, 3, {"a", "c", "b", "d"}},
        {1, 1, {"a", "b", "c", "d"}},
        {4, 0, {"a", "b", "c", "d"}},  // from out of range
        {0, 5, {"a", "b", "c", "d"}},  // to out of range
    };
    for (const MoveCase& move : cases) {
        SCOPED_TRACE(std::to_string(move.from) + " to " + std::to_string(move.to));
        MakeList(1, {{"a"}, {"b"}, {"c"}, {"d"}});
        mDatabase->MoveRow(1, move.from, move.to);
        EXPECT_EQ(Render(1), move.expected);
        bool valid = move.from < 4 && move.to <= 4;
        // Moving row 1 to 1 changes nothing and is still reported, because both positions are
        // valid.
        EXPECT_EQ(mObserver.Take(), valid ? Events{"reordered 1"} : Events{});
    }
}

TEST_F(ListDatabaseTest, FindingNeedsColumnNamesCoveringTheColumn)
{
    MakeList(1, {{"a", "0.2"}, {"Bob", "0.100001"}});
    KS::ValueReference wanted(0.1);
    // Row 1 holds a matching value, yet the search fails: the list has no column names, so column
    // 1 isn't covered.
    EXPECT_EQ(mDatabase->FindFirstRowWithValue(1, wanted, 1), -1);
    EXPECT_EQ(mDatabase->FindFirstRowWithString(1, "bob", 0), -1);

    // This getter changes the list: it stores default names when there are none, and the same
    // search succeeds afterwards.
    EXPECT_NE(mDatabase->GetColumnNameList(1, nullptr), nullptr);  // gives default names
    // 0.100001 is 0.000001 away from 0.1 and counts as equal; the next search is about 0.0001 away
    // and doesn't. The first row's 0.2 is skipped.
    EXPECT_EQ(mDatabase->FindFirstRowWithValue(1, wanted, 1), 1);
    EXPECT_EQ(mDatabase->FindFirstRowWithValue(1, KS::ValueReference(0.1001), 1), -1);
    EXPECT_EQ(mDatabase->FindFirstRowWithValue(1, wanted, 0), -1);  // text cells never match a value
    EXPECT_EQ(mDatabase->FindFirstRowWithString(1, "bob", 0), 1);
    EXPECT_EQ(mDatabase->FindFirstRowWithString(1, "0.2", 1), -1);  // number cells never match a text
    // Two names cover columns 0 and 1 only.
    EXPECT_EQ(mDatabase->FindFirstRowWithString(1, "bob", 2), -1);
    EXPECT_EQ(mDatabase->FindFirstRowWithString(1, "bob", -1), -1);
}

TEST_F(ListDatabaseTest, ColumnNamesDefaultToNumbersAndAreKept)
{
    MakeList(1, {{"a", "b", "c"}, {"d"}});
    int32_t count = 0;
    // The first row sets the number of default names, three here; they count from 1 although
    // column indices start at 0.
    const char* const* names = mDatabase->GetColumnNameList(1, &count);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(names[0], "1");
    EXPECT_STREQ(names[2], "3");
    EXPECT_EQ(mDatabase->GetHeaderColumnCount(1), 3);

    // Three names exist, so the gap at 3 and 4 is filled with the default names "4" and "5" before
    // "Score" takes index 5.
    mDatabase->SetColumnName(1, 5, "Score");
    EXPECT_EQ(mObserver.Take(), Events{"column name 1 5"});
    names = mDatabase->GetColumnNameList(1, &count);
    ASSERT_EQ(count, 6);
    EXPECT_STREQ(names[3], "4");
    EXPECT_STREQ(names[5], "Score");
    EXPECT_EQ(mDatabase->GetColumnIndexByName(1, "SCORE"), 5);
    EXPECT_EQ(mDatabase->GetColumnIndexByName(1, "Nope"), -1);
    // A null name and a negative column are both ignored, without an event.
    mDatabase->SetColumnName(1, 0, nullptr);
    mDatabase->SetColumnName(1, -1, "x");
    EXPECT_TRUE(mObserver.Take().empty());

    // The list of names is replaced as a whole, shrinking from six to two, and a null becomes an
    // empty name instead of being skipped.
    const char* replaced[] = {"Name", nullptr};
    mDatabase->SetColumnNameList(1, replaced, 2);
    names = mDatabase->GetColumnNameList(1, &count);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names[0], "Name");
    EXPECT_STREQ(names[1], "");
    mDatabase->SetListFirstRowIsHeader(1, true);
    EXPECT_TRUE(mDatabase->GetList(1)->firstRowIsHeader);
    // One event comes from the column names and one from the header flag, both drawn as a replaced
    // list.
    EXPECT_EQ(mObserver.Take(), (Events{"replaced 1", "replaced 1"}));

    MakeList(2, {{""}});  // a first row without cells gives no names
    EXPECT_EQ(mDatabase->GetColumnNameList(2, &count), nullptr);
    // The count is written even when no names are returned, so it doesn't keep the 2 from before.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(mDatabase->GetColumnNameList(3, &count), nullptr);
}

TEST_F(ListDatabaseTest, CopyingAListOntoItselfKeepsItAndInsertingDoublesIt)
{
    MakeList(1, {{"1"}, {"2"}});
    mDatabase->SetColumnName(1, 0, "A");
    // Source and target are the same list, so the rows must survive being cleared to make room for
    // themselves.
    mDatabase->CopyFromList(1, 1, mDatabase);
    EXPECT_EQ(Render(1), (std::vector<std::string>{"1", "2"}));
    EXPECT_STREQ(mDatabase->GetColumnNameList(1, nullptr)[0], "A");

    // The source rows 1 and 2 go in at index 1, between the old rows: 1, then 1 and 2, then 2.
    // Reading the source while inserting would pick up rows just added.
    mDatabase->InsertFromList(1, 1, mDatabase, 1);
    EXPECT_EQ(Render(1), (std::vector<std::string>{"1", "1", "2", "2"}));
    mObserver.Take();

    MakeList(2, {});
    mDatabase->InsertFromList(1, 2, mDatabase, 0);  // a source without rows: nothing
    mDatabase->CopyFromList(1, 3, mDatabase);       // no source: nothing
    EXPECT_TRUE(mObserver.Take().empty());
}

TEST_F(ListDatabaseTest, CopyFromListTakesRowsNamesAndHeaderFromAnotherDatabase)
{
    Handle<ListDatabase> other(KS::ObjectTracker::GetInstance()->CreateObject<ListDatabase>(mPool));
    other->CreateListWithID(4);
    other->Push(4, Text("x"));
    // Column 1 is past the single cell, so this gives the source two names, the first of them a
    // default.
    other->SetColumnName(4, 1, "B");
    other->SetListFirstRowIsHeader(4, true);
    MakeList(1, {{"old"}});
    mDatabase->SetListName(1, "Mine");
    mDatabase->CopyFromList(1, 4, other);
    EXPECT_EQ(Render(1), std::vector<std::string>{"x"});
    // The target keeps its own name; only its contents and header flag are taken over.
    EXPECT_STREQ(mDatabase->GetListName(1), "Mine");
    EXPECT_TRUE(mDatabase->GetList(1)->firstRowIsHeader);
    // New name objects: renaming the source's column leaves the copy's.
    other->SetColumnName(4, 1, "Changed");
    EXPECT_STREQ(mDatabase->GetColumnNameList(1, nullptr)[1], "B");
    // Cells share their text objects.
    EXPECT_EQ(mDatabase->Get(1, 0, 0).text.Get(), other->Get(4, 0, 0).text.Get());
}

TEST_F(ListDatabaseTest, SortingOrdersEmptyRowsNumbersTextsAndAssets)
{
    // Covers a row without cells, numbers and texts. Texts compare with case, capitals first, so
    // "B" comes before "a".
    MakeList(1, {{"b"}, {"3"}, {""}, {"a"}, {"1"}, {"B"}});
    mDatabase->SortLowToHigh(1);
    EXPECT_EQ(Render(1), (std::vector<std::string>{"", "1", "3", "B", "a", "b"}));
    EXPECT_EQ(mObserver.Take(), Events{"reordered 1"});
    mDatabase->SortHighToLow(1);
    EXPECT_EQ(Render(1), (std::vector<std::string>{"b", "a", "B", "3", "1", ""}));

    // An asset cell sorts after every text.
    Item asset = Text("a.png");
    // Only the kind is changed; the cell keeps its text and has no asset object, so the sort has
    // to go by the kind.
    asset.kind = Item::kAsset;
    mDatabase->Push(1, asset);
    mDatabase->SortLowToHigh(1);
    EXPECT_EQ(Render(1).back(), "@a.png");
}

TEST_F(ListDatabaseTest, NaNsGoAfterEveryOtherNumberInBothDirections)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    mDatabase->CreateListWithID(1);
    std::vector<Row> rows;
    // Enough rows for the sort's partitioning to meet NaNs as pivots.
    std::srand(7);
    for (int i = 0; i < 200; ++i) {
        // Every third row is a NaN, 67 in all. Rows divisible by 17 are texts, 12 of them, and
        // four of these (0, 51, 102, 153) would have been NaNs, which leaves 63.
        double value = i % 3 == 0 ? nan : double(std::rand() % 50);
        rows.push_back(Row{i % 17 == 0 ? Text("t") : Item::Number(value)});
    }
    mDatabase->SetRows(1, rows);
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "high to low" : "low to high");
        if (descending) {
            mDatabase->SortHighToLow(1);
        } else {
            mDatabase->SortLowToHigh(1);
        }
        std::vector<double> numbers;
        for (const Row& row : *mDatabase->GetRows(1)) {
            if (row.front().kind == Item::kNumber) {
                numbers.push_back(row.front().value.Get(mPool));
            }
        }
        ASSERT_EQ(numbers.size(), 188u);  // 12 of the 200 rows are texts
        auto firstNaN = std::find_if(numbers.begin(), numbers.end(), [](double value) { return std::isnan(value); });
        // Everything from the first NaN on must be NaN, so none may be stranded among the ordinary
        // numbers.
        EXPECT_EQ(std::count_if(firstNaN, numbers.end(), [](double value) { return std::isnan(value); }),
                  numbers.end() - firstNaN);
        EXPECT_EQ(numbers.end() - firstNaN, 63);
        std::vector<double> ordered(numbers.begin(), firstNaN);
        // A descending sequence is ascending when read backwards. The NaNs are cut off first, as
        // comparisons with them are false and would make the check meaningless.
        EXPECT_TRUE(descending ? std::is_sorted(ordered.rbegin(), ordered.rend())
                               : std::is_sorted(ordered.begin(), ordered.end()));
    }
    // Texts still follow the numbers (NaNs included) low to high, and lead high to low.
    EXPECT_EQ(mDatabase->Get(1, 0, 0).kind, Item::kText);
    mDatabase->SortLowToHigh(1);
    EXPECT_EQ(mDatabase->Get(1, 199, 0).kind, Item::kText);
    // Low to high the 188 numbers fill rows 0 to 187 and the texts 188 to 199, so 187 is the last
    // number and must be a NaN.
    EXPECT_TRUE(std::isnan(mDatabase->Get(1, 187, 0).value.Get(mPool)));
}

TEST_F(ListDatabaseTest, SortingTheCellsOfOneRow)
{
    MakeList(1, {{"c", "2", "A", "1"}, {"z", "y"}});
    // Cells within a row follow the same ordering as rows: numbers, then texts with capitals
    // first. Other rows stay untouched.
    mDatabase->SortColumnsLowToHigh(1, 0);
    EXPECT_EQ(Render(1), (std::vector<std::string>{"1,2,A,c", "z,y"}));
    // "z,y" is already in this order, and the row is reported as changed all the same.
    mDatabase->SortColumnsHighToLow(1, 1);
    mDatabase->SortColumnsHighToLow(1, 2);  // no such row
    EXPECT_EQ(Render(1), (std::vector<std::string>{"1,2,A,c", "z,y"}));
    EXPECT_EQ(mObserver.Take(), (Events{"row changed 1 0", "row changed 1 1"}));
}

TEST_F(ListDatabaseTest, ShufflingPermutesAndAlwaysTells)
{
    MakeList(1, {{"only"}});
    mDatabase->ShuffleRows(1);
    EXPECT_EQ(Render(1), std::vector<std::string>{"only"});
    // A single row can't move, but observers are told anyway.
    EXPECT_EQ(mObserver.Take(), Events{"reordered 1"});

    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 30; ++i) {
        rows.push_back({std::to_string(i)});
    }
    MakeList(2, rows);
    std::vector<std::string> before = Render(2);
    // A fixed seed keeps the check that the order changed from failing by chance.
    std::srand(3);
    mDatabase->ShuffleRows(2);
    std::vector<std::string> after = Render(2);
    EXPECT_NE(after, before);
    std::sort(after.begin(), after.end());
    std::sort(before.begin(), before.end());
    // Equal once sorted, so the shuffle neither lost nor doubled a row.
    EXPECT_EQ(after, before);

    // The same seed gives the same order: the process-wide generator is used.
    MakeList(3, rows);
    MakeList(4, rows);
    std::srand(11);
    mDatabase->ShuffleRows(3);
    // Seeding again puts the generator back to where the shuffle of list 3 began.
    std::srand(11);
    mDatabase->ShuffleRows(4);
    EXPECT_EQ(Render(3), Render(4));

    // The draw itself, seeded: rows and the cells of a row come out in this order.
    std::vector<std::string> cells = {"a", "b", "c", "d", "e", "f", "g"};
    MakeList(6, {cells});
    std::srand(9);
    mDatabase->ShuffleColumns(6, 0);
    // Called after the shuffle because Drawn seeds the generator itself.
    std::vector<std::string> cellsDrawn = Drawn(cells, 9);
    std::string joined;
    for (const std::string& cell : cellsDrawn) {
        joined += (joined.empty() ? "" : ",") + cell;
    }
    EXPECT_EQ(Render(6), std::vector<std::string>{joined});
    MakeList(7, rows);
    // Taken before the shuffle, as Drawn needs the starting order to work out the result.
    const std::vector<std::string> unshuffled = Render(7);
    std::srand(5);
    mDatabase->ShuffleRows(7);
    EXPECT_EQ(Render(7), Drawn(unshuffled, 5));

    MakeList(5, {{"a"}});
    mObserver.Take();
    mDatabase->ShuffleColumns(5, 0);
    mDatabase->ShuffleColumns(5, 1);
    // The lone cell of row 0 is reported as changed; row 1 doesn't exist and adds no event.
    EXPECT_EQ(mObserver.Take(), Events{"row changed 5 0"});
}

TEST_F(ListDatabaseTest, CellTextsOfEachKind)
{
    Item number = Item::Number(3);
    Handle<StringObject> text = number.GetAsString(mPool, false);
    // Numbers are written with six decimals.
    EXPECT_STREQ(text->CString(), "3.000000");
    Item huge = Item::Number(1e300);
    // In full, 1e300 would need 301 digits, a point and six decimals, 308 characters in all; the
    // text is cut at 62.
    EXPECT_EQ(huge.GetAsString(mPool, true)->Length(), 62u);  // the formatter's limit

    Item cell = Text("hello");
    // A text cell hands out its own text object, not a copy, so changing the result in place would
    // change the cell.
    EXPECT_EQ(cell.GetAsString(mPool, true).Get(), cell.text.Get());
    cell.kind = 7;
    // 7 is none of the known kinds, so the handle is empty even though the cell holds a text.
    // Callers have to check it.
    EXPECT_FALSE(cell.GetAsString(mPool, true).Valid());
}

TEST_F(ListDatabaseTest, CopiesOfACellShareItsObjectsAndMovesLeaveTheSourceWhole)
{
    Item source = Text("shared");
    Item copy(source);
    EXPECT_EQ(copy.text.Get(), source.text.Get());
    Item moved(std::move(source));
    // A moved-from cell stays usable, so code may read the source again after moving it.
    EXPECT_TRUE(source.text.Valid());  // NOLINT: a move copies
    EXPECT_EQ(moved.text.Get(), source.text.Get());
    EXPECT_EQ(moved.kind, Item::kText);
}

TEST_F(ListDatabaseTest, DuplicateCopiesListsOrderAndTagButNoObservers)
{
    MakeList(1, {{"a"}});
    mDatabase->SetListName(1, "Items");
    const uint64_t ids[] = {1, 0};
    const char* names[] = {"Items", "Folder"};
    mDatabase->Reorder(ids, names, 2);
    mDatabase->SetSourceTag(KS::VariableSource::kProject);
    Handle<ListDatabase> copy = mDatabase->Duplicate(mPool);
    mObserver.Take();

    std::vector<uint64_t> order;
    copy->GetLists(order);
    EXPECT_EQ(order, (std::vector<uint64_t>{1, 0}));
    // The folder must keep its position in the copied order, not only its path.
    EXPECT_STREQ(copy->GetEmptyFolderName(1), "Folder");
    EXPECT_EQ(copy->GetSourceTag(), KS::VariableSource::kProject);
    // Rows are copied but the cells in them still point to the same text objects.
    EXPECT_EQ(copy->Get(1, 0, 0).text.Get(), mDatabase->Get(1, 0, 0).text.Get());

    copy->Push(1, Text("b"));
    EXPECT_EQ(mDatabase->GetListRowCount(1), 1);  // rows are the copy's own
    // The push went to the copy, which has no observers, so the original's observer hears nothing.
    EXPECT_TRUE(mObserver.Take().empty());
}

TEST_F(ListDatabaseTest, ObserversAreRegisteredOnce)
{
    RecordingObserver second;
    mDatabase->AddChangeObserver(&second);
    mDatabase->AddChangeObserver(&second);
    mDatabase->AddChangeObserver(nullptr);
    mDatabase->CreateListWithID(1);
    // Added twice but told once; a null observer is ignored, otherwise this event would go through
    // a null pointer.
    EXPECT_EQ(second.Take(), Events{"created 1"});
    mDatabase->RemoveChangeObserver(&second);
    mDatabase->CreateListWithID(2);
    // One removal is enough although the observer was added twice.
    EXPECT_TRUE(second.Take().empty());
    EXPECT_EQ(mObserver.Take(), (Events{"created 1", "created 2"}));
}

TEST_F(ListDatabaseTest, PrintWritesRowsAndCells)
{
    MakeList(1, {{"a", "2.5"}, {""}});
    testing::internal::CaptureStdout();
    mDatabase->GetList(1)->Print(mPool);
    // Each cell is followed by a space, the last one included, and a row without cells prints an
    // empty line. The number appears as 2.5 here, without the padding that GetAsString gives.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2 rows.\na 2.5 \n\n");
}

// CSV loading ------------------------------------------------------------------

class ListCsvTest : public ProjectListFixture {
protected:
    // The column names as one "|"-joined text.
    std::string ColumnNames(uint64_t id) const
    {
        const ListDatabase::List* list = mDatabase->GetList(id);
        std::string names;
        // An unknown list yields "", the same as a list without column names.
        for (size_t column = 0; list != nullptr && column < list->columnNames.size(); ++column) {
            names += (column > 0 ? "|" : "") + std::string(list->columnNames[column]->CString());
        }
        return names;
    }
};

// One load: the CSV text, whether its first line is a header, and the rows and column names that
// must result. The text is a std::string so that it can contain a NUL.
struct CsvLoadCase {
    const char* what;
    std::string csv;
    bool header;
    std::vector<std::string> rows;  // cells joined by "|"
    std::string columnNames;
};

TEST_F(ListCsvTest, FieldsBecomeNumbersAndTextsAndTheHeaderLineColumnNames)
{
    // An empty line makes no row, yet an empty first line uses up the header. In the numbers case
    // a lone space reads as 0 and 0x1A as 26, while 12abc stays a text because characters follow
    // the digits, and 1e50, too large for a 32-bit float, keeps its spelling. Number headers
    // become names through their six-decimal text.
    const CsvLoadCase cases[] = {
        {"texts", "a,b,c", false, {"a|b|c"}, ""},
        {"an empty field makes no cell", "1,,2", false, {"1|2"}, ""},
        {"quotes", "\"x, y\",z\n\"say \"\"hi\"\"\"\na\"b,c\"d", false,
         {"x, y|z", "say \"hi\"", "ab,cd"}, ""},
        {"every line end", "a\r\nb\rc\n\nd", false, {"a", "b", "c", "d"}, ""},
        {"numbers as strtof reads them", " 7 , ,-4,1e3,0x1A,inf,12abc,1e50", false,
         {"7|0|-4|1000|26|inf|12abc|1e50"}, ""},
        {"a header line", "Name,Score\nBob,3", true, {"Bob|3"}, "Name|Score"},
        {"an empty first line gives no names", "\nName,Score\nBob,3", true, {"Name|Score", "Bob|3"}, ""},
        {"number headers", "1,2\nx", true, {"x"}, "1.000000|2.000000"},
        {"a NUL ends the text", std::string("a\nb,\0c\nd", 9), false, {"a"}, ""},
        {"nothing", "", true, {}, ""},
    };
    for (const CsvLoadCase& entry : cases) {
        SCOPED_TRACE(entry.what);
        mDatabase->RemoveAll();
        mDatabase->CreateListWithID(1);
        mDatabase->SetListFirstRowIsHeader(1, entry.header);
        // Leaves four names behind, which loading must drop even when the text has no header line.
        mDatabase->SetColumnName(1, 3, "stale");
        mObserver.Take();
        mDatabase->LoadFromAsset(1, TextOf(entry.csv), Handle<KS::GameObject>());
        EXPECT_EQ(Render(1, "|"), entry.rows);
        EXPECT_EQ(ColumnNames(1), entry.columnNames);
        // Loading tells observers once, however many rows it brings and even when it brings none.
        EXPECT_EQ(mObserver.Take(), Events{"replaced 1"});
    }
    // A number read from CSV has 32-bit precision.
    mDatabase->SetListFirstRowIsHeader(1, false);
    mDatabase->LoadFromAsset(1, TextOf("0.1"), Handle<KS::GameObject>());
    // 0.1 as a 32-bit float is about 0.1000000015, so comparing with the double 0.1 would fail.
    EXPECT_EQ(mDatabase->Get(1, 0, 0).value.Get(mPool), double(0.1f));
}

TEST_F(ListCsvTest, VariableNamesBindAndNumbersWinOverThem)
{
    KS::VariableDatabase& variables = *mRoot.GetProject()->mVariables;
    uint64_t gold = variables.Create("Gold", 12.0);
    variables.Create("7", 1.0);  // a variable named like a number
    mDatabase->CreateListWithID(1);
    mDatabase->SetListFirstRowIsHeader(1, true);
    // The header says "gold" while the variable is "Gold": names are matched without regard to
    // case and then written as the variable spells them.
    mDatabase->LoadFromAsset(1, TextOf("gold,Name\nGold,7,Silver"), Handle<KS::GameObject>());
    EXPECT_EQ(ColumnNames(1), "Gold|Name");  // a bound header cell names its variable
    // "Gold" is bound to its variable, "7" is a plain number despite the variable of that name,
    // and "Silver" matches neither and stays a text.
    EXPECT_EQ(Render(1, "|"), std::vector<std::string>{"=Gold|7|Silver"});
    EXPECT_EQ(mDatabase->Get(1, 0, 0).value.GetVariableIdentifier(), gold);
    EXPECT_TRUE(mDatabase->Get(1, 0, 1).value.IsConstant());
    // The text of a bound cell is the variable's name, not its value 12.
    EXPECT_STREQ(mDatabase->Get(1, 0, 0).GetAsString(mPool, false)->CString(), "Gold");
}

TEST_F(ListCsvTest, FilesOfTheProjectBecomeAssetCellsAndOthersStayTexts)
{
    ASSERT_TRUE(AssetTest::WriteFile(mFolder / "notes.txt", "hello"));
    // This file really exists, so the field stays a text because of where the path leads and not
    // because nothing is there.
    ASSERT_TRUE(AssetTest::WriteFile(mFolder / "../outside.txt", "secret"));
    mDatabase->CreateListWithID(1);
    mDatabase->LoadFromAsset(1, TextOf("notes.txt,missing.txt,../outside.txt,readme,text:notes.txt"),
                             Handle<KS::GameObject>());
    // Only the first field names a file inside the project folder. The last one names the same
    // file behind a prefix and stays a text.
    EXPECT_EQ(Render(1, "|"), std::vector<std::string>{"@notes.txt|missing.txt|../outside.txt|readme|text:notes.txt"});
    const Item& asset = mDatabase->Get(1, 0, 0);
    // The cell refers to the asset that the project's own database gives for this path.
    EXPECT_TRUE(asset.asset.Equal(mRoot.Database()->GetAsset("notes.txt")));
    EXPECT_NE(dynamic_cast<KS::TextAsset*>(asset.asset.Get()), nullptr);
    EXPECT_FALSE(mDatabase->Get(1, 0, 2).asset.Valid());
    // The refused path is logged once; the merely missing file isn't an escape from the folder and
    // has no part in this message.
    EXPECT_EQ(mLog.Count("** Asset path \"../outside.txt\" leads outside the project folder"), 1);
    // The file lies beside the project folder, not in it, so the test deletes it itself.
    std::remove((mFolder / "../outside.txt").c_str());
}

TEST_F(ListCsvTest, AnUnknownListOrAssetChangesNothing)
{
    MakeList(1, {{"keep"}});
    // A null asset leaves the rows alone, unlike the asset without text at the end, which empties
    // the list.
    mDatabase->LoadFromAsset(1, Handle<KS::TextAsset>(), Handle<KS::GameObject>());
    mDatabase->LoadFromAsset(2, TextOf("x"), Handle<KS::GameObject>());
    EXPECT_EQ(Render(1), std::vector<std::string>{"keep"});
    EXPECT_TRUE(mObserver.Take().empty());
    // An asset without text yet reads as an empty text.
    Handle<KS::TextAsset> unread(KS::ObjectTracker::GetInstance()->CreateObject<KS::TextAsset>(mPool));
    mDatabase->LoadFromAsset(1, unread, Handle<KS::GameObject>());
    EXPECT_EQ(mDatabase->GetListRowCount(1), 0);
}

} // namespace
