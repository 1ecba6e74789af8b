/*
 * Drives the commands that edit, read, reorder and import lists held by the project, the scene or
 * an object. Each command names its list by id, source and, for an object's list, the owner's id;
 * SetUp builds one or more lists in each place directly in the databases. Tests then call commands
 * and compare the cells as text, the whole serialized state, or the number and name of undo steps.
 * Refused calls must leave that state as it was, and accepted ones must undo and redo to exactly
 * the same state.
 */
#include "api/ListCommands.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "DataCommandFixture.h"
#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetTestSupport.h"
#include "core/TempFolder.h"

namespace {

using KS::ListDatabase;
using KS::VariableSource;
using Cell = ListDatabase::ListItem;

// The commands take the source as a plain int, which also lets the tests pass numbers outside
// these three.
constexpr int kScene = int(VariableSource::kScene);
constexpr int kProject = int(VariableSource::kProject);
constexpr int kObject = int(VariableSource::kGameObject);

// Project: "Inventory" of rows [1, "sword"], [2, "shield"], [3]. Scene:
// "Names" of one row ["Ann"]. Hero: "Loot" of one row [5].
class ListCommandsTest : public DataCommandFixture {
protected:
    void SetUp() override
    {
        // Comes first, because the project, the scene's lists and mHero used below are the base
        // fixture's.
        DataCommandFixture::SetUp();
        ListDatabase& project = *Project().mLists;
        mInventory = project.CreateList();
        project.SetListName(mInventory, "Inventory");
        // Push adds a row and AppendColumn widens the row at the given index. The third row stays
        // one cell wide, so tests have rows of unequal width to work with.
        project.Push(mInventory, Cell::Number(1));
        project.AppendColumn(mInventory, Cell::Text("sword", mRoot.Pool()), 0);
        project.Push(mInventory, Cell::Number(2));
        project.AppendColumn(mInventory, Cell::Text("shield", mRoot.Pool()), 1);
        project.Push(mInventory, Cell::Number(3));
        mNames = SceneLists().CreateList();
        SceneLists().SetListName(mNames, "Names");
        SceneLists().Push(mNames, Cell::Text("Ann", mRoot.Pool()));
        mLoot = mHero->GetLists()->CreateList();
        mHero->GetLists()->SetListName(mLoot, "Loot");
        mHero->GetLists()->Push(mLoot, Cell::Number(5));
        // The value 10 is what a cell holding this variable must read as.
        mGold = Project().mVariables->Create("Gold", 10.0);
    }
    uint64_t Hero() const { return mHero->GetUniqueID(); }
    // Row by row, "|" between rows: numbers, "@name" for variables, texts quoted.
    std::string Cells(uint64_t list, int source, uint64_t owner = 0) const
    {
        std::string cells;
        for (int row = 0; row < GetListRowCount(list, source, owner); ++row) {
            cells += row == 0 ? "" : "|";
            // The width is asked for again in each row, since rows of one list can differ:
            // Inventory has widths 2, 2 and 1.
            for (int column = 0; column < GetListColumnCount(row, list, source, owner); ++column) {
                cells += column == 0 ? "" : ",";
                switch (GetListEntryType(row, column, list, source, owner)) {
                case kListEntryNumber: {
                    char number[32];
                    // "%g" drops trailing zeros, so 1.0 is written as 1 and 4.5 stays 4.5.
                    std::snprintf(number, sizeof number, "%g", GetListEntryValue(row, column, list, source, owner));
                    cells += number;
                    break;
                }
                case kListEntryVariable:
                    cells += std::string("@") + GetListEntryVariable(row, column, list, source, owner).name;
                    break;
                // Texts land here, and so does an asset cell, because its type is reported as
                // text.
                default:
                    cells += std::string("'") + GetListEntryString(row, column, list, source, owner) + "'";
                }
            }
        }
        return cells;
    }

