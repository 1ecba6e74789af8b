#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionArchive.h"
#include "actions/SelectSnapshotAction.h"
#include "actions/VisualActionTestSupport.h"
#include "components/AnimationComponent.h"
#include "components/ObjectAppearance.h"
#include "components/RenderImageComponent.h"
#include "core/ByteOrder.h"
#include "core/FieldInstance.h"
#include "input/InputManager.h"
#include "scene/Snapshot.h"

namespace {

using KS::AnimationComponent;
using KS::GameObject;
using KS::Handle;
using KS::SelectSnapshotAction;
using KS::ValueReference;
using Action = SelectSnapshotAction;

// "Finale" records "Door" at (200, 300), turned to 10 degrees, twice the
// size, on layer 3, with its "Knob"; "Lamp" disabled at (50, 50) on layer 2.
// Then Door stands at (100, 100) at 350 degrees, and Lamp at (0, 0), enabled.
class SelectSnapshotActionTest : public VisualActionTest {
protected:
    void SetUp() override
    {
        mDoor = mScene.AddBoxWith<KS::RenderImageComponent>({200.0f, 300.0f}, 10.0f, 3);
        mDoor->SetLocalRotation(10.0f);
        mDoor->SetLocalScale({2.0f, 2.0f});
        mKnob = mScene.AddBoxWith<KS::RenderImageComponent>({0.0f, 0.0f}, 2.0f);
        mKnob->SetParent(mDoor, -1);
        mLamp = mScene.AddBoxWith<KS::RenderImageComponent>({50.0f, 50.0f}, 5.0f, 2);
        mLamp->SetEnabledFlag(false);
        Handle<KS::Snapshot> finale = mScene.Make<KS::Snapshot>();
        finale->Record(Scene(), Handle<KS::Snapshot>());
        finale->SetName("Finale");
        Scene()->InsertSnapshot(finale, 0);
        mFinale = finale->GetIdentifier();

        mDoor->SetLocalPosition({100.0f, 100.0f});
        mDoor->SetLocalRotation(350.0f);
        mDoor->SetLocalScale({1.0f, 1.0f});
        mDoor->SetLayer(0);
        mLamp->SetLocalPosition({0.0f, 0.0f});
        mLamp->SetLayer(0);
        mLamp->SetEnabledFlag(true);
        mScene.Frame();
    }

    Handle<KS::Scene> Scene() const { return Handle<KS::Scene>(&mScene.Scene()); }
    Handle<Action> Select(const Handle<KS::ActionSequence>& sequence, double duration, int32_t method) const
    {
        Handle<Action> action = Append<Action>(sequence);
        action->SetSnapshotIdentifier(mFinale);
        action->SetDuration(ValueReference(duration));
        action->SetMethod(method);
        return action;
    }
    size_t TweenCount(const Handle<GameObject>& object) const
    {
        std::vector<Handle<AnimationComponent>> tweens;
        object->GetComponents(tweens);
        return tweens.size();
    }
    bool MouseHeld(const Handle<Action>& action) const
    {
        return Root<KS::InputManager>().IsExclusiveReceiver(action->GetUniqueID());
    }
    void ExpectDoorAsRecorded() const
    {
        EXPECT_NEAR(mDoor->GetPosition().x, 200.0f, 1e-3f);
        EXPECT_NEAR(mDoor->GetPosition().y, 300.0f, 1e-3f);
        EXPECT_NEAR(mDoor->GetRotation(), 10.0f, 1e-3f);
        EXPECT_NEAR(mDoor->GetScale().x, 2.0f, 1e-4f);
        EXPECT_EQ(mDoor->GetLayer(), 3);
    }

