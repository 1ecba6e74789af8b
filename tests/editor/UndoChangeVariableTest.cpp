/*
 * Checks undo and redo of variable edits in the scene's, the project's and an object's database.
 * Most steps come from host calls and a few are filled in by hand with SetObject. Variables are
 * looked up by id all through, since one that was removed must return under its old id for its
 * readers and for other steps. A step searches for its database when asked, so one whose object
 * has left the scene does nothing until the object is back.
 */
#include "editor/UndoChangeVariable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "data/ValueReference.h"
#include "data/VariableDatabase.h"
#include "data/VariableRecord.h"
#include "editor/SelectionManager.h"
#include "editor/UndoCreateDeleteObject.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::Handle;
using KS::UndoChangeVariable;
using KS::VariableDatabase;
using KS::VariableSource;

class UndoChangeVariableTest : public ::testing::Test {
protected:
    // The scene has to be selected first, because SceneVariables dereferences it without a check.
    void SetUp() override { ASSERT_TRUE(mRoot.SelectEmptyScene()); }

    Handle<UndoChangeVariable> NewStep(const char* name) const
    {
        return KS::UndoManager::CreateCheckpoint<UndoChangeVariable>(name, mRoot.Pool());
    }
    static std::vector<KS::VariableRecord> Order(const VariableDatabase& database)
    {
        std::vector<KS::VariableRecord> records;
        database.GetNamesAndEmptyFolders(records);
        return records;
    }
    static std::string Names(const VariableDatabase& database)
    {
        std::string names;
        // Joins the names with single spaces in the database's own order, so "a b c" checks both
        // order and membership in one comparison.
        for (const KS::VariableRecord& record : Order(database)) {
            names += std::string(names.empty() ? "" : " ") + record.name;
        }
        return names;
    }
    VariableDatabase& SceneVariables() const { return *mRoot.Scene()->GetSceneVariables(); }
    VariableDatabase& ProjectVariables() const { return *mRoot.Root().Get<KS::Project>()->mVariables; }

    EditorTestRoot mRoot;
};

TEST_F(UndoChangeVariableTest, EachCommandsStepUndoesAndRedoes)
{
    VariableDatabase& variables = SceneVariables();
    const int scene = int(VariableSource::kScene);
    // Creation, value change and the merged renames make 3 steps. The first undo therefore goes
    // from "Game/Points" straight to "Score", without stopping at "Points".
    const uint64_t id = CreateNewVariable("Score", scene);
    SetVariableValue(id, scene, 7.5);
    SetVariableName(id, scene, "Points");
    SetVariableName(id, scene, "Game/Points");
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), 3) << "two renames in a row are one step";

    Undo();
    EXPECT_STREQ(variables.GetName(id), "Score");
    Undo();
    EXPECT_EQ(variables.Get(id), 0.0);
    Undo();
    EXPECT_FALSE(variables.Exists(id));
    Redo();
    // The later steps hold this id. The redo of the creation must use it again, or the redos that
    // follow would not find their variable.
    EXPECT_TRUE(variables.Exists(id));
    EXPECT_STREQ(variables.GetName(id), "Score");
    Redo();
    EXPECT_EQ(variables.Get(id), 7.5);
    Redo();
    EXPECT_STREQ(variables.GetName(id), "Game/Points");
}

TEST_F(UndoChangeVariableTest, ADeletedVariableComesBackUnderItsIdForEveryReaderOfIt)
{
    VariableDatabase& variables = ProjectVariables();
    // Created on the database directly, so the removal is the only step on the stack.
    const uint64_t id = variables.Create("Lives", 3.0);
    KS::ValueReference reader;
    // The reader is bound by id and not touched again. It reads 3.0, then 0.0 while the variable
    // is gone, then 3.0 once the undo has brought it back.
    reader.UpdateIdentifierAndValue(id, 0, 0.0, mRoot.Pool());
    ASSERT_EQ(reader.Get(mRoot.Pool()), 3.0);

    RemoveVariable(id, int(VariableSource::kProject));
    EXPECT_FALSE(variables.Exists(id));
    EXPECT_EQ(reader.Get(mRoot.Pool()), 0.0);
    Undo();
    EXPECT_STREQ(variables.GetName(id), "Lives");
    EXPECT_EQ(reader.Get(mRoot.Pool()), 3.0);
    Redo();
    EXPECT_FALSE(variables.Exists(id));
}