    // Zero names no list, so an id that SetUp failed to fill would reach nothing.
    uint64_t mInventory = 0;
    uint64_t mNames = 0;
    uint64_t mLoot = 0;
    uint64_t mGold = 0;
};

TEST_F(ListCommandsTest, EachChangeIsOneNamedStepThatUndoesAndRedoesByteForByte)
{
    const uint64_t ids[] = {mInventory};
    const char* names[] = {"Inventory"};
    // The slash puts the list into a folder: the name "Shop/Inventory" is the only difference
    // between the old and new order passed to the reorder.
    const char* moved[] = {"Shop/Inventory"};
    VariableRecord gold{};
    // The id alone picks the variable; its name is looked up when the cell is read back.
    gold.id = mGold;
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* step;
        // Set for the two shuffles, whose outcome is not fixed and may even equal the starting
        // order.
        bool random;
    };
    const Case cases[] = {
        {"a new list", [&] { CreateNewList("Quests", kScene, 0); }, "Create list", false},
        {"a new list of an object", [&] { CreateNewList(nullptr, kObject, Hero()); }, "Create list", false},
        {"a rename", [&] { SetListName("Bag", mInventory, kProject, 0); }, "Rename list", false},
        {"a row moved to the end", [&] { ListMoveRow(0, 3, mInventory, kProject, 0); }, "Move list row", false},
        {"a row appended", [&] { ListInsertRow(-1, mInventory, kProject, 0, 7); }, "Insert list row", false},
        {"a row inserted", [&] { ListInsertRow(1, mInventory, kProject, 0, 7); }, "Insert list row", false},
        {"a column", [&] { ListInsertColumnToAllRows(mInventory, kProject, 0); }, "Insert list column", false},
        {"a number", [&] { SetListEntryValue(1, 1, mInventory, kProject, 0, 4.5); }, "Set entry value", false},
        {"a variable", [&] { SetListEntryVariable(0, 0, mInventory, kProject, 0, gold); }, "Set list entry", false},
        {"a text past the row's end", [&] { SetListEntryString(2, 2, "helmet", mInventory, kProject, 0); },
         "Set list entry", false},
        {"a cell removed", [&] { RemoveEntry(0, 0, mInventory, kProject, 0); }, "Remove list entry", false},
        {"a row removed", [&] { RemoveRow(1, mInventory, kProject, 0); }, "Remove list row", false},
        {"a list removed", [&] { RemoveList(mInventory, kProject, 0); }, "Remove list", false},
        {"an object's list removed", [&] { RemoveList(mLoot, kObject, Hero()); }, "Remove list", false},
        {"a sort", [&] { SortListRows(-1, mInventory, kProject, 0); }, "Sort rows", false},
        {"a shuffle", [&] { ListShuffleRows(mInventory, kProject, 0); }, "Shuffle rows", true},
        {"a row's shuffle", [&] { ListShuffleColumns(0, mInventory, kProject, 0); }, "Shuffle columns", true},
        {"an object's cell", [&] { SetListEntryValue(0, 0, mLoot, kObject, Hero(), 6); }, "Set entry value", false},
        {"a move into a folder", [&] { ReorderListDatabase(kProject, 0, ids, names, 1, ids, moved, 1); },
         "Change lists", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Reordering is the one change here that also logs a usage event; the others must log
        // nothing.
        const bool reorder = std::string(test.step) == "Change lists";
        ExpectOneStepRoundTrip(test.change, test.step,
                               reorder ? std::vector<std::string>{"List_reorder"} : std::vector<std::string>{},
                               test.random);
        // The round trip ends with the change applied. Taking it back lets the next case start
        // from the lists of SetUp, so "Inventory" is there again after the case that removes it.
        mRoot.Undo().UndoLastCheckpoint();
    }
}

// A removed list comes back in its place, not after the others.
TEST_F(ListCommandsTest, AnUndoneRemovalPutsTheListBackInItsPlace)
{
    // A second list is needed to tell places apart: if the undo appended Names at the end, the
    // order would be Later, Names.
    const uint64_t later = SceneLists().CreateList();
    SceneLists().SetListName(later, "Later");
    const std::string before = mRoot.SerializedScene();
    RemoveList(mNames, kScene, 0);
    Undo();
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
    ListNames names = GetListNamesAndEmptyFolders(kScene, 0);
    ASSERT_EQ(names.count, 2);
    EXPECT_STREQ(names.records[0].name, "Names");
    EXPECT_STREQ(names.records[1].name, "Later");
    // The names belong to the returned records, so they are released only after the last
    // comparison has read them.
    ReleaseListNames(names);
}

TEST_F(ListCommandsTest, InsertedRowsAreAsWideAsTheWidestRow)
{
    // Row 0 has two cells, so writing column 3 pads column 2 with 0 and makes this the widest row,
    // with four cells. The row appended next therefore becomes 7,0,0,0, while the shorter rows
    // keep their widths.
    SetListEntryValue(0, 3, mInventory, kProject, 0, 9);
    ListInsertRow(-1, mInventory, kProject, 0, 7);
    EXPECT_EQ(Cells(mInventory, kProject), "1,'sword',0,9|2,'shield'|3|7,0,0,0");
    ListInsertRow(0, mInventory, kProject, 0, 8);
    EXPECT_EQ(Cells(mInventory, kProject).substr(0, 8), "8,0,0,0|");
    const uint64_t empty = CreateNewList("Empty", kScene, 0);
    // With no row to take a width from, the new row still gets one cell for its value.
    ListInsertRow(-1, empty, kScene, 0, 4);
    EXPECT_EQ(Cells(empty, kScene), "4");
    const std::string before = State();
    ListInsertRow(3, empty, kScene, 0, 4);  // past the end
    // Only -1 stands for the end; other negative rows are refused rather than treated as an
    // append.
    ListInsertRow(-2, empty, kScene, 0, 4);
    EXPECT_EQ(State(), before);
}

TEST_F(ListCommandsTest, TypingAndRenamingMergeIntoOneStep)
{
    const std::string original = Cells(mInventory, kProject);
    // Stands for three keystrokes in one cell. They share a step, so a single undo goes back to
    // "sword" and not to "ax".
    for (const char* typed : {"a", "ax", "axe"}) {
        SetListEntryString(0, 1, typed, mInventory, kProject, 0);
    }
    EXPECT_EQ(Steps(), 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Set list entry");
    Undo();
    EXPECT_EQ(Cells(mInventory, kProject), original);
    Redo();
    EXPECT_EQ(GetListEntryString(0, 1, mInventory, kProject, 0), std::string("axe"));
    EXPECT_EQ(GetListEntryValue(0, 0, mInventory, kProject, 0), 1.0) << "the number part stays";

    // Ends the step that was open for typing, so the rename below starts a new one.
    CloseUndoCheckpoint();
    SetListName("Bag", mInventory, kProject, 0);
    // Joins the step the rename opened, although it edits a cell: the count is 2, one for the
    // typing and one for both changes here, and the step keeps the name "Rename list". One undo
    // then restores both the name and the number 3 in the last row.
    SetListEntryString(2, 0, "gem", mInventory, kProject, 0);
    EXPECT_EQ(Steps(), 2);
    EXPECT_STREQ(GetLastUndoOperation(), "Rename list");
    Undo();
    EXPECT_STREQ(GetListName(mInventory, kProject, 0), "Inventory");
    EXPECT_EQ(GetListEntryType(2, 0, mInventory, kProject, 0), kListEntryNumber);
}

TEST_F(ListCommandsTest, TypingInADuplicatesListIsAStepApartFromTheOriginals)
{
    DuplicateObject(Hero());
    ASSERT_GE(GetSelectedCount(), 1);
    const uint64_t copy = GetSelectedID(0);  // the copy of the hero, then its sword's
    // List ids are unique only within one database, so mLoot names two lists here and the owner
    // tells them apart.
    ASSERT_EQ(GetListRowCount(mLoot, kObject, copy), 1) << "the copy's list keeps its id";
    // Keeps the typing below out of the step made by the duplication.
    CloseUndoCheckpoint();
    const std::string before = State();
    SetListEntryString(0, 0, "ring", mLoot, kObject, Hero());
    const std::string typedInHero = State();
    // Same list id, row and column as the write before, with only the owner different. If merging
    // ignored the owner, both texts would fall into one step and the first undo would take back
    // both.
    SetListEntryString(0, 0, "coin", mLoot, kObject, copy);
    const std::string typedInBoth = State();
    Undo();
    EXPECT_EQ(EditorTestRoot::Difference(typedInHero, State()), "") << "only the copy's typing undone";
    Undo();
    EXPECT_EQ(EditorTestRoot::Difference(before, State()), "");
    Redo();
    Redo();
    EXPECT_EQ(EditorTestRoot::Difference(typedInBoth, State()), "");
}

TEST_F(ListCommandsTest, SortDirectionZeroRecordsAStepThatChangesNothing)
{
    // Direction -1 sorts downwards, which puts the row of 3 first.
    SortListRows(-1, mInventory, kProject, 0);
    const std::string sorted = State();
    SortListRows(0, mInventory, kProject, 0);
    EXPECT_STREQ(GetLastUndoOperation(), "Sort rows");
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(State(), sorted);
    // Takes back the step that changed nothing, so the rows stay 3, 2, 1. Had the zero sort
    // recorded no step, this undo would have restored 1, 2, 3.
    Undo();
    EXPECT_EQ(State(), sorted);
    EXPECT_EQ(Cells(mInventory, kProject), "3|2,'shield'|1,'sword'");
}

TEST_F(ListCommandsTest, CellsAreReadByKind)
{
    Cell asset;
    asset.kind = Cell::kAsset;
    asset.text = KS::StringObject::CreateFromCString("Images/Gem.png", mRoot.Pool());
    // Written straight into the database at row 2, column 1, one past the end of that row, since
    // the cell commands used here write numbers, variables and texts.
    Project().mLists->Set(mInventory, asset, 2, 1);
    EXPECT_EQ(GetListEntryType(2, 1, mInventory, kProject, 0), kListEntryText);
    EXPECT_STREQ(GetListEntryString(2, 1, mInventory, kProject, 0), "Images/Gem.png");
    EXPECT_EQ(GetListEntryValue(2, 1, mInventory, kProject, 0), 0.0);

    VariableRecord gold{};
    gold.id = mGold;
    SetListEntryVariable(1, 0, mInventory, kProject, 0, gold);
    EXPECT_EQ(GetListEntryType(1, 0, mInventory, kProject, 0), kListEntryVariable);
    // The cell refers to the variable instead of holding a number of its own, so the value is
    // looked up in it.
    EXPECT_EQ(GetListEntryValue(1, 0, mInventory, kProject, 0), 10.0) << "the variable's present value";
    const VariableRecord read = GetListEntryVariable(1, 0, mInventory, kProject, 0);
    EXPECT_STREQ(read.name, "Gold");
    EXPECT_EQ(read.id, mGold);
    EXPECT_EQ(GetListEntryVariable(0, 1, mInventory, kProject, 0).id, 0u) << "a text holds none";
    // A number cell has no text and reads as an empty string, not as null, so callers can use the
    // result directly.
    EXPECT_STREQ(GetListEntryString(0, 0, mInventory, kProject, 0), "");
    EXPECT_EQ(GetListEntryType(9, 9, mInventory, kProject, 0), kListEntryNumber) << "outside the list";

    EXPECT_EQ(GetListMaxColumnCount(mInventory, kProject, 0), 2);
    // Naming column 3 makes the header four columns wide while the widest row still has two cells.
    SetListColumnName(3, "Price", mInventory, kProject, 0);
    EXPECT_EQ(GetListMaxColumnCount(mInventory, kProject, 0), 4) << "the header counts";
    // A column without a name is shown by its number counted from one, so column 0 reads "1". Past
    // the header's end the answer is null instead.
    EXPECT_STREQ(GetListColumnName(0, mInventory, kProject, 0), "1");
    EXPECT_STREQ(GetListColumnName(3, mInventory, kProject, 0), "Price");
    EXPECT_EQ(GetListColumnName(4, mInventory, kProject, 0), nullptr);
}

TEST_F(ListCommandsTest, TheOrderIsListedAndReorderedOnlyWhole)
{
    ListDatabase& lists = *Project().mLists;
    const uint64_t b = CreateNewList("B", kProject, 0);
    // An entry with id 0 is an empty folder, known only by its name. It counts in the order but
    // not as a list, hence 2 lists and 3 entries.
    lists.Reorder(std::vector<uint64_t>{mInventory, b, 0}.data(),
                  std::vector<const char*>{"Inventory", "B", "Folder"}.data(), 3);
    EXPECT_EQ(GetListCount(kProject, 0), 2);
    EXPECT_EQ(GetListAndEmptyFoldersCount(kProject, 0), 3);
    EXPECT_EQ(GetListID(1, kProject, 0), b);
    // The folder at index 2 and the positions outside the order all read as 0, so 0 alone does not
    // tell a caller which it is.
    EXPECT_EQ(GetListID(2, kProject, 0), 0u);
    EXPECT_EQ(GetListID(3, kProject, 0), 0u);
    EXPECT_EQ(GetListID(-1, kProject, 0), 0u);
    ListNames listed = GetListNamesAndEmptyFolders(kProject, 0);
    ASSERT_EQ(listed.count, 3);
    EXPECT_STREQ(listed.records[2].name, "Folder");
    EXPECT_EQ(listed.records[2].id, 0u);
    EXPECT_EQ(listed.source, kProject);
    ReleaseListNames(listed);
    // Source 2 has no lists to give, and the empty result is released like a filled one.
    listed = GetListNamesAndEmptyFolders(2, 0);
    EXPECT_EQ(listed.count, 0);
    ReleaseListNames(listed);

    // The order the project has now. A reorder must state it correctly as the old order before a
    // new one is accepted.
    const uint64_t ids[] = {mInventory, b, 0};
    const char* names[] = {"Inventory", "B", "Folder"};
    const uint64_t one[] = {b, 0};
    // Has the right count, but b takes the place of mInventory; accepting it would drop a list
    // from the order.
    const uint64_t twice[] = {b, b, 0};
    // Swaps the two lists compared with the present order, as a caller would that had read the
    // order before someone changed it.
    const uint64_t stale[] = {b, mInventory, 0};
    const uint64_t stranger[] = {mNames, b, 0};
    const uint64_t reordered[] = {0, b, mInventory};
    const char* nullName[] = {"Folder", nullptr, "Inventory"};
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"one fewer", [&] { ReorderListDatabase(kProject, 0, ids, names, 3, one, names + 1, 2); }},
        {"a duplicate standing in", [&] { ReorderListDatabase(kProject, 0, ids, names, 3, twice, names, 3); }},
        {"a stale old order", [&] { ReorderListDatabase(kProject, 0, stale, names, 3, reordered, names, 3); }},
        {"another database's id", [&] { ReorderListDatabase(kProject, 0, ids, names, 3, stranger, names, 3); }},
        {"a null name", [&] { ReorderListDatabase(kProject, 0, ids, names, 3, reordered, nullName, 3); }},
        {"null arrays", [&] { ReorderListDatabase(kProject, 0, nullptr, nullptr, 3, nullptr, nullptr, 3); }},
        {"negative counts", [&] { ReorderListDatabase(kProject, 0, ids, names, -3, reordered, names, -3); }},
        {"a huge count", [&] { ReorderListDatabase(kProject, 0, ids, names, 3, reordered, names, INT_MAX); }},
    };
    // Empties the recorder first, so the checks in the loop see only what the refused calls log.
    mEvents->Take();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ExpectNoChange(test.call);
        EXPECT_TRUE(mEvents->Take().empty());
    }
}

