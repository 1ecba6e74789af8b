/*
 * Runs ManipulateListAction on small project lists and compares the outcome as text. MakeList
 * turns rows of strings into a list, RunOn starts a script with a single configured action on it,
 * and Dump writes the list back in the same notation, so a case is a before, an operation and an
 * after. Results that the action stores go to a global variable called Out, which starts at -7 so
 * that an untouched destination can be told from a stored 0. Further tests cover linked values,
 * copies between lists, the inspector's fields, the log and the archive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "actions/LogicActionScene.h"
#include "actions/ManipulateListAction.h"
#include "actions/RepeatForEachAction.h"
#include "core/FieldInstance.h"
#include "core/StringObject.h"

namespace {

using KS::ActionSequence;
using KS::GameObject;
using KS::Handle;
using KS::ListDatabase;
using KS::ListReference;
using KS::ManipulateListAction;
using KS::ValueReference;
using ListItem = ListDatabase::ListItem;
using Op = ManipulateListAction;

// The helpers share one scene per test, so lists and globals pile up over the cases of a table.
// Each case therefore makes new lists, and a test that looks at Out has to set it back itself.
class ManipulateListTest : public ::testing::Test {
protected:
    // A project list named name whose rows hold the cells; a text cell is written "'text".
    ListReference MakeList(const char* name, const std::vector<std::vector<std::string>>& rows)
    {
        ListDatabase& lists = Lists();
        const uint64_t id = lists.CreateList();
        lists.SetListName(id, name);
        for (size_t r = 0; r < rows.size(); ++r) {
            // The first cell creates the row at the end of the list, and the remaining cells are
            // set into it by position, so row r must exist before the inner loop starts. A row
            // given with no cells becomes one cell holding 0.
            lists.InsertRow(id, Cell(rows[r].empty() ? "0" : rows[r][0]), -1);
            for (size_t c = 1; c < rows[r].size(); ++c) {
                lists.Set(id, Cell(rows[r][c]), int32_t(r), int32_t(c));
            }
        }
        return lists.GetListReference(id, Handle<GameObject>());
    }
    ListItem Cell(const std::string& text) const
    {
        // The leading quote only marks the kind and is not stored, so "'b" becomes the text b.
        // Anything else has to parse as a number, because std::stod throws when it cannot convert.
        return text[0] == '\'' ? ListItem::Text(text.c_str() + 1, mGame.Pool()) : ListItem::Number(std::stod(text));
    }
    // Rows joined by "|", cells by ",", numbers as %g.
    std::string Dump(const ListReference& list)
    {
        std::string out;
        const ListDatabase& lists = Lists();
        for (int32_t r = 0; r < lists.GetListRowCount(list.GetListID()); ++r) {
            out += r > 0 ? "|" : "";
            for (int32_t c = 0; c < lists.GetRowColumnCount(list.GetListID(), r); ++c) {
                const ListItem& cell = lists.Get(list.GetListID(), r, c);
                char number[32];
                // The cell's value is evaluated through the pool at the time of the dump, so a
                // cell linked to a variable prints the variable's present number. The result is
                // used only if the cell is not text.
                std::snprintf(number, sizeof(number), "%g", cell.value.Get(mGame.Pool()));
                out += (c > 0 ? "," : "") + (cell.kind == ListItem::kText ? "'" + std::string(cell.text->CString())
                                                                          : std::string(number));
            }
        }
        return out;
    }
    ListDatabase& Lists() const { return *mGame.GetProject().mLists; }

    // One action on list, configured, run once in a sequence.
    Handle<ManipulateListAction> RunOn(const ListReference& list, int32_t operation,
                                       const std::function<void(ManipulateListAction&)>& configure = {})
    {
        Handle<ActionSequence> script = mGame.NewSequence();
        Handle<ManipulateListAction> action = LogicActionScene::Append<ManipulateListAction>(script);
        action->SetList(list);
        action->SetOperation(operation);
        // Out is the default value of every action here, so operations that store a result write
        // to it without further setup. It is created at -7 the first time and only bound
        // afterwards, which keeps what it holds.
        action->SetValue(mGame.Globals().Exists("Out") ? mGame.Bound("Out") : mGame.Global("Out", -7.0));
        // This comes last so that configure can replace any default set above, as the inserting
        // cases do with the value. An empty function, which is what nullptr in the tables turns
        // into, leaves the defaults alone.
        if (configure) {
            configure(*action);
        }
        mGame.Start(script);
        return action;
    }

    LogicActionScene mGame{KS::AppRoot::kModePlayer, true};
};

// Each operation on the list [[3,'b], [1], [2,5,4]], by its result and what it stores.
TEST_F(ManipulateListTest, OperationsChangeAndReadTheList)
{
    struct Case {
        const char* name;
        int32_t operation;
        std::function<void(ManipulateListAction&)> configure;
        const char* rows;
        double out;  // the destination variable afterwards; starts at -7
    };
    // Both helpers return a function that is called long after they have returned, so the inner
    // lambdas capture the numbers by value. Rows and columns are given to the action counting from
    // 1.
    const auto row = [](double value) { return [value](ManipulateListAction& a) { a.SetRow(ValueReference(value)); }; };
    const auto at = [](double r, double c) {
        return [r, c](ManipulateListAction& a) {
            a.SetRow(ValueReference(r));
            a.SetColumn(ValueReference(c));
        };
    };
    // Some outcomes hang on the start list. Row 2 has a single cell, so removing that cell takes
    // the row away, and writing 8 to its column 3 fills the gap with 0, giving 1,0,8. Sorting rows
    // compares their first cells 3, 1 and 2 and moves whole rows. Row 2.9 is cut to 2, not rounded
    // to 3.
    const Case cases[] = {
        {"add at top", Op::kAddRow, [](ManipulateListAction& a) { a.SetValue(ValueReference(9.0)); },
         "9|3,'b|1|2,5,4", -7},
        {"add at bottom", Op::kAddRow,
         [](ManipulateListAction& a) {
             a.SetPlacement(Op::kBottom);
             a.SetValue(ValueReference(9.0));
         },
         "3,'b|1|2,5,4|9", -7},
        {"add before row 2.9 (row 2)", Op::kAddRow,
         [](ManipulateListAction& a) {
             a.SetPlacement(Op::kRowIndex);
             a.SetRow(ValueReference(2.9));
             a.SetValue(ValueReference(9.0));
         },
         "3,'b|9|1|2,5,4", -7},
        {"add at row 0 appends", Op::kAddRow,
         [](ManipulateListAction& a) {
             a.SetPlacement(Op::kRowIndex);
             a.SetRow(ValueReference(0.0));
             a.SetValue(ValueReference(9.0));
         },
         "3,'b|1|2,5,4|9", -7},
        {"remove top", Op::kRemoveRow, nullptr, "1|2,5,4", -7},
        {"remove bottom", Op::kRemoveRow, [](ManipulateListAction& a) { a.SetPlacement(Op::kBottom); }, "3,'b|1", -7},
        {"remove row 0 removes nothing", Op::kRemoveRow,
         [](ManipulateListAction& a) {
             a.SetPlacement(Op::kRowIndex);
             a.SetRow(ValueReference(0.0));
         },
         "3,'b|1|2,5,4", -7},
        {"sort low to high", Op::kSortRows, nullptr, "1|2,5,4|3,'b", -7},
        {"sort high to low", Op::kSortRows, [](ManipulateListAction& a) { a.SetSortDirection(Op::kHighToLow); },
         "3,'b|2,5,4|1", -7},
        {"sort direction 2 changes nothing", Op::kSortRows, [](ManipulateListAction& a) { a.SetSortDirection(2); },
         "3,'b|1|2,5,4", -7},
        {"sort the cells of row 3", Op::kSortColumnsInRow, row(3), "3,'b|1|2,4,5", -7},
        {"remove cell 1 of row 2 removes the row", Op::kRemoveCell, at(2, 1), "3,'b|2,5,4", -7},
        {"remove cell 2 of row 3", Op::kRemoveCell, at(3, 2), "3,'b|1|2,4", -7},
        {"copy cell to variable", Op::kCopyCellToVariable, at(3, 3), "3,'b|1|2,5,4", 4},
        {"copy a text cell leaves the variable", Op::kCopyCellToVariable, at(1, 2), "3,'b|1|2,5,4", -7},
        {"copy an empty cell gives 0", Op::kCopyCellToVariable, at(2, 4), "3,'b|1|2,5,4", 0},
        {"copy value to cell widens the row", Op::kCopyValueToCell,
         [](ManipulateListAction& a) {
             a.SetRow(ValueReference(2.0));
             a.SetColumn(ValueReference(3.0));
             a.SetValue(ValueReference(8.0));
         },
         "3,'b|1,0,8|2,5,4", -7},
        {"copy value to a missing row", Op::kCopyValueToCell, at(7, 1), "3,'b|1|2,5,4", -7},
        {"count rows", Op::kCountRows, nullptr, "3,'b|1|2,5,4", 3},
        {"count cells of row 3", Op::kCountColumnsInRow, row(3), "3,'b|1|2,5,4", 3},
        {"count cells of row 9", Op::kCountColumnsInRow, row(9), "3,'b|1|2,5,4", 0},
        {"clear", Op::kClearList, nullptr, "", -7},
        {"search for 5 in column 2", Op::kSearchForValue,
         [](ManipulateListAction& a) {
             a.SetColumn(ValueReference(2.0));
             // Slightly off 5 on purpose: the search must still find the 5 in row 3, so numbers
             // are matched within a tolerance and not bit for bit.
             a.SetValueToFind(ValueReference(5.000001));
         },
         "3,'b|1|2,5,4", 3},
        {"search for 5 in column 1", Op::kSearchForValue,
         [](ManipulateListAction& a) { a.SetValueToFind(ValueReference(5.0)); }, "3,'b|1|2,5,4", 0},
        {"search for text ignoring case", Op::kSearchForText,
         [](ManipulateListAction& a) {
             a.SetColumn(ValueReference(2.0));
             a.SetTextToFind("B");
         },
         "3,'b|1|2,5,4", 1},
        {"search past the named columns", Op::kSearchForText,
         [](ManipulateListAction& a) {
             // The first row has two cells, so there are two column names, and column 4 lies past
             // them. The answer is 0, the same as for a text that is not found.
             a.SetColumn(ValueReference(4.0));
             a.SetTextToFind("b");
         },
         "3,'b|1|2,5,4", 0},
    };
    for (const Case& c : cases) {
        const ListReference list = MakeList(c.name, {{"3", "'b"}, {"1"}, {"2", "5", "4"}});
        int32_t columns = 0;
        // Called for its effect of making the names before the action runs, since the search cases
        // refer to columns.
        Lists().GetColumnNameList(list.GetListID(), &columns);  // names "1", "2" from the first row
        if (mGame.Globals().Exists("Out")) {
            // Without this a case that stores nothing would see the number left by the case before
            // it. In the first round Out does not exist yet, and RunOn creates it at -7.
            mGame.Globals().UpdateValue(mGame.Globals().GetIdentifier("Out"), -7.0);
        }
        RunOn(list, c.operation, c.configure);
        EXPECT_EQ(Dump(list), c.rows) << c.name;
        EXPECT_EQ(mGame.ValueOf("Out"), c.out) << c.name;
    }
}

TEST_F(ManipulateListTest, ShuffleKeepsTheRowsAndALinkedCellFollowsItsVariable)
{
    const ListReference list = MakeList("Deck", {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
    // A fixed seed makes std::rand repeat its sequence on a given C library. The check for a
    // changed order needs that, as a shuffle may also return the order it was given.
    std::srand(5);
    RunOn(list, Op::kShuffleRows);
    std::string shuffled = Dump(list);
    EXPECT_NE(shuffled, "1|2|3|4|5");
    // Sorting the characters removes the order and leaves only the contents. Digits come before
    // the bar in ASCII, so five intact rows give 12345 followed by their four separators, and a
    // lost or doubled row would show.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, "12345||||");

    // A global variable added with copy value only off stays linked; with it on, only its number goes in.
    const ValueReference gold = mGame.Global("Gold", 10.0);
    RunOn(list, Op::kAddRow, [&](ManipulateListAction& a) { a.SetValue(gold); });
    // Both rows are added at the top, the default placement, so this second one pushes the linked
    // row down. After Gold rises to 25, index 0 still reads 10 and index 1 reads 25. Get counts
    // from 0, unlike the action's row numbers.
    RunOn(list, Op::kAddRow, [&](ManipulateListAction& a) {
        a.SetValue(gold);
        a.SetCopyValueOnly(true);
    });
    mGame.Globals().UpdateValue(gold.GetVariableIdentifier(), 25.0);
    EXPECT_EQ(Lists().Get(list.GetListID(), 0, 0).value.Get(mGame.Pool()), 10.0);
    EXPECT_EQ(Lists().Get(list.GetListID(), 1, 0).value.Get(mGame.Pool()), 25.0);
}

// A variable of an object goes into a list of the scene as its number only:
// the list could outlive the object.
TEST_F(ManipulateListTest, AnObjectVariableGoesIntoAnotherOwnersListAsItsNumber)
{
    Handle<GameObject> hero = mGame.AddObject("Hero");
    KS::Handle<KS::VariableDatabase> variables;
    hero->GetVariables()->Create("Health", 40.0);
    const ValueReference health = ValueReference::FindVariable("Health", hero, mGame.Pool(), variables);
    // The rest proves nothing unless the reference really is linked to the variable, so a failed
    // lookup ends the test here.
    ASSERT_FALSE(health.IsConstant());
    const ListReference scene = MakeList("Scores", {});
    const ListReference own(hero->GetLists()->CreateList(), ListReference::kObjectLists,
                            KS::GameObjectReference::CreateMonitoredReferenceTo(hero));
    // The same variable is refused for the scene's list and accepted for a list owned by the same
    // object. A constant has no owner to outlive, so it may go anywhere.
    EXPECT_FALSE(ManipulateListAction::CanValBeCopiedToList(health, scene));
    EXPECT_TRUE(ManipulateListAction::CanValBeCopiedToList(health, own));
    EXPECT_TRUE(ManipulateListAction::CanValBeCopiedToList(ValueReference(3.0), scene));
    // Copy value only is not switched on here, yet the stored cell is a constant 40: the action
    // falls back to the number by itself when the link is not allowed.
    RunOn(scene, Op::kAddRow, [&](ManipulateListAction& a) { a.SetValue(health); });
    EXPECT_TRUE(Lists().Get(scene.GetListID(), 0, 0).value.IsConstant());
    EXPECT_EQ(Dump(scene), "40");

    // The editor turns copy value only on for such a value in Copy Variable/Value to Cell.
    Handle<ManipulateListAction> edited = LogicActionScene::Append<ManipulateListAction>(mGame.NewSequence());
    edited->SetList(scene);
    edited->SetOperation(Op::kCopyValueToCell);
    edited->SetValue(health);
    KS::FieldInstance* cells = edited->GetInfo(true);
    // Reading the fields and handing them back unchanged stands in for an edit in the inspector.
    // Nothing in this test sets the flag, so UpdateInfo must have turned it on.
    edited->UpdateInfo(cells);
    KS::DestroyFields(cells, edited->Describe());
    EXPECT_TRUE(edited->GetCopyValueOnly());
}

TEST_F(ManipulateListTest, RowsAndListsCopyAndMoveBetweenLists)
{
    struct Case {
        const char* name;
        int32_t operation;
        int32_t placement;
        int32_t copyTo;
        double insertBefore;
        bool same;  // into the list itself
        const char* source;
        const char* target;
    };
    // Every case starts from a source of 1,'x and 2. Inserting before row 2 of an empty target
    // still adds the row. Moving within one list has to leave two rows, neither losing nor
    // doubling one, and copying a list into itself must stop after the two original rows, giving
    // four.
    const Case cases[] = {
        {"copy the top row to the bottom of an empty list", Op::kCopyRowToList, Op::kTop, Op::kBottom, 1, false,
         "1,'x|2", "1,'x"},
        {"copy the bottom row before row 2", Op::kCopyRowToList, Op::kBottom, Op::kRowIndex, 2, false, "1,'x|2",
         "2"},
        {"move the top row", Op::kMoveRowToList, Op::kTop, Op::kTop, 1, false, "2", "1,'x"},
        {"move the bottom row to the top of the same list", Op::kMoveRowToList, Op::kBottom, Op::kTop, 1, true,
         "2|1,'x", nullptr},
        {"move the top row to the bottom of the same list", Op::kMoveRowToList, Op::kTop, Op::kBottom, 1, true,
         "2|1,'x", nullptr},
        {"duplicate", Op::kDuplicateList, Op::kTop, Op::kTop, 1, false, "1,'x|2", "1,'x|2"},
        {"copy the list into itself", Op::kCopyListIntoList, Op::kBottom, Op::kTop, 1, true, "1,'x|2|1,'x|2",
         nullptr},
    };
    for (const Case& c : cases) {
        const ListReference source = MakeList("Hand", {{"1", "'x"}, {"2"}});
        const ListReference target = c.same ? source : MakeList("Pile", {});
        RunOn(source, c.operation, [&](ManipulateListAction& a) {
            a.SetPlacement(c.placement);
            a.SetCopyToList(target);
            a.SetCopyToPlacement(c.copyTo);
            a.SetInsertBeforeRow(ValueReference(c.insertBefore));
        });
        EXPECT_EQ(Dump(source), c.source) << c.name;
        // For a case within one list the source check has already covered the result. The target
        // is then nullptr, which must not reach a comparison with a std::string.
        if (!c.same) {
            EXPECT_EQ(Dump(target), c.target) << c.name;
        }
    }
}

TEST_F(ManipulateListTest, CopyListIntoListTakesTheHeaderNamesWhenAsked)
{
    const ListReference source = MakeList("Stats", {{"1", "2", "3"}});
    const char* names[] = {"Str", "Dex", "Con"};
    Lists().SetColumnNameList(source.GetListID(), names, 3);
    const ListReference target = MakeList("Copy", {{"9"}});
    RunOn(source, Op::kCopyListIntoList, [&](ManipulateListAction& a) {
        // For this operation it is the plain placement that decides where the rows go: the copied
        // row lands after the 9 although no copy-to placement is set. Copying a list into itself
        // cannot show this, since top and bottom give the same rows there.
        a.SetPlacement(Op::kBottom);
        a.SetCopyToList(target);
        a.SetCopyHeaderNames(true);
    });
    EXPECT_EQ(Dump(target), "9|1,2,3");
    int32_t count = 0;
    const char* const* copied = Lists().GetColumnNameList(target.GetListID(), &count);
    // The target had one column of its own, so three names can only come from the source. Stopping
    // on a wrong count also keeps the index below within the array.
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(copied[1], "Dex");
}

TEST_F(ManipulateListTest, AMissingListIsReportedAndSkipped)
{
    // Empties the log first, so that lines from setting up the scene are not searched below.
    mGame.TakeLog();
    Handle<GameObject> hero = mGame.AddObject("Hero");
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<ManipulateListAction> action = LogicActionScene::Append<ManipulateListAction>(script);
    EXPECT_STREQ(action->GetSummary()->CString(), "Add Row for list ????");
    // The hero is passed along as the object the script runs for, and the message names it.
    mGame.Start(script, hero);
    const std::string wanted = "** Manipulate Lists action is missing a valid list in object Hero, skipped!";
    bool found = false;
    for (const std::string& line : mGame.TakeLog()) {
        // Looks for the message as part of a line, so text the log may put before or after it does
        // not matter.
        found = found || line.find(wanted) != std::string::npos;
    }
    EXPECT_TRUE(found);
}

// The inspector shows the value as "Value to insert" for the inserting
// operations and as "Destination variable" for those that write one.
TEST_F(ManipulateListTest, TheValueIsShownUnderTheLabelOfTheOperation)
{
    Handle<ManipulateListAction> action = LogicActionScene::Append<ManipulateListAction>(mGame.NewSequence());
    struct Case {
        int32_t operation;
        bool insert;
        bool destination;
    };
    // Clear List shows neither label, which rules out an action that simply swaps one for the
    // other.
    const Case cases[] = {{Op::kAddRow, true, false},        {Op::kRemoveRow, false, true},
                          {Op::kRemoveCell, false, true},    {Op::kCopyCellToVariable, false, true},
                          {Op::kCopyValueToCell, true, false}, {Op::kClearList, false, false}};
    for (const Case& c : cases) {
        action->SetOperation(c.operation);
        KS::FieldInstance* cells = action->GetInfo(false);
        const KS::StructDescription* description = action->Describe();
        bool insertShown = false;
        bool destinationShown = false;
        for (int32_t i = 0; i < description->fieldCount; ++i) {
            // Description and cells run in parallel: fields[i] describes cells[i]. The fields are
            // picked by id, so this test does not depend on their order.
            const KS::FieldInfo& field = description->fields[i];
            if (field.id == 'MLVL') {
                insertShown = !KS::IsFieldHidden(field, cells[i]);
            } else if (field.id == 'MLVR') {
                destinationShown = !KS::IsFieldHidden(field, cells[i]);
            }
        }
        EXPECT_EQ(insertShown, c.insert) << "operation " << c.operation;
        EXPECT_EQ(destinationShown, c.destination) << "operation " << c.operation;
    }
}

TEST_F(ManipulateListTest, ArchiveKeepsEverySettingAndDefaultsWhatIsMissing)
{
    const ListReference list = MakeList("Deck", {{"1"}});
    const ListReference pile = MakeList("Pile", {});
    Handle<ManipulateListAction> action = LogicActionScene::Append<ManipulateListAction>(mGame.NewSequence());
    action->SetList(list);
    action->SetOperation(Op::kMoveRowToList);
    action->SetPlacement(Op::kRowIndex);
    action->SetRow(ValueReference(2.0));
    action->SetCopyToList(pile);
    action->SetCopyToPlacement(Op::kBottom);
    action->SetCopyValueOnly(true);
    action->SetTextToFind("needle");
    EXPECT_STREQ(action->GetSummary()->CString(), "Move Row to List for list Deck");
    // Only settings that differ from the defaults can show that they were stored, so nearly
    // everything is changed before the round trip. The summary of the copy also proves that its
    // list reference still resolves to a name.
    Handle<ManipulateListAction> copy = mGame.RoundTrip(action);
    EXPECT_STREQ(copy->GetSummary()->CString(), "Move Row to List for list Deck");
    EXPECT_TRUE(copy->GetCopyValueOnly());
    KS::FieldInstance* cells = copy->GetInfo(false);
    // These checks address fields by position, so inserting or moving a field in the action's
    // description shifts the indices 3, 5, 9 and 14 used here.
    EXPECT_EQ(cells[3].value.intValue, 2) << "the row shows under 'MLIX' for Move Row to List";
    EXPECT_STREQ(cells[5].value.text, "needle");
    EXPECT_EQ(cells[14].value.intValue, Op::kBottom);
    // The options are an array of string pointers and the size is in bytes, so the size of one
    // pointer means one name. The list has a single row with a single cell.
    EXPECT_EQ(cells[9].dynamicOptionsSize, int32_t(sizeof(const char*))) << "one column name, made from the first row";

    Handle<KS::Archive> old = mGame.Make<KS::Archive>();
    // Only the action's own marker is written, with no settings under it, so every value of the
    // action read back is a default: Add Row, no list, and copy value only off.
    const int32_t entry = old->AddMarker('ATML', -1);
    Handle<ManipulateListAction> bare = mGame.ReadBack<ManipulateListAction>(old, entry);
    EXPECT_STREQ(bare->GetSummary()->CString(), "Add Row for list ????");
    EXPECT_FALSE(bare->GetCopyValueOnly());
}

} // namespace
