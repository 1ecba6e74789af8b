/*
 * Checks how an object's record is read, changed and written back, and how its world transform is
 * read and set. The fixture keeps a turned, scaled child under a parent, and most edits go through
 * Edit(), which reads a full record, changes part of it and writes it back. The write has to find
 * what differs, since that decides whether a step is recorded and what it is called. World
 * transforms take another path, which converts through the parent and records nothing. The last
 * test runs the same commands while a game's pool is current, where no history is kept.
 */
#include "api/ObjectCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "api/UndoCommands.h"
#include "data/VariableDatabase.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::GameObject;
using KS::Handle;

// The object's local values are all different from the defaults, so a value that is lost or reset
// on the way shows up. The ids are kept as plain numbers because that is what the commands take.
class ObjectCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mParent = mRoot.AddObject("Parent", 10, 20);
        mObject = mRoot.AddChild(mParent, "Object", 1, 2);
        mObject->SetLocalScale({1.5f, 2.5f});
        mObject->SetLocalRotation(10.0f);
        mVariable = mRoot.Scene()->GetSceneVariables()->Create("Speed", 4.0);
        mID = mObject->GetUniqueID();
    }
    // Takes a new record on each call, so a check made after an undo sees the object's present
    // state and not an old copy.
    ObjectInfo Describe() const
    {
        ObjectInfo info;
        DescribeObject(&info, mID);
        return info;
    }
    // The inspector's road: read, change one thing, write back.
    void Edit(const std::function<void(ObjectInfo&)>& change) const
    {
        ObjectInfo info = Describe();
        change(info);
        UpdateObjectInfo(mID, info);
    }
    int32_t Steps() const { return mRoot.Undo().GetCheckpointCount(); }

    EditorTestRoot mRoot;
    Handle<GameObject> mParent;
    Handle<GameObject> mObject;
    uint64_t mVariable = 0;
    uint64_t mID = 0;
};