TEST_F(ListCommandsTest, HostileCallsChangeNothing)
{
    VariableRecord gold{};
    gold.id = mGold;
    // Gathers the commands that take a row or column. For ListMoveRow the two numbers are the
    // source row and the target row.
    auto everyCommand = [&](uint64_t list, int source, uint64_t owner, int row, int column) {
        ListMoveRow(row, column, list, source, owner);
        ListInsertRow(row, list, source, owner, 1);
        SetListEntryValue(row, column, list, source, owner, 1);
        SetListEntryVariable(row, column, list, source, owner, gold);
        SetListEntryString(row, column, "X", list, source, owner);
        RemoveEntry(row, column, list, source, owner);
        RemoveRow(row, list, source, owner);
        ListShuffleColumns(row, list, source, owner);
    };
    // The id is read while the object still exists, because mSword is cleared right after the
    // removal.
    const uint64_t deleted = mSword->GetUniqueID();
    mRoot.Scene()->RemoveObject(mSword);
    mSword.Clear();
    mRoot.RunFrames(1);
    struct Case {
        const char* what;
        uint64_t list;
        int source;
        uint64_t owner;
        int row;
        int column;
    };
    const Case cases[] = {
        {"a stale list", mInventory + 1, kProject, 0, 0, 0},
        {"list 0", 0, kProject, 0, 0, 0},
        {"list all ones", ~uint64_t(0), kProject, 0, 0, 0},
        {"another database's list", mNames, kProject, 0, 0, 0},
        {"a deleted owner", mLoot, kObject, deleted, 0, 0},
        {"owner 0", mLoot, kObject, 0, 0, 0},
        {"owner all ones", mLoot, kObject, ~uint64_t(0), 0, 0},
        {"an owner of another class", mLoot, kObject, mRoot.Scene()->GetUniqueID(), 0, 0},
        {"the system source", mInventory, 2, 0, 0, 0},
        {"the action source", mInventory, 4, 0, 0, 0},
        {"a source out of range", mInventory, INT_MIN, 0, 0, 0},
        {"huge indices", mInventory, kProject, 0, INT_MAX, INT_MAX},
        {"negative indices", mInventory, kProject, 0, INT_MIN, -1},
        {"a row past the end", mInventory, kProject, 0, 4, 0},
        {"a huge column", mInventory, kProject, 0, 4, 1 << 24},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // In these cases the list is real and only the position is wrong. Commands on the whole
        // list, such as sorting or removing it, would rightly succeed and are left out.
        if (test.source == kProject && test.list == mInventory) {
            // A list the commands reach, at positions outside it: the state stays, whatever steps are recorded.
            const std::string before = State();
            everyCommand(test.list, test.source, test.owner, test.row, test.column);
            EXPECT_EQ(EditorTestRoot::Difference(before, State()), "");
            continue;
        }
        ExpectNoChange([&] {
            everyCommand(test.list, test.source, test.owner, test.row, test.column);
            SetListColumnName(0, "X", test.list, test.source, test.owner);
            SetListName("X", test.list, test.source, test.owner);
            RemoveList(test.list, test.source, test.owner);
            SortListRows(1, test.list, test.source, test.owner);
            ListShuffleRows(test.list, test.source, test.owner);
            ListInsertColumnToAllRows(test.list, test.source, test.owner);
            // Creating a list takes no list id, so with the project as source it would work and
            // change the state. With the other sources in these cases there is no valid place for
            // a list, and 0 comes back.
            if (test.source != kProject) {
                EXPECT_EQ(CreateNewList("X", test.source, test.owner), 0u);
            }
        });
        // The reading commands must cope with the same bad ids: no rows, no name, and an empty
        // text.
        EXPECT_EQ(GetListRowCount(test.list, test.source, test.owner), 0);
        EXPECT_EQ(GetListName(test.list, test.source, test.owner), nullptr);
        EXPECT_STREQ(GetListEntryString(0, 0, test.list, test.source, test.owner), "");
    }
    // A write past a row's end pads the row, but never unboundedly.
    ExpectNoChange([&] {
        SetListEntryValue(0, 1 << 24, mInventory, kProject, 0, 1);
        // Row 0 has two cells, so this column is one further than a single write may reach.
        SetListEntryString(0, 2 + kListColumnGrowth, "X", mInventory, kProject, 0);
        SetListColumnName(1 << 24, "X", mInventory, kProject, 0);
    });
    // The furthest column allowed: the row grows from 2 cells to 2 + kListColumnGrowth, which is
    // exactly kListColumnGrowth new ones.
    SetListEntryValue(0, 1 + kListColumnGrowth, mInventory, kProject, 0, 1);
    EXPECT_EQ(GetListColumnCount(0, mInventory, kProject, 0), 2 + kListColumnGrowth);
}

