/*
 * Plays single-action scripts against a small parent and child scene and checks what the action
 * writes to the child, to variables or to its own numbers. The fixture builds the scene anew for
 * each test; a test then asks for a script, adjusts the returned action, plays it and reads the
 * objects back. Changes to the scene carry over between plays inside one test, so loops must set
 * or reset what they measure. The last test leaves playing aside and covers the two stored forms
 * of the action.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "actions/PlayedActionScene.h"
#include "actions/SetObjectTransformAction.h"
#include "core/ByteOrder.h"
#include "core/Region.h"
#include "data/GameObjectReference.h"
#include "data/VariableDatabase.h"
#include "project/Project.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::SetObjectTransformAction;
using KS::ValueReference;
using KS::Vector2;

// Placements go through float rotation and scaling, so they rarely land exactly. Near 300, the
// largest coordinate used, neighbouring floats are about 3e-5 apart, which leaves room for roughly
// three steps of rounding.
constexpr float kTolerance = 1e-4f;

// Googletest creates a new instance for each TEST_F, so no test sees another's transforms or
// variables.
class SetObjectTransformActionTest : public ::testing::Test {
protected:
    // A parent turned by 90 degrees and scaled by 2 at (100, 50), with a child.
    void SetUp() override
    {
        mParent = mGame.Add("Parent", {100, 50});
        mParent->SetLocalRotation(90.0f);
        mParent->SetLocalScale({2, 2});
        // The position is local to the parent: (10, 0) doubled is (20, 0), turned clockwise by 90
        // degrees is (0, -20), so the child stands at (100, 30) in the world.
        mChild = mGame.Add("Child", {10, 0}, mParent);
        mChild->SetInheritRotation(true);
        // Width and height differ on purpose of the checks: a 10 x 20 box shows when the quarter
        // turn swaps the two axes, which a square would hide.
        mChild->SetBounds(KS::Region{{{-5, -10}, {-5, 10}, {5, 10}, {5, -10}}});
    }

    // Puts one new action aimed at the target into a new sequence and makes that the current
    // script. A second call replaces mScript, so Play runs only the latest one; the returned
    // handle stays usable for changing the action between plays.
    Handle<SetObjectTransformAction> Script(const Handle<GameObject>& target)
    {
        mScript = mGame.NewSequence();
        Handle<SetObjectTransformAction> action = PlayedActionScene::Append<SetObjectTransformAction>(mScript);
        action->GetTarget()->SetValue(target->GetIdentifier());
        return action;
    }
    // Starts the current script and runs one frame. Script must have been called first. Calling
    // this again replays the same action with whatever settings it has by then.
    void Play()
    {
        mGame.Start(mScript);
        mGame.Frame();
    }
    ValueReference Variable(const char* name)
    {
        KS::VariableDatabase& globals = *KS::RootServices(mGame.Pool()).Get<KS::Project>()->mVariables;
        // Starts at -1, a value none of the saves expects, so a check cannot pass on a variable
        // that was never written.
        const uint64_t id = globals.Create(name, -1.0);
        ValueReference bound;
        bound.LinkToVariable(id, Handle<KS::GameObjectReference>());
        return bound;
    }

    // Declared first and therefore destroyed last, so the handles below are released while the
    // game still exists.
    PlayedActionScene mGame;
    Handle<GameObject> mParent;
    Handle<GameObject> mChild;
    Handle<KS::ActionSequence> mScript;
};

TEST_F(SetObjectTransformActionTest, SetsPlacementInTheWorldOrInTheParentsSpace)
{
    // The position, rotation and scale are handed to the action and read in the space that local
    // selects; the want fields are always in the parent's space.
    struct Case {
        bool local;
        Vector2 position;
        float rotation;
        Vector2 scale;
        Vector2 wantLocalPosition;
        float wantLocalRotation;
        Vector2 wantLocalScale;
    };
    // In the first case the offset from the parent is (200, 20). Turned back counterclockwise it
    // is (-20, 200), and halved it is (-10, 100). The rotation is 135 - 90 = 45 and the scale (4 /
    // 2, 1 / 2). In the second case the same numbers are stored unconverted.
    const Case cases[] = {
        // World (300, 70): 200 to the right of the parent, 20 up, undone by its clockwise turn and scale.
        {false, {300, 70}, 135.0f, {4, 1}, {-10, 100}, 45.0f, {2, 0.5f}},
        {true, {300, 70}, 135.0f, {4, 1}, {300, 70}, 135.0f, {4, 1}},
        // A zero scale component stays 0 in the world and locally.
        {false, {100, 50}, 90.0f, {0, 6}, {0, 0}, 0.0f, {0, 3}},
    };
    for (const Case& c : cases) {
        Handle<SetObjectTransformAction> action = Script(mChild);
        // The flags stand for position, rotation and scale in that order. With all three on, each
        // case overwrites everything the previous one left on the child.
        action->SetParts(true, true, true);
        action->SetRelativeToParent(c.local);
        action->Number('POSX') = ValueReference(c.position.x);
        action->Number('POSY') = ValueReference(c.position.y);
        action->Number('ROTA') = ValueReference(c.rotation);
        action->Number('SCLX') = ValueReference(c.scale.x);
        action->Number('SCLY') = ValueReference(c.scale.y);
        Play();
        EXPECT_NEAR(mChild->GetLocalPosition().x, c.wantLocalPosition.x, kTolerance) << c.local;
        EXPECT_NEAR(mChild->GetLocalPosition().y, c.wantLocalPosition.y, kTolerance) << c.local;
        EXPECT_NEAR(mChild->GetLocalRotation(), c.wantLocalRotation, kTolerance) << c.local;
        EXPECT_NEAR(mChild->GetLocalScale().x, c.wantLocalScale.x, kTolerance) << c.local;
        EXPECT_NEAR(mChild->GetLocalScale().y, c.wantLocalScale.y, kTolerance) << c.local;
        // Only world cases can be read back unchanged in world space; for local ones the parent's
        // turn and scale come on top of the given numbers.
        if (!c.local) {
            EXPECT_NEAR(mChild->GetPosition().x, c.position.x, kTolerance);
            EXPECT_NEAR(mChild->GetPosition().y, c.position.y, kTolerance);
            EXPECT_NEAR(mChild->GetRotation(), c.rotation, kTolerance);
        }
    }
}

TEST_F(SetObjectTransformActionTest, WorldRotationOfAnObjectThatDoesNotInheritIsTakenAsItStands)
{
    // Without inheritance the parent's 90 degrees must not be subtracted: 30 stays 30, where an
    // inheriting child would need -60.
    mChild->SetInheritRotation(false);
    Handle<SetObjectTransformAction> action = Script(mChild);
    action->SetParts(false, true, false);
    action->Number('ROTA') = ValueReference(30.0);
    Play();
    EXPECT_FLOAT_EQ(mChild->GetLocalRotation(), 30.0f);
    EXPECT_STREQ(action->GetSummary()->CString(), "Child -> rotation: 30 ");
}

TEST_F(SetObjectTransformActionTest, ResizesToDimensions)
{
    // Each axis gets the factor wanted size / measured size. Locally (20, 10) over 10 x 20 gives
    // (2, 0.5), and a second run applies the same factors again for (4, 0.25). In the world (40,
    // 40) over 40 x 20 gives (1, 2).
    struct Case {
        bool local;
        Vector2 size;
        int runs;
        Vector2 wantLocalScale;
    };
    // The child's bounds are 10 x 20 in its own space, 20 x 40 in the world.
    const Case cases[] = {
        {true, {20, 10}, 1, {2, 0.5f}},
        {true, {20, 10}, 2, {4, 0.25f}},  // measured before scale: multiplied again
        {false, {40, 40}, 1, {1, 2}},     // bounds turned by 90 degrees are 40 x 20 in the world
        {true, {0, 20}, 1, {0, 1}},       // a zero target size gives the factor 0
    };
    for (const Case& c : cases) {
        // The factors multiply the scale already there, so each case has to start from 1 for its
        // expected values to hold.
        mChild->SetLocalScale({1, 1});
        Handle<SetObjectTransformAction> action = Script(mChild);
        action->SetParts(false, false, true);
        action->SetScaleMode(SetObjectTransformAction::kScaleDimensions);
        action->SetRelativeToParent(c.local);
        action->Number('WIDT') = ValueReference(c.size.x);
        action->Number('HIGT') = ValueReference(c.size.y);
        for (int run = 0; run < c.runs; ++run) {
            Play();
        }
        EXPECT_NEAR(mChild->GetLocalScale().x, c.wantLocalScale.x, kTolerance) << c.size.x << " " << c.runs;
        EXPECT_NEAR(mChild->GetLocalScale().y, c.wantLocalScale.y, kTolerance) << c.size.y << " " << c.runs;
    }

    // Bounds of a single point have no size: the dimensions act as plain factors.
    mChild->SetBounds(KS::Region{{{3, 3}}});
    // The last case left the scale at (0, 1), so it is reset before the next measurement.
    mChild->SetLocalScale({1, 1});
    Handle<SetObjectTransformAction> action = Script(mChild);
    action->SetParts(false, false, true);
    action->SetScaleMode(SetObjectTransformAction::kScaleDimensions);
    action->SetRelativeToParent(true);
    action->Number('WIDT') = ValueReference(3.0);
    action->Number('HIGT') = ValueReference(0.5);
    Play();
    EXPECT_NEAR(mChild->GetLocalScale().x, 3.0f, kTolerance);
    EXPECT_NEAR(mChild->GetLocalScale().y, 0.5f, kTolerance);
}

// Save mode runs the other way: the target is read and its placement written into the action's
// numbers, through to the variable where a number is bound to one.
TEST_F(SetObjectTransformActionTest, SavesPlacementIntoVariablesOrItsOwnNumbers)
{
    Handle<SetObjectTransformAction> action = Script(mChild);
    action->SetMode(SetObjectTransformAction::kModeSave);
    action->SetParts(true, true, true);
    action->Number('POSX') = Variable("X");
    action->Number('POSY') = Variable("Y");
    action->Number('ROTA') = Variable("Turn");
    // Unbound: the read values replace the action's own constants.
    action->Number('SCLX') = ValueReference(7.0);
    action->Number('SCLY') = ValueReference(7.0);
    Play();
    KS::VariableDatabase& globals = *KS::RootServices(mGame.Pool()).Get<KS::Project>()->mVariables;
    EXPECT_NEAR(globals.Get("X"), 100.0, kTolerance);  // (10, 0) turned clockwise by 90 and doubled
    EXPECT_NEAR(globals.Get("Y"), 30.0, kTolerance);
    EXPECT_NEAR(globals.Get("Turn"), 90.0, kTolerance);
    EXPECT_NEAR(action->Number('SCLX').Get(mGame.Pool()), 2.0, kTolerance);
    // The summary shows the current reading followed by the bound variable names, with (none) for
    // a number that has no variable.
    EXPECT_STREQ(action->GetSummary()->CString(),
                 "Save Child position: (100, 30)  -> (X, Y) rotation: 90  -> Turn scale: 2 x 2  -> ((none), (none)) ");

    // Relative to the parent: its own numbers; an object without parent saves its world position.
    action->SetRelativeToParent(true);
    // Replays the same action. In the parent's space the child reads as it was set up: x 10,
    // rotation 0 and scale 1 instead of 2.
    Play();
    EXPECT_NEAR(globals.Get("X"), 10.0, kTolerance);
    EXPECT_NEAR(globals.Get("Turn"), 0.0, kTolerance);
    EXPECT_NEAR(action->Number('SCLX').Get(mGame.Pool()), 1.0, kTolerance);
    action->GetTarget()->SetValue(mParent->GetIdentifier());
    Play();
    EXPECT_NEAR(globals.Get("X"), 100.0, kTolerance);
    EXPECT_NEAR(globals.Get("Y"), 50.0, kTolerance);

    // Dimensions in the world, and a target that is gone.
    action->SetScaleMode(SetObjectTransformAction::kScaleDimensions);
    action->SetParts(false, false, true);
    action->SetRelativeToParent(false);
    action->GetTarget()->SetValue(mChild->GetIdentifier());
    Play();
    // The 10 x 20 bounds are doubled to 20 x 40 by the parent and laid on their side by its turn,
    // so the width is 40 and the height 20.
    EXPECT_NEAR(action->Number('WIDT').Get(mGame.Pool()), 40.0, kTolerance);
    EXPECT_NEAR(action->Number('HIGT').Get(mGame.Pool()), 20.0, kTolerance);
    action->GetTarget()->SetValue(0x7777777777ull);
    EXPECT_STREQ(action->GetSummary()->CString(), "Save ???? dimensions: 0 x 0  -> ((none), (none)) ");
}

TEST_F(SetObjectTransformActionTest, NothingSwitchedOnChangesNothing)
{
    Handle<SetObjectTransformAction> action = Script(mChild);
    // A number alone has no effect; its part must also be switched on through SetParts.
    action->Number('POSX') = ValueReference(500.0);
    Play();
    EXPECT_EQ(mChild->GetLocalPosition(), (Vector2{10, 0}));
    EXPECT_STREQ(action->GetSummary()->CString(), "Child -> ");
}

TEST_F(SetObjectTransformActionTest, ReadsTheChildrenFormAndTheOlderPackedRecord)
{
    Handle<SetObjectTransformAction> action = Script(mChild);
    action->SetParts(true, false, true);
    action->SetScaleMode(SetObjectTransformAction::kScaleDimensions);
    action->SetRelativeToParent(true);
    action->SetMode(SetObjectTransformAction::kModeSave);
    action->Number('HIGT') = ValueReference(12.5);
    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    const int32_t entry = action->Serialize(archive, -1, false);
    Handle<SetObjectTransformAction> copy = mGame.Make<SetObjectTransformAction>();
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetTarget()->GetValue(), mChild->GetIdentifier());
    EXPECT_TRUE(copy->GetSetPosition());
    EXPECT_FALSE(copy->GetSetRotation());
    EXPECT_TRUE(copy->GetSetScale());
    EXPECT_EQ(copy->GetScaleMode(), SetObjectTransformAction::kScaleDimensions);
    EXPECT_TRUE(copy->GetRelativeToParent());
    EXPECT_EQ(copy->GetMode(), SetObjectTransformAction::kModeSave);
    EXPECT_EQ(copy->Number('HIGT').Get(mGame.Pool()), 12.5);

    // The packed record: target, three flags, five unread bytes, five value records.
    uint8_t record[SetObjectTransformAction::kRecordSize] = {};
    // Layout: the target fills bytes 0 to 7, the position, rotation and scale flags are bytes 8, 9
    // and 10, and the values start at 16, one every 16 bytes. Byte 9 stays 0, so rotation reads as
    // off.
    KS::StoreLittleEndian64(record, mParent->GetIdentifier());
    record[8] = 1;
    record[10] = 1;
    const double values[] = {3.0, 4.0, 5.0, 6.0, 7.0};
    for (size_t i = 0; i < 5; ++i) {
        ValueReference::Info::Constant(values[i]).Store(record + 16 + 16 * i);
    }
    Handle<KS::Archive> old = mGame.Make<KS::Archive>();
    const int32_t packed = old->Add('ATOT', -1, record, sizeof(record), true);
    // One byte less than a full record, which must be ignored as a whole and not read in part.
    const int32_t shorter = old->Add('ATOT', -1, record, sizeof(record) - 1, true);
    // The copy still holds save mode, dimensions and a height of 12.5 from the first read. Loading
    // the record must put these back to set mode, factors and 0, since the record has no place for
    // them.
    copy->Deserialize(old, packed);
    EXPECT_EQ(copy->GetTarget()->GetValue(), mParent->GetIdentifier());
    EXPECT_TRUE(copy->GetSetPosition());
    EXPECT_FALSE(copy->GetSetRotation());
    EXPECT_TRUE(copy->GetSetScale());
    EXPECT_EQ(copy->GetScaleMode(), SetObjectTransformAction::kScaleFactors);
    EXPECT_EQ(copy->GetMode(), SetObjectTransformAction::kModeSet);
    EXPECT_TRUE(copy->GetRelativeToParent()) << "the record leaves it as it was";
    EXPECT_EQ(copy->Number('POSY').Get(mGame.Pool()), 4.0);
    EXPECT_EQ(copy->Number('SCLY').Get(mGame.Pool()), 7.0);
    EXPECT_EQ(copy->Number('HIGT').Get(mGame.Pool()), 0.0);

    // A new action shows that the short record changed nothing: the target is still 0 and the
    // position flag off.
    Handle<SetObjectTransformAction> untouched = mGame.Make<SetObjectTransformAction>();
    untouched->Deserialize(old, shorter);
    EXPECT_EQ(untouched->GetTarget()->GetValue(), 0u);
    EXPECT_FALSE(untouched->GetSetPosition());

    // Saved again, it is written in the children form.
    Handle<KS::Archive> again = mGame.Make<KS::Archive>();
    const int32_t rewritten = copy->Serialize(again, -1, false);
    // A TARG child exists only in the children form; the packed record keeps the target in its own
    // payload.
    EXPECT_GE(again->FindChildIDByType('TARG', rewritten), 0);
}

} // namespace
