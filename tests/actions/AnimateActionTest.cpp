/*
 * Plays tweens on an object in a small scene and checks the values they write, frame by frame. A
 * typical test builds a sequence, appends an action aimed at the hero, starts the sequence and
 * steps the scene. A frame advances the clock by a quarter second, so two frames are half of the
 * usual one-second tween. A started action puts an AnimationComponent on the object, which then
 * moves by itself, so the tests watch both the idle state of the sequence and the components on
 * the object. Summaries, stored forms and the action that waits for such tweens are checked too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "actions/ActionArchive.h"
#include "actions/AnimateAction.h"
#include "actions/VisualActionTestSupport.h"
#include "actions/WaitForAnimation.h"
#include "components/AnimationComponent.h"
#include "components/ComponentArchive.h"
#include "components/ObjectAppearance.h"
#include "components/RenderImageComponent.h"
#include "core/ByteOrder.h"
#include "data/GameObjectReference.h"
#include "data/VariableDatabase.h"

namespace {

using KS::AnimateAction;
using KS::AnimationComponent;
using KS::Color;
using KS::GameObject;
using KS::Handle;
using KS::ValueReference;
using KS::WaitForAnimation;
using Tween = AnimationComponent;

// "Hero": an image under "Stage", which stands at (100, 50) at twice the
// size, so world and local values differ.
class AnimateActionTest : public VisualActionTest {
protected:
    // The local values are set after the parenting, so they stand whatever the parenting does to
    // them. They put the hero at world x = 100 + 2 * 5 = 110 and y = 50 + 2 * 5 = 60, with a world
    // scale of 2. The frame at the end runs the scene once before a test starts tweens of its own.
    void SetUp() override
    {
        mStage = mScene.AddBox({100.0f, 50.0f}, 10.0f);
        mStage->SetLocalScale({2.0f, 2.0f});
        mHero = mScene.AddBoxWith<KS::RenderImageComponent>({0.0f, 0.0f}, 10.0f);
        mHero->GetName()->Set("Hero");
        mHero->SetParent(mStage, -1);
        mHero->SetLocalPosition({5.0f, 5.0f});
        mHero->SetLocalRotation(0.0f);
        mHero->SetLocalScale({1.0f, 1.0f});
        mScene.Frame();
    }

    // A tween of the hero from 10 to 20 over one second.
    static void Configure(AnimateAction& action, int32_t target, int32_t curve = 0, int32_t loop = Tween::kOnce)
    {
        // The numbers are set for a tint target too, although a tint tween does not use them.
        // Delay and cycle offset are left alone, so the tween sets off from its start value at
        // once unless a test changes them.
        action.SetTarget(target);
        action.SetCurve(curve);
        action.SetLoopType(loop);
        action.SetSetting(Tween::kDuration, ValueReference(1.0));
        action.SetSetting(Tween::kStartValue, ValueReference(10.0));
        action.SetSetting(Tween::kEndValue, ValueReference(20.0));
    }
    // The action is configured but not started, so a test can still change it through the returned
    // handle before calling Start. It is given the identifier of the hero, not a handle to it.
    Handle<AnimateAction> Animate(const Handle<KS::ActionSequence>& sequence, int32_t target, int32_t curve = 0,
                                  int32_t loop = Tween::kOnce) const
    {
        Handle<AnimateAction> action = Append<AnimateAction>(sequence);
        action->GetTargetObject()->SetValue(mHero->GetIdentifier());
        Configure(*action, target, curve, loop);
        return action;
    }
    // The result is a list of its own, so ClearTweens can stop the tweens without walking the
    // object's components. Its size tells a test whether a tween was started or has been removed.
    std::vector<Handle<Tween>> Tweens(const Handle<GameObject>& object) const
    {
        std::vector<Handle<Tween>> tweens;
        object->GetComponents(tweens);
        return tweens;
    }

    // Stops the hero's tweens and lets the processor take them off.
    void ClearTweens() const
    {
        // With the flag set, a stopped tween is removed by the processor, and the frame after the
        // loop gives it the chance. Repeating tweens do not end by themselves and would go on
        // writing the hero's values in the next case.
        for (const Handle<Tween>& tween : Tweens(mHero)) {
            tween->SetRemoveWhenStopped(true);
            tween->Stop();
        }
        mScene.Frame();
    }

    // Disabling this parent disables the hero as well. In the variable test it is the owner that
    // carries the tween.
    Handle<GameObject> mStage;
    // Its values are not reset between the cases of one test, so a case relies on its tween to
    // write the property from the start value on.
    Handle<GameObject> mHero;
};

// Each property of the object moves from the start to the end value, in its
// own space, and the tween leaves the object once it has ended.
TEST_F(AnimateActionTest, EachTargetPropertyTweensThroughTheFrames)
{
    // The read function fetches the value that the target animates, scaled where needed so that
    // the rows share the expected numbers 15 and 20.
    struct Case {
        const char* name;
        int32_t target;
        std::function<float(const Handle<GameObject>&)> read;
    };
    // The order matters for the checks after the loop: local scale x comes later than scale x, so
    // its result is the one left on the hero.
    const Case cases[] = {
        {"x", Tween::kPositionX, [](const Handle<GameObject>& o) { return o->GetPosition().x; }},
        {"y", Tween::kPositionY, [](const Handle<GameObject>& o) { return o->GetPosition().y; }},
        {"rotation", Tween::kRotation, [](const Handle<GameObject>& o) { return o->GetRotation(); }},
        {"scale x", Tween::kScaleX, [](const Handle<GameObject>& o) { return o->GetScale().x; }},
        {"scale y", Tween::kScaleY, [](const Handle<GameObject>& o) { return o->GetScale().y; }},
        {"opacity", Tween::kOpacity, [](const Handle<GameObject>& o) { return KS::GetOpacity(o) * 10; }},
        {"local x", Tween::kLocalPositionX, [](const Handle<GameObject>& o) { return o->GetLocalPosition().x; }},
        {"local y", Tween::kLocalPositionY, [](const Handle<GameObject>& o) { return o->GetLocalPosition().y; }},
        {"local rotation", Tween::kLocalRotation, [](const Handle<GameObject>& o) { return o->GetLocalRotation(); }},
        {"local scale x", Tween::kLocalScaleX, [](const Handle<GameObject>& o) { return o->GetLocalScale().x; }},
        {"local scale y", Tween::kLocalScaleY, [](const Handle<GameObject>& o) { return o->GetLocalScale().y; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<KS::ActionSequence> sequence = NewSequence();
        Handle<AnimateAction> action = Animate(sequence, c.target);
        // Opacity runs from 1 to 2. Half way it is 1.5, which the reader turns into 15, and at the
        // end 2 becomes 20, so the check also relies on opacity not being clamped to 1.
        if (c.target == Tween::kOpacity) {
            action->SetSetting(Tween::kStartValue, ValueReference(1.0));
            action->SetSetting(Tween::kEndValue, ValueReference(2.0));
        }
        Start(sequence);
        EXPECT_TRUE(sequence->IsIdle()) << "without wait a tween that plays once is left to itself";
        // A count of one also shows that the tween of the case before has been removed.
        ASSERT_EQ(Tweens(mHero).size(), 1u);
        // Two frames are 0.5 s of a one-second tween: 10 + 0.5 * (20 - 10) = 15.
        mScene.Frames(2);
        EXPECT_NEAR(c.read(mHero), 15.0f, 1e-3f);
        // This makes five frames. The end value is reached on the fourth, at 1 s, and the fifth
        // leaves time for the removal.
        mScene.Frames(3);
        EXPECT_NEAR(c.read(mHero), 20.0f, 1e-3f);
        EXPECT_TRUE(Tweens(mHero).empty());
    }
    // The world values went through the parent's space.
    EXPECT_NEAR(mHero->GetLocalScale().x, 20.0f, 1e-3f);
    // The local scale x case left 20, which the stage's scale of 2 turns into 40 in the world.
    EXPECT_NEAR(mHero->GetScale().x, 40.0f, 1e-3f);
}

TEST_F(AnimateActionTest, ATintTweenMovesBetweenTheColours)
{
    Handle<KS::ActionSequence> sequence = NewSequence();
    Handle<AnimateAction> action = Animate(sequence, Tween::kTintColor);
    action->SetColors({1, 0, 0, 1}, {0, 0, 1, 0.5f});
    Start(sequence);
    mScene.Frames(2);
    // Each channel is blended separately, alpha included: red goes from 1 to 0.5, blue from 0 to
    // 0.5, and alpha is 1 + 0.5 * (0.5 - 1) = 0.75.
    const Color half = KS::GetTintColor(mHero);
    EXPECT_NEAR(half.r, 0.5f, 1e-4f);
    EXPECT_NEAR(half.b, 0.5f, 1e-4f);
    EXPECT_NEAR(half.a, 0.75f, 1e-4f);
    // The hero still has its world x from SetUp, 100 + 2 * 5; the 10 and 20 given by Configure
    // must not reach the position.
    EXPECT_NEAR(mHero->GetPosition().x, 110.0f, 1e-4f) << "the values are not used";
    mScene.Frames(3);
    // The comparison is exact, so the tween has to finish on the end colour itself, without a
    // rounding rest.
    EXPECT_EQ(KS::GetTintColor(mHero), (Color{0, 0, 1, 0.5f}));
}

// A quarter second into a one-second tween from 10 to 20, by curve.
TEST_F(AnimateActionTest, TheCurveShapesTheTween)
{
    // An entry is 10 + 10 * the curve's fraction at a quarter of the way. Linear gives 12.5, and
    // 11.5625 matches 3 * 0.25^2 - 2 * 0.25^3 = 0.15625. Entries below 10 belong to curves that
    // first move away from the end value, so the fraction must not be clamped at zero. The curve
    // number is the index, so the table needs an entry for each number below kCurveCount.
    const float expected[] = {12.5f, 10.761205f, 13.826834f, 11.5625f, 10.0f, 9.358634f, 18.174097f, 9.003182f};
    for (int32_t curve = 0; curve < KS::TweenCurve::kCurveCount; ++curve) {
        SCOPED_TRACE(Tween::sCurveNames[curve]);
        Handle<KS::ActionSequence> sequence = NewSequence();
        Animate(sequence, Tween::kLocalPositionX, curve);
        Start(sequence);
        mScene.Frame();
        EXPECT_NEAR(mHero->GetLocalPosition().x, expected[curve], 1e-3f);
        // With five frames in all the tween is past its end and gone before the next curve starts
        // on the same property.
        mScene.Frames(4);
    }
}

// A one-second tween after one second and after a second and a quarter.
TEST_F(AnimateActionTest, TheLoopTypeDecidesWhatFollowsTheEnd)
{
    struct Case {
        int32_t loop;
        float atOne, atOneAndAQuarter;
        bool tweenLeft;
    };
    // At 1 s a loop has wrapped round to 10 while a ping pong stands at 20. A quarter second later
    // the loop is at 10 + 2.5 = 12.5 and the ping pong, on its way back, at 20 - 2.5 = 17.5.
    for (const Case& c : {Case{Tween::kOnce, 20.0f, 20.0f, false}, Case{Tween::kLoop, 10.0f, 12.5f, true},
                          Case{Tween::kPingPong, 20.0f, 17.5f, true}}) {
        SCOPED_TRACE(Tween::sLoopNames[c.loop]);
        Handle<KS::ActionSequence> sequence = NewSequence();
        Animate(sequence, Tween::kLocalPositionX, 0, c.loop);
        Start(sequence);
        mScene.Frames(4);
        EXPECT_NEAR(mHero->GetLocalPosition().x, c.atOne, 1e-3f);
        mScene.Frame();
        EXPECT_NEAR(mHero->GetLocalPosition().x, c.atOneAndAQuarter, 1e-3f);
        EXPECT_EQ(!Tweens(mHero).empty(), c.tweenLeft);
        // A repeating tween is still on the hero here and would write the same property as the
        // tween of the next case.
        ClearTweens();
    }
}

// Waiting holds the sequence until the tween is gone; a loop with an end time
// does not hold it but is stopped after that many game seconds.
TEST_F(AnimateActionTest, WaitingAndEndingAfterATime)
{
    // The checks fall at 0.75 s and 1.5 s, on either side of the tween's end at 1 s, so they do
    // not depend on the exact frame of its removal.
    Handle<KS::ActionSequence> waiting = NewSequence();
    Animate(waiting, Tween::kLocalPositionX)->SetWait(true);
    Start(waiting);
    mScene.Frames(3);
    EXPECT_FALSE(waiting->IsIdle());
    mScene.Frames(3);
    EXPECT_TRUE(waiting->IsIdle());
    EXPECT_NEAR(mHero->GetLocalPosition().x, 20.0f, 1e-4f);

    // Two separate questions: whether the next action is held back, and whether the loop has been
    // stopped by 4 s. The negative end time shows the difference, as it lets the next action run
    // while the loop goes on.
    struct Case {
        const char* name;
        bool wait;
        double endAfter;
        bool blocks;
        bool stoppedAfterFourSeconds;
    };
    for (const Case& c : {Case{"ends after three seconds", false, 3.0, false, true},
                          Case{"a negative time never ends it", false, -1.0, false, false},
                          Case{"waiting with no end time waits for good", true, 0.0, true, false}}) {
        SCOPED_TRACE(c.name);
        Handle<KS::ActionSequence> sequence = NewSequence();
        Handle<AnimateAction> action = Animate(sequence, Tween::kLocalPositionY, 0, Tween::kLoop);
        action->SetWait(c.wait);
        action->SetEndAfterTime(ValueReference(c.endAfter));
        // The next action starts a tween of its own once the loop lets the sequence on.
        Animate(sequence, Tween::kOpacity);
        Start(sequence);
        // When the sequence is held there is only the loop's tween; otherwise the opacity tween
        // has already been started in the same call.
        EXPECT_EQ(Tweens(mHero).size(), c.blocks ? 1u : 2u);
        // Eleven frames are 2.75 s, just short of the 3 s end time, and the five further down make
        // it 4 s. By then the one-second opacity tween is over, so only the loop can keep the
        // hero's list from being empty.
        mScene.Frames(11);
        EXPECT_FALSE(action->Complete()) << "still tracking before the end time";
        // Ends the test on an empty handle, because the next line goes through it.
        ASSERT_TRUE(action->GetTween().Valid());
        EXPECT_TRUE(action->GetTween()->Playing());
        mScene.Frames(5);
        EXPECT_EQ(action->Complete(), c.stoppedAfterFourSeconds);
        EXPECT_EQ(Tweens(mHero).empty(), c.stoppedAfterFourSeconds);
        // An action that still tracks its loop keeps the sequence busy, even where it did not hold
        // back the next action.
        EXPECT_EQ(sequence->IsIdle(), c.stoppedAfterFourSeconds);
        ClearTweens();
    }
}

// The numbers are read once, as the tween starts; a second run starts a second tween.
TEST_F(AnimateActionTest, NumbersAreReadAtTheRun)
{
    KS::VariableDatabase& variables = *mScene.Scene().GetSceneVariables();
    ValueReference end;
    // The value is linked to the variable instead of holding a number, so the Set further down
    // changes the variable that the action reads.
    end.LinkToVariable(variables.Create("End", 20.0), Handle<KS::GameObjectReference>());
    Handle<KS::ActionSequence> sequence = NewSequence();
    Animate(sequence, Tween::kLocalPositionX)->SetSetting(Tween::kEndValue, end);
    Start(sequence);
    // The variable changes after the start, yet the running tween keeps its end of 20 and stands
    // at 15 after half a second.
    end.Set(100.0, mScene.Pool());
    mScene.Frames(2);
    EXPECT_NEAR(mHero->GetLocalPosition().x, 15.0f, 1e-4f);
    // The second tween runs from 10 to 100 and is at 10 + 0.5 * 90 = 55 half a second later. The
    // first reaches 20 in that same frame, so reading 55 depends on the order in which the two
    // write.
    Start(sequence);
    EXPECT_EQ(Tweens(mHero).size(), 2u) << "the earlier tween goes on";
    mScene.Frames(2);
    EXPECT_NEAR(mHero->GetLocalPosition().x, 55.0f, 1e-3f) << "the later tween, toward the new end, writes last";
}

// A variable tween sits on the sequence's owner and runs while the owner is enabled.
TEST_F(AnimateActionTest, AVariableTweenWritesTheVariableFromTheOwner)
{
    KS::VariableDatabase& variables = *mScene.Scene().GetSceneVariables();
    const uint64_t level = variables.Create("Level", 0.0);
    ValueReference link;
    link.LinkToVariable(level, Handle<KS::GameObjectReference>());
    Handle<KS::ActionSequence> sequence = NewSequence();
    Handle<AnimateAction> action = Animate(sequence, Tween::kPositionX);
    // Without a target object the tween can get its place only from the owner passed to Start.
    action->GetTargetObject()->SetValue(KS::GameObjectReference::kNone);
    action->SetMode(Tween::kVariableMode);
    action->SetTargetVariable(link);
    EXPECT_EQ(std::string(action->GetSummary()->CString()), "Animate Level from 10 to 20 in 1 seconds (Once, Linear)");

    Start(sequence);
    EXPECT_TRUE(Tweens(mStage).empty()) << "no owner, no tween";
    Start(sequence, mStage);
    ASSERT_EQ(Tweens(mStage).size(), 1u);
    mScene.Frames(2);
    EXPECT_NEAR(variables.Get(level), 15.0, 1e-4);
    // The two frames with the owner disabled do not count as tween time. The variable stays at 15,
    // and after the owner is enabled again the tween goes on from there instead of jumping ahead.
    mStage->SetEnabledFlag(false);
    mScene.Frames(2);
    EXPECT_NEAR(variables.Get(level), 15.0, 1e-4) << "a disabled owner holds the tween";
    EXPECT_NEAR(mStage->GetPosition().x, 100.0f, 1e-4f) << "the target property is not used";
    mStage->SetEnabledFlag(true);
    // Half a second is left, which is two frames. The third lets the tween be removed, so it
    // cannot disturb the check for an empty list at the end.
    mScene.Frames(3);
    EXPECT_NEAR(variables.Get(level), 20.0, 1e-4);

    // A plain number in place of the link leaves nothing for a tween to write to.
    action->SetTargetVariable(ValueReference(0.0));
    Start(sequence, mStage);
    EXPECT_TRUE(Tweens(mStage).empty()) << "no variable, no tween";
}

TEST_F(AnimateActionTest, ADisabledTargetTweensOnlyWhenAsked)
{
    // Only the stage is switched off; the hero counts as disabled through its parent.
    mStage->SetEnabledFlag(false);
    Handle<KS::ActionSequence> sequence = NewSequence();
    Handle<AnimateAction> action = Animate(sequence, Tween::kLocalPositionX);
    // With no tween started there is nothing to wait for, so the sequence has to be idle at once
    // in spite of this flag.
    action->SetWait(true);
    Start(sequence);
    EXPECT_TRUE(Tweens(mHero).empty());
    EXPECT_TRUE(sequence->IsIdle());
    // The flag lets the tween start and also advance while the stage stays disabled: half a second
    // gives 15.
    action->SetAnimateWhenDisabled(true);
    Start(sequence);
    mScene.Frames(2);
    EXPECT_NEAR(mHero->GetLocalPosition().x, 15.0f, 1e-4f);
}

TEST_F(AnimateActionTest, SummariesNameTheTween)
{
    Handle<AnimateAction> action = Animate(NewSequence(), Tween::kRotation, 2, Tween::kPingPong);
    EXPECT_EQ(std::string(action->GetSummary()->CString()),
              "Animate Hero's Rotation from 10 to 20 in 1 seconds (Ping Pong, Ease Out)");
    // The ends of a tint tween are colours, so its text leaves out the "from 10 to 20" although
    // the numbers are still set.
    action->SetTarget(Tween::kTintColor);
    EXPECT_EQ(std::string(action->GetSummary()->CString()), "Animate Hero's Tint Color in 1 seconds (Ping Pong, Ease Out)");
    KS::FieldInstance* cells = action->GetInfo(false);
    EXPECT_EQ(cells[1].value.boolValue, 1) << "a tint tween shows the colours";
    action->SetTarget(Tween::kOpacity);
    cells = action->GetInfo(false);
    EXPECT_EQ(cells[1].value.boolValue, 0);
}

TEST_F(AnimateActionTest, StoredTweensComeBackInBothForms)
{
    // Target, curve, loop type and the five settings differ from the defaults seen with the short
    // record below, so one that is not stored or not read back is noticed.
    Handle<AnimateAction> action = Animate(NewSequence(), Tween::kScaleY, 5, Tween::kLoop);
    action->SetColors({0.25f, 0.5f, 0.75f, 1}, {1, 0, 0, 0});
    action->SetWait(true);
    action->SetAnimateWhenDisabled(true);
    action->SetEndAfterTime(ValueReference(3.0));
    action->SetSetting(Tween::kDelay, ValueReference(0.5));
    action->SetSetting(Tween::kCycleOffset, ValueReference(0.25));
    Handle<AnimateAction> copy = RoundTrip(action);
    const int32_t pool = mScene.Pool();
    EXPECT_EQ(copy->GetTargetObject()->GetValue(), mHero->GetIdentifier());
    EXPECT_EQ(copy->GetTarget(), Tween::kScaleY);
    EXPECT_EQ(copy->GetCurve(), 5);
    EXPECT_EQ(copy->GetLoopType(), Tween::kLoop);
    EXPECT_TRUE(copy->GetWait());
    EXPECT_TRUE(copy->GetAnimateWhenDisabled());
    EXPECT_EQ(copy->GetEndAfterTime().Get(pool), 3.0);
    // In the order of Tween::Setting: duration, delay, start value, end value, cycle offset. The
    // five numbers differ, so two settings swapped in storage are found as well.
    const double settings[] = {1.0, 0.5, 10.0, 20.0, 0.25};
    for (int32_t i = 0; i < Tween::kSettingCount; ++i) {
        EXPECT_EQ(copy->GetSetting(Tween::Setting(i)).Get(pool), settings[i]) << i;
    }
    EXPECT_EQ(copy->GetStartColor(), (Color{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(copy->GetEndColor(), (Color{1, 0, 0, 0}));

    // Without colour children both colours are black.
    Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
    int32_t entry = KS::ActionArchive::AddEntry(archive, 'ANAC', -1);
    KS::AddChildValue(*archive, 'ANMO', entry, uint8_t(0));
    copy = Read<AnimateAction>(archive, entry);
    EXPECT_EQ(copy->GetStartColor(), Color::BLACK);
    EXPECT_EQ(copy->GetEndColor(), Color::BLACK);

    // The older record; one byte short of it leaves the action as it was.
    uint8_t record[113] = {};
    // The first three bytes are target, curve and loop type. Bytes 3 to 7 stay zero, as the
    // numbers begin at 8.
    record[0] = uint8_t(Tween::kOpacity);
    record[1] = 3;
    record[2] = uint8_t(Tween::kPingPong);
    // Four numbers follow, 16 bytes apart: duration at 8, delay at 24, start value at 40 and end
    // value at 56.
    ValueReference::Info::Constant(2.0).Store(record + 8);
    ValueReference::Info::Constant(0.5).Store(record + 24);
    ValueReference::Info::Constant(1.0).Store(record + 40);
    ValueReference::Info::Constant(0.0).Store(record + 56);
    const Color white = Color::WHITE;
    // The colours take bytes 72 to 87 and 88 to 103 and are copied as they lie in memory, while
    // the identifier at 104 is written as little endian whatever the machine's byte order.
    std::memcpy(record + 72, &white, sizeof(white));
    std::memcpy(record + 88, &white, sizeof(white));
    KS::StoreLittleEndian64(record + 104, mHero->GetIdentifier());
    record[112] = 1;
    // The sizes are 112 and 113 bytes. The shorter one lacks just the wait flag in the last byte,
    // yet none of the fields before it may be taken over: the record is read whole or not at all.
    for (size_t size : {sizeof(record) - 1, sizeof(record)}) {
        SCOPED_TRACE(size);
        const bool whole = size == sizeof(record);
        archive = mScene.Make<KS::Archive>();
        entry = KS::ActionArchive::AddPackedEntry(archive, 'ANAC', -1, record, size);
        copy = Read<AnimateAction>(archive, entry);
        EXPECT_EQ(copy->GetTarget(), whole ? Tween::kOpacity : Tween::kPositionX);
        EXPECT_EQ(copy->GetCurve(), whole ? 3 : 0);
        EXPECT_EQ(copy->GetLoopType(), whole ? Tween::kPingPong : Tween::kOnce);
        EXPECT_EQ(copy->GetSetting(Tween::kDuration).Get(pool), whole ? 2.0 : 0.0);
        EXPECT_EQ(copy->GetSetting(Tween::kDelay).Get(pool), whole ? 0.5 : 0.0);
        EXPECT_EQ(copy->GetSetting(Tween::kStartValue).Get(pool), whole ? 1.0 : 0.0);
        EXPECT_EQ(copy->GetTargetObject()->GetValue(), whole ? mHero->GetIdentifier() : KS::GameObjectReference::kNone);
        EXPECT_EQ(copy->GetWait(), whole);
        // This holds for both sizes, since nothing put into the record selects a mode.
        EXPECT_EQ(copy->GetMode(), Tween::kObjectMode);
    }
}

// The wait holds while a tween that plays once runs on the target (or a
// descendant, when asked); looping and stopped tweens never hold it.
TEST_F(AnimateActionTest, WaitForAnimationWatchesTweensThatPlayOnce)
{
    // A child of the hero, and so a grandchild of the stage. The wait is aimed at the hero and
    // reaches this object only when children are included.
    Handle<GameObject> grandchild = mScene.AddBox({0.0f, 0.0f}, 1.0f);
    grandchild->SetParent(mHero, -1);
    struct Case {
        const char* name;
        bool onGrandchild;
        int32_t loop;
        bool pause;
        bool includeChildren;
        bool holds;
    };
    const Case cases[] = {
        {"a running tween", false, Tween::kOnce, false, false, true},
        {"a paused tween", false, Tween::kOnce, true, false, true},
        {"a loop", false, Tween::kLoop, false, false, false},
        {"a ping pong", false, Tween::kPingPong, false, true, false},
        {"a grandchild's tween, target only", true, Tween::kOnce, false, false, false},
        {"a grandchild's tween, with children", true, Tween::kOnce, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Handle<GameObject>& carrier = c.onGrandchild ? grandchild : mHero;
        // The tween is put on the object directly, without an AnimateAction, so the wait has to
        // find it among the object's components.
        Handle<Tween> tween = carrier->AddComponent<Tween>();
        tween->SetTarget(Tween::kLocalRotation);
        tween->SetLoopType(c.loop);
        tween->SetSetting(Tween::kDuration, ValueReference(1.0));
        tween->Play();
        // A paused tween has not finished, so the wait keeps holding.
        if (c.pause) {
            tween->Pause();
        }
        Handle<KS::ActionSequence> sequence = NewSequence();
        Handle<WaitForAnimation> wait = Append<WaitForAnimation>(sequence);
        wait->GetTarget()->SetValue(mHero->GetIdentifier());
        wait->SetIncludeChildren(c.includeChildren);
        Start(sequence);
        // Half a second into a one-second tween, so a tween expected to hold the wait cannot have
        // ended by itself.
        mScene.Frames(2);
        EXPECT_EQ(sequence->IsIdle(), !c.holds);
        // The flag for removal is set only after the check, so it is the stop, not the loss of the
        // component, that releases the wait.
        tween->Stop();
        mScene.Frame();
        EXPECT_TRUE(sequence->IsIdle()) << "a stopped tween does not hold the wait";
        tween->SetRemoveWhenStopped(true);
        mScene.Frame();
    }

    // A tween that ends by itself lets the wait go once it has ended.
    Handle<KS::ActionSequence> sequence = NewSequence();
    // This action does not wait, so the sequence goes straight on to the next one, which holds it
    // until the tween is over at 1 s: busy at 0.75 s, idle at 1.5 s.
    Animate(sequence, Tween::kLocalPositionX);
    Append<WaitForAnimation>(sequence)->GetTarget()->SetValue(mHero->GetIdentifier());
    Start(sequence);
    mScene.Frames(3);
    EXPECT_FALSE(sequence->IsIdle());
    mScene.Frames(3);
    EXPECT_TRUE(sequence->IsIdle());

    // Asked directly, without starting its sequence: a wait that has no target counts as complete
    // instead of holding for good.
    Handle<WaitForAnimation> wait = Append<WaitForAnimation>(NewSequence());
    EXPECT_TRUE(wait->Complete()) << "no target";
    wait->GetTarget()->SetValue(mHero->GetIdentifier());
    wait->SetIncludeChildren(true);
    EXPECT_EQ(std::string(wait->GetSummary()->CString()), "Wait for animations in Hero and children to complete.");
    Handle<WaitForAnimation> copy = RoundTrip(wait);
    EXPECT_EQ(copy->GetTarget()->GetValue(), mHero->GetIdentifier());
    EXPECT_TRUE(copy->GetIncludeChildren());
    copy->SetIncludeChildren(false);
    EXPECT_EQ(std::string(copy->GetSummary()->CString()), "Wait for animations in Hero to complete.");
}

} // namespace