TEST_F(ListCommandsTest, ImportsReadProjectFilesOnly)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    std::filesystem::create_directories(folder / "Project");
    ASSERT_TRUE(AssetTest::WriteFile(folder / "Project/Prices.csv", "Item,Price\nsword,10\nshield,4\n"));
    // Lies beside the project folder, so "../Outside.csv" names a file that exists. Its refusal is
    // then due to where it lies, not to a failed read.
    ASSERT_TRUE(AssetTest::WriteFile(folder / "Outside.csv", "secret,1\n"));
    mRoot.Root().Get<KS::AssetDatabase>()->mRootFolder = folder / "Project/";
    ASSERT_TRUE(SetDebugLogFile((folder / "debug").c_str()));
    // Reads the log's line count, so that the loop below can tell that each refusal adds exactly
    // one line.
    auto lines = [] {
        DebugLogInfo info{};
        GetDebugLogInfo(&info);
        return info.lineCount;
    };

    const int32_t steps = Steps();
    ListImportAsset("Prices.csv", "Prices", kScene, 0, true, true);
    // Index 1, since the scene already has Names at index 0.
    const uint64_t prices = GetListID(1, kScene, 0);
    ASSERT_NE(prices, 0u);
    EXPECT_STREQ(GetListName(prices, kScene, 0), "Prices");
    // The file's first line became the column names, so only two rows remain, and 10 and 4 arrive
    // as numbers, not texts.
    EXPECT_EQ(Cells(prices, kScene), "'sword',10|'shield',4");
    EXPECT_STREQ(GetListColumnName(1, prices, kScene, 0), "Price");
    EXPECT_TRUE(ListIsLinkedToAsset(prices, kScene, 0));
    EXPECT_EQ(Steps(), steps) << "an import records no step";

    for (const char* refused : {"../Outside.csv", "Missing.csv"}) {
        SCOPED_TRACE(refused);
        const int32_t before = lines();
        ExpectNoChange([&] { ListImportAsset(refused, "Refused", kScene, 0, false, false); });
        EXPECT_EQ(lines(), before + 1) << "one designer line";
    }
    ExpectNoChange([&] { ListImportAsset(nullptr, "Null", kScene, 0, false, false); });
}

