/*
 * Runs list edits, made through host calls or through steps filled in by hand, and checks the
 * lists after undo and redo. Most tests build a list directly in the database of the project or of
 * an object, flatten its cells to strings, make the edit, and compare the strings again. A step
 * knows its database by source and owner id and finds it through GetListDB, so the cases where
 * that search finds nothing are covered as well.
 */
#include "editor/UndoChangeList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "data/ListDatabase.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::Handle;
using KS::ListDatabase;
using KS::UndoChangeList;
using KS::VariableSource;

class UndoChangeListTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, which matters because the tests
    // dereference the scene at once.
    void SetUp() override { ASSERT_TRUE(mRoot.SelectEmptyScene()); }

    Handle<UndoChangeList> NewStep(const char* name) const
    {
        return KS::UndoManager::CreateCheckpoint<UndoChangeList>(name, mRoot.Pool());
    }
    // Every cell, row by row: its kind and its number or text.
    static std::vector<std::string> Cells(const ListDatabase& lists, uint64_t id)
    {
        // A cell reads like "1:1:Ann": row 1, kind 1, text "Ann". GetRows may give null, and then
        // the result is empty, just as for a list without rows. Tests that must tell the two apart
        // also ask GetList.
        std::vector<std::string> cells;
        const std::vector<ListDatabase::Row>* rows = lists.GetRows(id);
        for (size_t row = 0; rows != nullptr && row < rows->size(); ++row) {
            for (const ListDatabase::ListItem& cell : (*rows)[row]) {
                // A text cell without a string becomes "<null>", so a lost text shows up as a
                // difference and is not dereferenced.
                std::string text = cell.kind == ListDatabase::ListItem::kNumber
                                       ? std::to_string(cell.value.Get(-1))
                                       : std::string(cell.text.Valid() ? cell.text->CString() : "<null>");
                cells.push_back(std::to_string(row) + ":" + std::to_string(cell.kind) + ":" + text);
            }
        }
        return cells;
    }
    // A list made without a step: rows of a number and a text each.
    uint64_t MakeList(ListDatabase& lists, const char* name, int rows) const
    {
        // Works on the database directly, so the undo stack stays empty and the tests can count
        // only their own steps. Push starts a row with its number, and AppendColumn adds the text
        // to that same row: 3 rows make 6 cells, and 0 rows a named list with none.
        const uint64_t id = lists.CreateList();
        lists.SetListName(id, name);
        for (int row = 0; row < rows; ++row) {
            lists.Push(id, ListDatabase::ListItem::Number(row));
            lists.AppendColumn(id, ListDatabase::ListItem::Text(("cell " + std::to_string(row)).c_str(), mRoot.Pool()),
                               row);
        }
        return id;
    }
    ListDatabase& ProjectLists() const { return *mRoot.Root().Get<KS::Project>()->mLists; }

    EditorTestRoot mRoot;
};

TEST_F(UndoChangeListTest, ACreatedListComesBackEmptyUnderItsIdAndName)
{
    ListDatabase& lists = *mRoot.Scene()->GetListDatabase();
    const uint64_t id = CreateNewList("Inventory", int(VariableSource::kScene), 0);
    Undo();
    EXPECT_EQ(lists.GetList(id), nullptr);
    // The redo has to bring the list back under the id the first creation returned, since the
    // checks go on using it.
    Redo();
    ASSERT_NE(lists.GetList(id), nullptr);
    EXPECT_STREQ(lists.GetListName(id), "Inventory");
    EXPECT_EQ(lists.GetListRowCount(id), 0);
}

TEST_F(UndoChangeListTest, ADeletedListComesBackCellByCell)
{
    ListDatabase& lists = ProjectLists();
    const uint64_t id = MakeList(lists, "Quests", 3);
    const char* columns[] = {"Step", "Goal"};
    // Column names and the header flag are not among the cells, so they are set here and checked
    // on their own after the undo.
    lists.SetColumnNameList(id, columns, 2);
    lists.SetListFirstRowIsHeader(id, true);
    const std::vector<std::string> cells = Cells(lists, id);
    ASSERT_EQ(cells.size(), 6u);

    RemoveList(id, int(VariableSource::kProject), 0);
    EXPECT_EQ(lists.GetList(id), nullptr);
    Undo();
    EXPECT_EQ(Cells(lists, id), cells);
    EXPECT_STREQ(lists.GetListName(id), "Quests");
    ASSERT_NE(lists.GetList(id), nullptr);
    EXPECT_TRUE(lists.GetList(id)->firstRowIsHeader);
    EXPECT_EQ(lists.GetColumnIndexByName(id, "Goal"), 1);
    Redo();
    EXPECT_EQ(lists.GetList(id), nullptr);
    // The second undo shows that redoing the deletion leaves the step still able to give the
    // contents back.
    Undo();
    EXPECT_EQ(Cells(lists, id), cells);
}