TEST_F(UndoChangeVariableTest, DeleteVariableIsOneReorderStep)
{
    VariableDatabase& variables = ProjectVariables();
    const uint64_t a = variables.Create("a", 1.0);
    const uint64_t b = variables.Create("b", 2.0);
    const uint64_t c = variables.Create("c", 3.0);
    ASSERT_EQ(Names(variables), "a b c");
    const uint64_t oldIDs[] = {a, b, c};
    const char* oldNames[] = {"a", "b", "c"};
    // b is missing from the new arrays, which is what makes this a deletion. The same call also
    // moves c ahead of a, and both changes have to fit in one step.
    const uint64_t newIDs[] = {c, a};
    const char* newNames[] = {"c", "a"};

    ReorderVariableDatabase(int(VariableSource::kProject), oldIDs, oldNames, 3, newIDs, newNames, 2);
    EXPECT_EQ(Names(variables), "c a");
    EXPECT_FALSE(variables.Exists(b));
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Delete variable");

    Undo();
    EXPECT_EQ(Names(variables), "a b c");
    // The arrays passed in hold only ids and names, so the step itself must have kept the value
    // 2.0 before b was removed.
    EXPECT_EQ(variables.Get(b), 2.0);
    EXPECT_EQ(Order(variables)[1].id, b);
    Redo();
    EXPECT_EQ(Names(variables), "c a");
    EXPECT_FALSE(variables.Exists(b));
    // 1.0 + 3.0: the variables that stay keep their values through the reorder, its undo and its
    // redo.
    EXPECT_EQ(variables.Get(a) + variables.Get(c), 4.0);
}

TEST_F(UndoChangeVariableTest, AnObjectsVariableIsFoundAgainOnceTheObjectIsBack)
{
    Handle<KS::GameObject> object = mRoot.AddObject("Hero", 0, 0);
    VariableDatabase& own = *object->GetVariables();
    ASSERT_TRUE(own.GetOwnerReference().Valid());
    const uint64_t id = own.Create("Health", 10.0);
    // SetVariableValue is given no object, so for an object's variable the selection has to say
    // which one is meant.
    mRoot.Root().Get<KS::SelectionManager>()->SetSelection(object);
    SetVariableValue(id, int(VariableSource::kGameObject), 4.0);
    // Fetched before the deletion is pushed, while the current index still points at the value
    // change.
    Handle<UndoChangeVariable> change =
        KS::HandleCast<UndoChangeVariable>(mRoot.Undo().GetCheckpoint(mRoot.Undo().GetCurrentIndex()));

    Handle<KS::UndoCreateDeleteObject> deletion =
        KS::UndoManager::CreateCheckpoint<KS::UndoCreateDeleteObject>("Delete Object", mRoot.Pool());
    deletion->SetOperation(KS::UndoCreateDeleteObject::kDeleted);
    deletion->AddObject(object);
    // Redo performs the deletion, and the step is pushed only afterwards.
    deletion->Redo();
    mRoot.Undo().SetUndoCheckpoint(deletion);
    mRoot.RunFrames(1);
    EXPECT_FALSE(change->GetVariableDB().Valid()) << "no object in the scene, no database";
    // Called on the step and not through the undo stack, so the stack's position does not move.
    // With no database to be found the value stays 4.0, which is read through own because the step
    // can no longer reach it.
    change->Undo();
    EXPECT_EQ(own.Get(id), 4.0);

    Undo();  // the deletion
    ASSERT_TRUE(change->GetVariableDB().Valid());
    Undo();  // the change
    // Read through the step's own search and not through own, so the check also holds if the undo
    // of the deletion made a new object.
    EXPECT_EQ(change->GetVariableDB()->Get(id), 10.0);
    Redo();
    EXPECT_EQ(change->GetVariableDB()->Get(id), 4.0);
}

TEST_F(UndoChangeVariableTest, SourcesWithoutADatabaseDoNothing)
{
    // Neither of these finds a database, so Undo and Redo must both return without having one to
    // work on.
    for (VariableSource source : {VariableSource::kActionMonitor, VariableSource(17)}) {
        Handle<UndoChangeVariable> step = NewStep("Delete Variable");
        step->SetObject(5, "x", 1.0, UndoChangeVariable::kRemoved, source, Handle<KS::GameObjectReference>());
        EXPECT_FALSE(step->GetVariableDB().Valid());
        step->Undo();
        step->Redo();
    }
    // The contrast to the sources above: system variables do have a database in the project. This
    // step is only asked to find it and is never undone.
    Handle<UndoChangeVariable> system = NewStep("Change Value");
    system->SetObject(1, "time", 0.0, UndoChangeVariable::kValueChanged, VariableSource::kSystem,
                      Handle<KS::GameObjectReference>());
    EXPECT_TRUE(system->GetVariableDB().Equal(mRoot.Root().Get<KS::Project>()->mSystemVariables));
}

} // namespace