    Handle<GameObject> mDoor;
    Handle<GameObject> mKnob;
    Handle<GameObject> mLamp;
    uint64_t mFinale = 0;
};

// A duration of 0 takes the snapshot at once; no tween, no hold on the mouse.
TEST_F(SelectSnapshotActionTest, AtOnce)
{
    Handle<KS::ActionSequence> sequence = NewSequence();
    Handle<Action> action = Select(sequence, 0.0, Action::kMove);
    Start(sequence);
    EXPECT_TRUE(sequence->IsIdle());
    ExpectDoorAsRecorded();
    EXPECT_FALSE(mLamp->GetEnabled());
    EXPECT_EQ(TweenCount(mDoor), 0u);
    EXPECT_FALSE(MouseHeld(action));

    // No snapshot, or one the scene does not hold: nothing changes.
    for (uint64_t identifier : {uint64_t(0), mFinale + 1}) {
        mDoor->SetLocalPosition({1.0f, 1.0f});
        action->SetSnapshotIdentifier(identifier);
        action->SetDuration(ValueReference(1.0));
        Start(sequence);
        EXPECT_TRUE(sequence->IsIdle());
        EXPECT_EQ(mDoor->GetPosition().x, 1.0f);
    }
}

// A move tweens the changed objects' world values (a turn numerically, back
// through 340 degrees), sets layers at half time, and ends exactly as
// recorded; an object recorded disabled jumps at the start.
TEST_F(SelectSnapshotActionTest, Move)
{
    // A tween on the door's x, even a paused one, keeps the move off that channel.
    Handle<AnimationComponent> own = mDoor->AddComponent<AnimationComponent>();
    own->SetTarget(AnimationComponent::kPositionX);
    own->SetSetting(AnimationComponent::kStartValue, ValueReference(100.0));
    own->SetSetting(AnimationComponent::kEndValue, ValueReference(100.0));
    own->SetSetting(AnimationComponent::kDuration, ValueReference(100.0));
    own->Play();
    own->Pause();
    Handle<KS::ActionSequence> sequence = NewSequence();
    Handle<Action> action = Select(sequence, 1.0, Action::kMove);
    Start(sequence);
    EXPECT_FALSE(sequence->IsIdle());
    EXPECT_TRUE(MouseHeld(action)) << "no clicks reach scene objects during the move";
    EXPECT_EQ(TweenCount(mDoor), 5u) << "its own x tween, and y, rotation and both scales";
    EXPECT_FALSE(mLamp->GetEnabled()) << "recorded disabled: placed at once";
    EXPECT_NEAR(mLamp->GetPosition().x, 50.0f, 1e-4f);
    EXPECT_EQ(mLamp->GetLayer(), 2);
    EXPECT_EQ(TweenCount(mLamp), 0u);

    mScene.Frames(2);
    EXPECT_NEAR(mDoor->GetPosition().x, 100.0f, 1e-3f) << "no move on x";
    EXPECT_NEAR(mDoor->GetPosition().y, 200.0f, 1e-3f);
    EXPECT_NEAR(mDoor->GetRotation(), 180.0f, 1e-3f);
    EXPECT_NEAR(mDoor->GetScale().x, 1.5f, 1e-4f);
    EXPECT_EQ(mDoor->GetLayer(), 0) << "not yet past half time";
    mScene.Frame();
    EXPECT_EQ(mDoor->GetLayer(), 3);
    mScene.Frames(4);
    EXPECT_TRUE(sequence->IsIdle());
    EXPECT_FALSE(MouseHeld(action));
    ExpectDoorAsRecorded();
    EXPECT_EQ(TweenCount(mDoor), 1u) << "the move's tweens are gone, the door's own stays";
}

// A fade takes the changed objects and their children out over the first
// half, switches to the snapshot at half time and brings them back.
TEST_F(SelectSnapshotActionTest, Fade)
{
    Handle<KS::ActionSequence> sequence = NewSequence();
    Handle<Action> action = Select(sequence, 2.0, Action::kFade);
    Start(sequence);
    EXPECT_TRUE(MouseHeld(action));
    EXPECT_EQ(TweenCount(mDoor), 1u);
    EXPECT_EQ(TweenCount(mKnob), 1u);
    EXPECT_EQ(TweenCount(mLamp), 1u);
    mScene.Frames(2);
    EXPECT_NEAR(KS::GetOpacity(mDoor), 0.5f, 1e-4f);
    EXPECT_NEAR(KS::GetOpacity(mKnob), 0.5f, 1e-4f);
    EXPECT_NEAR(mDoor->GetPosition().x, 100.0f, 1e-4f) << "nothing moves before half time";
    EXPECT_TRUE(mLamp->GetEnabled());
    mScene.Frames(3);
    ExpectDoorAsRecorded();
    EXPECT_FALSE(mLamp->GetEnabled());
    EXPECT_LT(KS::GetOpacity(mDoor), 0.5f) << "coming back in";
    mScene.Frames(6);
    EXPECT_TRUE(sequence->IsIdle());
    EXPECT_FALSE(MouseHeld(action));
    EXPECT_NEAR(KS::GetOpacity(mDoor), 1.0f, 1e-4f);
    EXPECT_NEAR(KS::GetOpacity(mKnob), 1.0f, 1e-4f);
    EXPECT_EQ(KS::GetOpacity(mLamp), 1.0f) << "disabled at the end, so shown fully when enabled";
    EXPECT_EQ(TweenCount(mDoor) + TweenCount(mKnob) + TweenCount(mLamp), 0u);
}

TEST_F(SelectSnapshotActionTest, FieldsNameTheScenesSnapshots)
{
    Handle<KS::Snapshot> unnamed = mScene.Make<KS::Snapshot>();
    Scene()->InsertSnapshot(unnamed, 1);
    Handle<Action> action = Append<Action>(NewSequence());
    EXPECT_EQ(std::string(action->GetSummary()->CString()), "Select snapshot ????");
    const KS::StructDescription* description = action->Describe();
    ASSERT_EQ(description->fields[1].optionCount, 2);
    EXPECT_STREQ(description->fields[1].options[0], "Finale");
    EXPECT_STREQ(description->fields[1].options[1], "Untitled Snapshot");
    KS::FieldInstance* cells = action->GetInfo(false);
    EXPECT_EQ(cells[1].value.intValue, -1);
    cells[1].value.intValue = 1;
    action->UpdateInfo(cells);
    EXPECT_EQ(action->GetSnapshotIdentifier(), unnamed->GetIdentifier());
    EXPECT_EQ(std::string(action->GetSummary()->CString()), "Select snapshot Untitled Snapshot");
    cells = action->GetInfo(false);
    EXPECT_EQ(cells[1].value.intValue, 1);
    cells[1].value.intValue = 5;
    action->UpdateInfo(cells);
    EXPECT_EQ(action->GetSnapshotIdentifier(), 0u);
}

TEST_F(SelectSnapshotActionTest, TheStoredRecord)
{
    Handle<Action> action = Select(NewSequence(), 1.5, Action::kFade);
    action->SetCurve(3);
    action->SetWait(false);
    Handle<Action> copy = RoundTrip(action);
    EXPECT_EQ(copy->GetSnapshotIdentifier(), mFinale);
    EXPECT_EQ(copy->GetDuration().Get(mScene.Pool()), 1.5);
    EXPECT_EQ(copy->GetMethod(), Action::kFade);
    EXPECT_EQ(copy->GetCurve(), 3);
    EXPECT_FALSE(copy->GetWait());

    // Read only from a whole record; curve and method are signed bytes.
    uint8_t record[40] = {};
    record[0] = 0xFF;
    ValueReference::Info::Constant(4.0).Store(record + 8);
    KS::StoreLittleEndian64(record + 24, 77);
    record[32] = 0xFE;
    for (size_t size : {sizeof(record) - 1, sizeof(record)}) {
        SCOPED_TRACE(size);
        const bool whole = size == sizeof(record);
        Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
        copy = Read<Action>(archive, KS::ActionArchive::AddPackedEntry(archive, 'SLSP', -1, record, size));
        EXPECT_EQ(copy->GetCurve(), whole ? -1 : 0);
        EXPECT_EQ(copy->GetDuration().Get(mScene.Pool()), whole ? 4.0 : 0.0);
        EXPECT_EQ(copy->GetSnapshotIdentifier(), whole ? 77u : 0u);
        EXPECT_EQ(copy->GetMethod(), whole ? -2 : 0);
        EXPECT_EQ(copy->GetWait(), !whole);
    }
}

} // namespace