TEST_F(ListCommandsTest, ALinkedListRemovedAndUndoneFollowsItsFileAgain)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    ASSERT_TRUE(AssetTest::WriteFile(folder / "Prices.csv", "Item,Price\nsword,10\n"));
    mRoot.Root().Get<KS::AssetDatabase>()->mRootFolder = folder / "";
    ListImportAsset("Prices.csv", "Prices", kScene, 0, true, true);
    const uint64_t prices = GetListID(1, kScene, 0);
    ASSERT_TRUE(ListIsLinkedToAsset(prices, kScene, 0));
    // Leaves the list removed, so the undo that follows is what brings it back. The id taken
    // before the removal must still find it, and the link to the file must return along with the
    // cells.
    ExpectOneStepRoundTrip([&] { RemoveList(prices, kScene, 0); }, "Remove list", {});
    ::Undo();
    EXPECT_TRUE(ListIsLinkedToAsset(prices, kScene, 0));
}

TEST_F(ListCommandsTest, AGameChangesItsOwnListsAndTheEditorsStepsStay)
{
    // Recorded before the game starts; the end of the test undoes and redoes this very step.
    SetListEntryValue(0, 0, mInventory, kProject, 0, 9);
    const std::string editor = State();
    {
        // While this object lives, the commands reach the game's project and scene instead of the
        // editor's. The block ends it before the editor's state is compared.
        Game game(mRoot);
        RemoveList(mNames, kScene, 0);
        EXPECT_EQ(game.Scene()->GetListDatabase()->GetList(mNames), nullptr);
        SetListEntryString(0, 1, "axe", mInventory, kProject, 0);
        EXPECT_STREQ(game.Project().mLists->Get(mInventory, 0, 1).text->CString(), "axe");
        EXPECT_EQ(Steps(), 1) << "a game keeps no undo";
    }
    EXPECT_EQ(EditorTestRoot::Difference(editor, State()), "");
    // The step still holds the editor's values: the cell goes back to 1 and then to 9, untouched
    // by the removal and the text written during the game.
    Undo();
    EXPECT_EQ(GetListEntryValue(0, 0, mInventory, kProject, 0), 1.0);
    Redo();
    EXPECT_EQ(GetListEntryValue(0, 0, mInventory, kProject, 0), 9.0);
}

} // namespace
