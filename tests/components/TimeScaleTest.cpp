/*
 * Checks that a time scale component makes its object and the objects below it run on a chosen
 * project clock, that the inspector picks the clock by list position, and that the clock's id
 * survives an archive. The fixture adds two clocks to the project and hands them to the time
 * manager before any test body runs. The play test binds objects to clock ids, gives them equal
 * one-second tweens and reads each clock's speed from how far x has moved.
 */
#include <gtest/gtest.h>

#include <string>

#include "components/AnimationComponent.h"
#include "components/MotionScene.h"
#include "components/TimeScaleComponent.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"

namespace {

using KS::AnimationComponent;
using KS::GameObject;
using KS::Handle;
using KS::TimeScaleComponent;
using KS::ValueReference;

// A project with the clocks "Slow" (half speed) and "Fast" (double speed).
class TimeScaleTest : public ::testing::Test {
protected:
    explicit TimeScaleTest(int32_t mode = KS::AppRoot::kModePlayer) : mScene(mode)
    {
        // AddClock returns a position in mClocks, while components are bound by id, so the id is
        // looked up here.
        KS::Project& project = mScene.Project();
        mSlow = project.mClocks[size_t(project.AddClock("Slow", 0.5f))].id;
        mFast = project.mClocks[size_t(project.AddClock("Fast", 2.0f))].id;
        project.SyncClocksToTimeManager();  // as loading a project does
    }

    // Hands the same object back, so that creating and binding can be nested in one expression. A
    // clock of 0 is the default, which leaves the object on its parent's clock.
    Handle<GameObject> Bind(const Handle<GameObject>& object, uint64_t clock) const
    {
        object->AddComponent<TimeScaleComponent>()->SetClockIdentifier(clock);
        return object;
    }
    // A tween of local x from 0 to 10 over a second of the object's clock.
    static void Tween(const Handle<GameObject>& object)
    {
        Handle<AnimationComponent> tween = object->AddComponent<AnimationComponent>();
        tween->SetTarget(AnimationComponent::kLocalPositionX);
        tween->SetSetting(AnimationComponent::kDuration, ValueReference(1.0));
        tween->SetSetting(AnimationComponent::kEndValue, ValueReference(10.0));
        tween->Play();
    }

    MotionScene mScene;
    uint64_t mSlow = 0;
    uint64_t mFast = 0;
};

TEST_F(TimeScaleTest, SubtreesRunOnTheirNearestClockAndAScaleChangedInPlayTakesHold)
{
    Handle<GameObject> slow = Bind(mScene.AddObject(), mSlow);
    Handle<GameObject> child = mScene.AddChild(slow);
    Handle<GameObject> inheriting = Bind(mScene.AddChild(slow), 0);  // "Default" inherits
    Handle<GameObject> fast = Bind(mScene.AddChild(slow), mFast);    // nearest wins; scales do not multiply
    Handle<GameObject> lost = Bind(mScene.AddObject(), 0xDEAD);      // a clock deleted from the project
    Handle<GameObject> plain = mScene.AddObject();
    for (const Handle<GameObject>& object : {child, inheriting, fast, lost, plain}) {
        Tween(object);
    }
    // Two frames are 0.5 s of unscaled time, so plain reaches 5. At half speed child reaches 2.5,
    // and at double speed fast reaches 10. Multiplied scales would give fast 0.5 * 2 = 1 and leave
    // it at 5.
    mScene.Run(2);
    EXPECT_FLOAT_EQ(child->GetLocalPosition().x, 2.5f);
    EXPECT_FLOAT_EQ(inheriting->GetLocalPosition().x, 2.5f);
    EXPECT_FLOAT_EQ(fast->GetLocalPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(lost->GetLocalPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(plain->GetLocalPosition().x, 5.0f);
    EXPECT_EQ(child->GetClockIdentifier(), 0u) << "the child keeps no clock of its own";
    EXPECT_EQ(slow->GetClockIdentifier(), mSlow);

    // As the set clock action does it: from the next frame on.
    mScene.Time().SetTimeScale(mSlow, 0.0f);
    // With a scale of 0 the slow clock adds no time, while plain goes on from 0.5 s to 1 s and so
    // to its end.
    mScene.Run(2);
    EXPECT_FLOAT_EQ(child->GetLocalPosition().x, 2.5f) << "frozen with its clock";
    EXPECT_FLOAT_EQ(inheriting->GetLocalPosition().x, 2.5f);
    EXPECT_FLOAT_EQ(plain->GetLocalPosition().x, 10.0f) << "other clocks run on";
}

TEST_F(TimeScaleTest, TheInspectorPicksProjectClocksByIndexAndOffersNoneWithoutAny)
{
    Handle<TimeScaleComponent> scale = mScene.Make<TimeScaleComponent>();
    const KS::StructDescription* description = scale->Describe();
    ASSERT_EQ(description->fieldCount, 1);
    ASSERT_EQ(description->fields[0].optionCount, 3);
    EXPECT_STREQ(description->fields[0].options[0], "Default");
    EXPECT_STREQ(description->fields[0].options[2], "Fast");

    struct Case {
        uint64_t clock;
        int32_t shown;
    };
    // Option 0 is the default entry, so a clock's option is its position in mClocks plus one. An
    // id the project does not have shows as option 0.
    for (const Case& c : {Case{mFast, 2}, Case{mSlow, 1}, Case{0xDEAD, 0}}) {
        scale->SetClockIdentifier(c.clock);
        EXPECT_EQ(scale->GetInfo(false)[0].value.intValue, c.shown) << c.clock;
    }
    struct Pick {
        int32_t index;
        uint64_t clock;
    };
    // The picks share one component, so index 7 comes after mFast was set. Its result of 0 shows
    // that an index outside the list resets the id.
    for (const Pick& p : {Pick{1, mSlow}, Pick{2, mFast}, Pick{7, 0}, Pick{-1, 0}}) {
        KS::FieldInstance* cells = scale->GetInfo(false);
        cells[0].value.intValue = p.index;
        scale->UpdateInfo(cells);
        EXPECT_EQ(scale->GetClockIdentifier(), p.clock) << p.index;
    }

    KS::Project& project = mScene.Project();
    project.mClocks.clear();
    project.mClockNames.clear();
    // The options depend on the project's clocks, so the description is fetched again after they
    // are cleared.
    description = scale->Describe();
    ASSERT_EQ(description->fields[0].optionCount, 1);
    EXPECT_STREQ(description->fields[0].options[0], "None");
    scale->SetClockIdentifier(mFast);
    KS::FieldInstance* cells = scale->GetInfo(false);
    cells[0].value.intValue = 0;
    scale->UpdateInfo(cells);
    EXPECT_EQ(scale->GetClockIdentifier(), mFast) << "without clocks the id stays";
}

TEST_F(TimeScaleTest, TheClockIdIsSavedAndAMissingOneReadsAsTheDefault)
{
    Handle<TimeScaleComponent> scale = mScene.Make<TimeScaleComponent>();
    scale->SetClockIdentifier(mFast);
    Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
    const int32_t entry = scale->Serialize(archive, -1, false);
    Handle<TimeScaleComponent> copy = mScene.Make<TimeScaleComponent>();
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetClockIdentifier(), mFast);

    const uint8_t zero = 0;
    // This entry holds one zero byte and no clock id. The copy still has mFast from the first
    // read, so 0 shows that reading resets the id.
    const int32_t bare = archive->Add('TIME', -1, &zero, 1, true);
    copy->Deserialize(archive, bare);
    EXPECT_EQ(copy->GetClockIdentifier(), 0u);
}

} // namespace