namespace {

// A transition started again before it ended takes over the mouse claim
// instead of adding a second one that nothing would release, and its
// finishing step clears the earlier run's tweens. A paused move
// tween on an enabled object holds the end; on a disabled one it does not.
TEST_F(SelectSnapshotActionTest, RunAgainAndHeldEnds)
{
    // Run twice by hand, as a sequence reset inside its own run would.
    Handle<KS::ActionSequence> sequence = NewSequence();
    Handle<Action> action = Select(sequence, 1.0, Action::kMove);
    action->Run();
    mScene.Frame();
    action->Update();
    const size_t firstRun = TweenCount(mDoor);
    action->Run();
    EXPECT_EQ(TweenCount(mDoor), firstRun) << "the first run's tweens drive every channel";
    for (int frame = 0; frame < 12 && !action->Complete(); ++frame) {
        mScene.Frame();
        action->Update();
    }
    EXPECT_TRUE(action->Complete());
    EXPECT_FALSE(MouseHeld(action)) << "no claim outlives the transitions";
    EXPECT_EQ(TweenCount(mDoor), 0u);
    ExpectDoorAsRecorded();

    struct Case {
        const char* name;
        bool disableDoor;
        bool ends;
    };
    for (const Case& c : {Case{"enabled", false, false}, Case{"disabled", true, true}}) {
        SCOPED_TRACE(c.name);
        mDoor->SetLocalPosition({100.0f, 100.0f});
        Start(sequence);
        std::vector<Handle<AnimationComponent>> tweens;
        mDoor->GetComponents(tweens);
        ASSERT_FALSE(tweens.empty());
        tweens.front()->Pause();
        mDoor->SetEnabledFlag(!c.disableDoor);
        mScene.Frames(8);
        EXPECT_EQ(sequence->IsIdle(), c.ends);
        EXPECT_EQ(MouseHeld(action), !c.ends);
        tweens.front()->Play();
        mDoor->SetEnabledFlag(true);
        mScene.Frames(8);
        EXPECT_TRUE(sequence->IsIdle());
        EXPECT_FALSE(MouseHeld(action));
    }
}

} // namespace

namespace {

// An action taken out of its sequence mid-transition takes its tweens and
// its hold on the mouse with it.
TEST_F(SelectSnapshotActionTest, RemovedMidTransition)
{
    Handle<KS::ActionSequence> sequence = NewSequence();
    Handle<Action> action = Select(sequence, 1.0, Action::kMove);
    Start(sequence);
    mScene.Frame();
    ASSERT_GT(TweenCount(mDoor), 0u);
    const uint64_t id = action->GetUniqueID();
    action.Clear();
    sequence->RemoveAction(0);
    EXPECT_FALSE(Root<KS::InputManager>().IsExclusiveReceiver(id));
    EXPECT_EQ(TweenCount(mDoor), 0u);
    mScene.Frames(2);
    EXPECT_TRUE(sequence->IsIdle());
}

} // namespace