TEST_F(ObjectCommandsTest, EachEditRecordsTheStepOfItsFirstChange)
{
    struct Case {
        const char* what;
        std::function<void(ObjectInfo&, uint64_t variable)> change;
        const char* step;  // null: no step
    };
    // The step is named after the first difference in the order name, position, scale, so a new
    // name with a new x is "Change Name". A move of x from 1 by 0.000005 is below the threshold
    // and one by 0.00002 is above it. A binding or the inherit flag counts as a change even if the
    // number stays the same. Lock, layer path, layer and component count record nothing, and a
    // null name means no new name.
    const Case cases[] = {
        {"the record as read", [](ObjectInfo&, uint64_t) {}, nullptr},
        {"x moved by 0.000005", [](ObjectInfo& i, uint64_t) { i.x += 0.000005f; }, nullptr},
        {"x moved by 0.00002", [](ObjectInfo& i, uint64_t) { i.x += 0.00002f; }, "Change Position"},
        {"y", [](ObjectInfo& i, uint64_t) { i.y = -7.0f; }, "Change Position"},
        {"x not a number", [](ObjectInfo& i, uint64_t) { i.x = std::nanf(""); }, "Change Position"},
        {"name and position", [](ObjectInfo& i, uint64_t) { i.name = "New"; i.x = 50.0f; },
         "Change Name"},
        {"the same name", [](ObjectInfo& i, uint64_t) { i.name = "Object"; }, nullptr},
        {"a null name", [](ObjectInfo& i, uint64_t) { i.name = nullptr; }, nullptr},
        {"x and scale x", [](ObjectInfo& i, uint64_t) { i.x = 9.0f; i.scaleX = 3.0f; },
         "Change Position"},
        {"scale y", [](ObjectInfo& i, uint64_t) { i.scaleY = 0.0f; }, "Change Scale"},
        {"rotation", [](ObjectInfo& i, uint64_t) { i.rotation = 90.0f; }, "Change Rotation"},
        {"x bound, not moved", [](ObjectInfo& i, uint64_t v) { i.xVariable = v; },
         "Change Position"},
        {"scale x bound", [](ObjectInfo& i, uint64_t v) { i.scaleXVariable = v; },
         "Change Scale"},
        {"rotation bound", [](ObjectInfo& i, uint64_t v) { i.rotationVariable = v; },
         "Change Rotation"},
        {"inherit rotation", [](ObjectInfo& i, uint64_t) { i.inheritRotation = 0; },
         "Change Rotation"},
        {"locked", [](ObjectInfo& i, uint64_t) { i.locked = 1; }, nullptr},
        {"layer path", [](ObjectInfo& i, uint64_t) { i.layerPath = "Folder"; }, nullptr},
        {"layer and component count", [](ObjectInfo& i, uint64_t) { i.layer = 99; i.componentCount = 4; },
         nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Empties the history so that the step count speaks for this row alone.
        mRoot.Undo().FlushCheckpoints();
        Edit([&](ObjectInfo& info) { test.change(info, mVariable); });
        EXPECT_EQ(Steps(), test.step != nullptr ? 1 : 0);
        // EXPECT_STREQ accepts two null pointers as equal, so the rows without a step also check
        // that there is no operation name.
        EXPECT_STREQ(GetLastUndoOperation(), test.step);
        // Puts the object back for the next row. A change without a step is not taken back: the
        // lock stays on for the rows below it.
        Undo();
    }
}

TEST_F(ObjectCommandsTest, AnOwnerChangedAloneIsAStepAndItsUndoPutsTheOwnerBack)
{
    Edit([&](ObjectInfo& info) { info.yVariable = mVariable; });
    // The variable stays the same and just its owner changes, so comparing variable ids alone
    // would miss this edit.
    Edit([&](ObjectInfo& info) { info.yVariableOwner = mParent->GetIdentifier(); });
    EXPECT_EQ(Steps(), 2);
    EXPECT_STREQ(GetLastUndoOperation(), "Change Position");
    Undo();
    // The undo takes back the second step only: the owner returns to 0 while the binding from the
    // first step stays.
    EXPECT_EQ(Describe().yVariableOwner, 0u);
    EXPECT_EQ(Describe().yVariable, mVariable);
    Redo();
    EXPECT_EQ(Describe().yVariableOwner, mParent->GetIdentifier());
}

TEST_F(ObjectCommandsTest, RenamesMergeIntoOneStepAndMovesDoNot)
{
    Edit([](ObjectInfo& info) { info.name = "O"; });
    Edit([](ObjectInfo& info) { info.name = "Ob"; });
    Edit([](ObjectInfo& info) { info.name = "Obj"; });
    // Three renames in a row share one step, as when a name is typed letter by letter. The two
    // moves that follow add one each, which makes 3.
    EXPECT_EQ(Steps(), 1);
    EXPECT_STREQ(GetObjectName(mID), "Obj");
    Edit([](ObjectInfo& info) { info.x = 3.0f; });
    Edit([](ObjectInfo& info) { info.x = 4.0f; });
    EXPECT_EQ(Steps(), 3);
    Undo();
    Undo();
    EXPECT_FLOAT_EQ(Describe().x, 1.0f);
    Undo();
    // The merged step keeps the name from before its first rename, so one undo goes back to
    // "Object" and not to "Ob".
    EXPECT_STREQ(GetObjectName(mID), "Object");
    // Undone steps stay in the count for as long as they can be redone.
    EXPECT_EQ(Steps(), 3);
    // Closed, the next rename is a step of its own.
    Redo();
    // Without this the next rename could merge into the one just redone. With it, the new step
    // follows the closed one and the two undone moves are dropped, so the count is 1 + 1 = 2.
    CloseUndoCheckpoint();
    Edit([](ObjectInfo& info) { info.name = "Other"; });
    EXPECT_EQ(Steps(), 2);
}

TEST_F(ObjectCommandsTest, UndoOfARenameWithAMovePutsBothBackAndUndoOfAMoveLeavesALaterName)
{
    Edit([](ObjectInfo& info) {
        info.name = "Moved";
        info.x = 30.0f;
    });
    Undo();
    EXPECT_STREQ(GetObjectName(mID), "Object");
    EXPECT_FLOAT_EQ(Describe().x, 1.0f);
    Redo();
    Edit([](ObjectInfo& info) { info.y = 5.0f; });
    // Sets the name directly, past the commands, so no step knows of it. The undo of the y move
    // must put back the position alone, although the record it was made from held a name as well.
    mObject->GetName()->Set("Renamed elsewhere");
    Undo();
    EXPECT_STREQ(GetObjectName(mID), "Renamed elsewhere");
    EXPECT_FLOAT_EQ(Describe().y, 2.0f);
    EXPECT_EQ(mObject->GetLayer(), Describe().layer);
}

TEST_F(ObjectCommandsTest, TheRoundTripOfARecordChangesOnlyTheEditedValue)
{
    // A value no f32 holds: reading it as f32 and writing that back would round it.
    mObject->GetTransformValue(KS::ObjectInfo::kY).Set(0.1, mRoot.Pool());
    mObject->GetTransformValue(KS::ObjectInfo::kScaleX).Set(1.1, mRoot.Pool());
    const int32_t frame = mObject->GetPositionChangeFrame();
    // Moves the frame counter on, so that a new stamp can be told from the old one.
    mRoot.RunFrames(1);
    // Even a write that changes nothing refreshes the change stamp, although it records no step.
    Edit([](ObjectInfo&) {});
    EXPECT_NE(mObject->GetPositionChangeFrame(), frame) << "the stamps move to the current frame";
    Edit([](ObjectInfo& info) { info.x = 8.0f; });
    EXPECT_EQ(mObject->GetTransformValue(KS::ObjectInfo::kY).Get(mRoot.Pool()), 0.1);
    EXPECT_EQ(mObject->GetTransformValue(KS::ObjectInfo::kScaleX).Get(mRoot.Pool()), 1.1);
}

// Any non-zero byte is true: the frame's transform code tests for 1.
TEST_F(ObjectCommandsTest, AnyNonZeroFlagByteIsTrue)
{
    mParent->SetLocalRotation(20.0f);
    Edit([](ObjectInfo& info) {
        info.inheritRotation = 0;
        info.locked = 2;
    });
    // Inheritance has to go off first, or turning it on with 2 would prove nothing. The lock was
    // written as 2 and reads back as 1, so this second write passes a 1 for it.
    Edit([](ObjectInfo& info) { info.inheritRotation = 2; });
    EXPECT_TRUE(mObject->GetLocked());
    EXPECT_EQ(Describe().inheritRotation, 1);
    EXPECT_EQ(Describe().locked, 1);
    // The object's own 10 and the parent's 20 add up to 30.
    EXPECT_FLOAT_EQ(mObject->GetRotation(), 30.0f) << "the parent's rotation was not inherited";
}

TEST_F(ObjectCommandsTest, StaleIdsAndIdsOfAnotherKindGetTheNeutralAnswers)
{
    Handle<GameObject> doomed = mRoot.AddObject("Doomed", 0, 0);
    const uint64_t stale = doomed->GetUniqueID();
    mRoot.Scene()->RemoveObject(doomed);
    // Drops the test's own handle before the newer object is made, leaving just the number to ask
    // with.
    doomed.Clear();
    // A newer object in the same pool does not answer for the stale id.
    mRoot.AddObject("Newer", 0, 0);
    const uint64_t otherKind = mRoot.Scene()->GetSceneVariables()->GetUniqueID();
    // Besides the stale id and the id of a variable database, the extremes of the range are tried:
    // 0 and all bits set.
    for (uint64_t id : {stale, otherKind, uint64_t(0), ~uint64_t(0)}) {
        SCOPED_TRACE(id);
        ObjectInfo info;
        info.name = "caller's";
        info.layerPath = "caller's";
        info.x = 77.0f;
        // For an id that does not resolve, the record comes back with a null name and its other
        // fields as the caller left them. A caller therefore has to look at the name before using
        // the rest.
        EXPECT_EQ(DescribeObject(&info, id), &info);
        EXPECT_EQ(info.name, nullptr);
        EXPECT_STREQ(info.layerPath, "caller's");
        EXPECT_EQ(info.x, 77.0f);
        EXPECT_EQ(GetObjectName(id), nullptr);
        info.name = "Changed";
        UpdateObjectInfo(id, info);
        float x = -1.0f;
        // Outputs that the caller does not want may be null, and the one passed here keeps its -1.
        GetObjectWorldTransform(id, &x, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(x, -1.0f);
        SetObjectWorldTransform(id, 1, 2, 3, 4, 5);
    }
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(DescribeObject(nullptr, mID), nullptr);
}

TEST_F(ObjectCommandsTest, WorldTransformsRoundTripUnderScaledParents)
{
    mParent->SetLocalRotation(25.0f);
    mParent->SetLocalScale({2.0f, 0.5f});
    float x = 0, y = 0, rotation = 0, scaleX = 0, scaleY = 0;
    GetObjectWorldTransform(mID, &x, &y, &rotation, &scaleX, &scaleY);
    // World rotation is the sum 25 + 10 = 35, and world scale is the product per axis, 2 * 1.5 = 3
    // for x.
    EXPECT_FLOAT_EQ(rotation, 35.0f);
    EXPECT_FLOAT_EQ(scaleX, 3.0f);
    const KS::Vector2 position = mObject->GetPosition();
    // Writing back the world values just read must give the same local ones. The position passes
    // through the parent's turn and scale and back, so it is compared with a tolerance.
    SetObjectWorldTransform(mID, x, y, rotation, scaleX, scaleY);
    EXPECT_NEAR(mObject->GetPosition().x, position.x, 1e-4);
    EXPECT_NEAR(mObject->GetPosition().y, position.y, 1e-4);
    EXPECT_FLOAT_EQ(mObject->GetLocalRotation(), 10.0f);
    EXPECT_EQ(Steps(), 0) << "setting the world transform records no step";

    SetObjectWorldTransform(mID, x, y, rotation, 0.0f, 0.0f);
    EXPECT_EQ(mObject->GetLocalScale(), KS::Vector2(0.0f, 0.0f));
    mParent->SetLocalScale({0.0f, 2.0f});
    // World scale is divided by the parent's scale per axis. For y that is 6 / 2 = 3; for x the
    // parent's scale is 0 and there is nothing to divide by, so the 6 is stored as given.
    SetObjectWorldTransform(mID, x, y, rotation, 6.0f, 6.0f);
    EXPECT_FLOAT_EQ(mObject->GetLocalScale().x, 6.0f) << "an axis of parent scale 0 keeps the given value";
    EXPECT_FLOAT_EQ(mObject->GetLocalScale().y, 3.0f);
}

TEST_F(ObjectCommandsTest, LocalValuesForWorldOnesAreWhatSettingThemStores)
{
    mParent->SetLocalRotation(25.0f);
    mParent->SetLocalScale({2.0f, 0.5f});
    float world[5] = {};
    GetObjectWorldTransform(mID, &world[0], &world[1], &world[2], &world[3], &world[4]);
    struct Case {
        const char* what;
        float x, y, rotation, scaleX, scaleY;
    };
    // World rotation 90 under the parent's 25 is a local 65, and world scales 4 and 1 under 2 and
    // 0.5 are 2 and 2. The rows build on each other, since each sets the object, but the world
    // values they start from were read once before the loop.
    const Case cases[] = {
        {"the current world values", world[0], world[1], world[2], world[3], world[4]},
        {"a move", world[0] + 30.0f, world[1] - 4.0f, world[2], world[3], world[4]},
        {"a turn and a collapsed axis", world[0], world[1], 90.0f, 0.0f, world[4]},
        {"everything", -5.0f, 8.0f, -45.0f, 4.0f, 1.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string before = mRoot.SerializedScene();
        // Starts from a value that shows when an output was not written.
        float local[5] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
        GetLocalTransformForWorld(mID, test.x, test.y, test.rotation, test.scaleX, test.scaleY, &local[0], &local[1],
                                  &local[2], &local[3], &local[4]);
        EXPECT_EQ(mRoot.SerializedScene(), before) << "asking changes nothing";
        SetObjectWorldTransform(mID, test.x, test.y, test.rotation, test.scaleX, test.scaleY);
        const ObjectInfo set = Describe();
        // Compared exactly, not with a tolerance: the query and the setter have to do the same
        // arithmetic, so a host can show the numbers that will really be stored.
        EXPECT_EQ(local[0], set.x);
        EXPECT_EQ(local[1], set.y);
        EXPECT_EQ(local[2], set.rotation);
        EXPECT_EQ(local[3], set.scaleX);
        EXPECT_EQ(local[4], set.scaleY);
    }
    EXPECT_EQ(Steps(), 0);

    // At the root the world values are the local ones; a gone object writes nothing.
    float x = -1.0f, rotation = -1.0f;
    GetLocalTransformForWorld(mParent->GetUniqueID(), 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, &x, nullptr, &rotation, nullptr,
                              nullptr);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(rotation, 5.0f);
    x = -1.0f;
    GetLocalTransformForWorld(0, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, &x, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(x, -1.0f);
}

TEST(ObjectCommandsInGameTest, WhileAGameRunsTheObjectChangesAndNothingIsRecorded)
{
    EditorTestRoot editor;
    ASSERT_TRUE(editor.SelectEmptyScene());
    TestRootBuilder game(KS::AppRoot::kModePlayer);
    Handle<GameObject> object = game.Make<GameObject>();
    // Makes the game's pool the current one, so that the commands look up the id there and not in
    // the editor. The push must be matched by the pop below, or later tests would run against the
    // game.
    KS::PushCurrentPool(game.Pool());
    ObjectInfo info;
    DescribeObject(&info, object->GetUniqueID());
    info.name = "Played";
    info.x = 12.0f;
    UpdateObjectInfo(object->GetUniqueID(), info);
    // Has nothing to take back; the name is still "Played" afterwards.
    Undo();
    // Read before the pop, because the answers depend on which pool is current. After it they
    // would come from the editor.
    const int32_t dirty = GetDirtyIdentifier();
    const char* last = GetLastUndoOperation();
    KS::PopCurrentPool();
    EXPECT_STREQ(object->GetName()->CString(), "Played");
    EXPECT_EQ(object->GetLocalPosition().x, 12.0f);
    EXPECT_EQ(editor.Undo().GetCheckpointCount(), 0);
    EXPECT_EQ(dirty, 0);
    EXPECT_EQ(last, nullptr);
}

} // namespace