TEST_F(UndoChangeListTest, MergedEditsAreOneStepBackToTheFirstState)
{
    ListDatabase& lists = ProjectLists();
    const uint64_t id = MakeList(lists, "Names", 2);
    const std::vector<std::string> before = Cells(lists, id);
    const int project = int(VariableSource::kProject);

    SetListName("People", id, project, 0);
    SetListName("Folk", id, project, 0);
    // Three writes to the same cell, as typing makes them. They join the two renames before them
    // in a single step, which keeps the name of the first edit, "Rename list".
    for (const char* typed : {"A", "An", "Ann"}) {
        SetListEntryString(1, 1, typed, id, project, 0);
    }
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Rename list");
    const std::vector<std::string> after = Cells(lists, id);
    EXPECT_EQ(after.back(), "1:1:Ann");

    Undo();
    EXPECT_EQ(Cells(lists, id), before);
    EXPECT_STREQ(lists.GetListName(id), "Names");
    Redo();
    EXPECT_EQ(Cells(lists, id), after);
    EXPECT_STREQ(lists.GetListName(id), "Folk");

    // A row edit is a step of its own.
    RemoveRow(0, id, project, 0);
    // With row 0 gone, the old row 1 is now row 0, so "Bo" replaces "Ann". The count is 3: the
    // merged step, the removal, and this edit, which does not join the removal. Two undos
    // therefore lead back to the merged state.
    SetListEntryString(0, 1, "Bo", id, project, 0);
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), 3);
    Undo();
    Undo();
    EXPECT_EQ(Cells(lists, id), after);
}

TEST_F(UndoChangeListTest, AReorderUndoesToTheOldOrder)
{
    ListDatabase& lists = ProjectLists();
    const uint64_t a = MakeList(lists, "A", 0);
    const uint64_t b = MakeList(lists, "B", 0);
    // Ids and names are paired by index. The new arrays change the order and also rename B to
    // "Folder/B", so one step has to undo both.
    const uint64_t oldIDs[] = {a, b, 0};
    const char* oldNames[] = {"A", "B", "Empty"};
    const uint64_t newIDs[] = {0, b, a};
    const char* newNames[] = {"Empty", "Folder/B", "A"};
    Handle<UndoChangeList> step = NewStep("Change lists");
    step->SetReorder(VariableSource::kProject, 0, oldIDs, oldNames, 3, newIDs, newNames, 3);
    mRoot.Undo().SetUndoCheckpoint(step);
    // The step was filled in by hand, so Redo is called on it to put the new order in place.
    step->Redo();
    auto order = [&] {
        std::vector<uint64_t> ids;
        lists.GetLists(ids);
        return ids;
    };
    EXPECT_EQ(order(), (std::vector<uint64_t>{0, b, a})) << "0: the empty folder";
    EXPECT_STREQ(lists.GetListName(b), "Folder/B");
    Undo();
    EXPECT_EQ(order(), (std::vector<uint64_t>{a, b, 0}));
    EXPECT_STREQ(lists.GetListName(b), "B");
}

TEST_F(UndoChangeListTest, AnObjectsListsAreFoundByTheObjectsUniqueId)
{
    Handle<KS::GameObject> object = mRoot.AddObject("Chest", 0, 0);
    ListDatabase& lists = *object->GetLists();
    const uint64_t id = MakeList(lists, "List", 1);
    const std::vector<std::string> before = Cells(lists, id);
    ListInsertRow(-1, id, int(VariableSource::kGameObject), object->GetUniqueID(), 9.0);
    // Fetched right after the insert, while the current index still points at that step.
    Handle<UndoChangeList> step =
        KS::HandleCast<UndoChangeList>(mRoot.Undo().GetCheckpoint(mRoot.Undo().GetCurrentIndex()));
    EXPECT_TRUE(step->GetListDB().Equal(object->GetLists()));
    Undo();
    EXPECT_EQ(Cells(lists, id), before);

    // Gone, and made again under another id: another owner.
    const uint64_t uniqueID = object->GetUniqueID();
    mRoot.Scene()->RemoveObject(object);
    // The handle is dropped and a frame run before the second object is made. The lists reference
    // belongs to the first object and must not be used from here on.
    object.Clear();
    mRoot.RunFrames(1);
    Handle<KS::GameObject> again = mRoot.AddObject("Chest", 0, 0);
    ASSERT_NE(again->GetUniqueID(), uniqueID);
    EXPECT_FALSE(step->GetListDB().Valid());
    // The step's owner id finds no object now, so this redo has no database to work on.
    Redo();
}

TEST_F(UndoChangeListTest, NoDatabaseOrNoListChangesNothing)
{
    ListDatabase& lists = ProjectLists();
    const uint64_t id = MakeList(lists, "List", 1);
    const std::vector<std::string> cells = Cells(lists, id);
    // For these sources GetListDB finds nothing, and Redo and Undo must both cope with that.
    for (VariableSource source : {VariableSource::kSystem, VariableSource::kActionMonitor}) {
        Handle<UndoChangeList> step = NewStep("Remove list");
        step->SetDelete(id, source, 0);
        EXPECT_FALSE(step->GetListDB().Valid());
        step->Redo();
        step->Undo();
    }
    // A record made while the database lacked the list holds nothing to give back.
    Handle<UndoChangeList> missing = NewStep("Set list entry");
    // The id is moved far from the one list made here, so both captures find no list and neither
    // direction has anything to write.
    missing->SetModifyBefore(id + 1000, VariableSource::kProject, 0);
    missing->SetModifyAfter();
    missing->Undo();
    missing->Redo();
    EXPECT_EQ(Cells(lists, id), cells);
}

} // namespace
