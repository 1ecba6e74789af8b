/*
 * Tests tweens from the curve formulas up to playback in a scene and their saved form. The curve
 * and cycle tests set a time directly and read the fraction, value or completion it gives. The
 * play tests run whole scene frames of 0.25 s and compare what the tween wrote to its object or
 * variable, so their expected numbers follow from the frame count. The archive tests write and
 * read records and edit inspector cells by fixed position, which ties them to the field order.
 * Most tweens come from one helper, which applies the settings before it starts playback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "components/AnimationComponent.h"
#include "components/FollowPathComponent.h"
#include "components/MotionScene.h"
#include "components/ObjectAppearance.h"
#include "components/RenderImageComponent.h"
#include "components/TweenCurve.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/FieldInstance.h"
#include "data/VariableDatabase.h"

namespace {

using KS::AnimationComponent;
using KS::Color;
using KS::GameObject;
using KS::Handle;
using KS::TweenCurve;
using KS::ValueReference;
using KS::Vector2;
using Tween = AnimationComponent;

// The defaults describe a linear tween of local x from 0 to 10 over one second, which moves 2.5 a
// frame. Tests name only what differs through designated initialisers, which must follow the
// declaration order, so reordering these members breaks the callers.
struct TweenSetup {
    int32_t target = Tween::kLocalPositionX;
    int32_t curve = TweenCurve::kLinear;
    int32_t loop = Tween::kOnce;
    double duration = 1.0;
    double delay = 0.0;
    double start = 0.0;
    double end = 10.0;
    double offset = 0.0;
};

// Puts the tween on the object and plays it only after every setting is in place. With play false
// it stays stopped, as the tests of states, saving and the inspector need.
Handle<Tween> AddTween(const Handle<GameObject>& object, const TweenSetup& setup, bool play = true)
{
    Handle<Tween> tween = object->AddComponent<Tween>();
    tween->SetTarget(setup.target);
    tween->SetCurve(setup.curve);
    tween->SetLoopType(setup.loop);
    tween->SetSetting(Tween::kDuration, ValueReference(setup.duration));
    tween->SetSetting(Tween::kDelay, ValueReference(setup.delay));
    tween->SetSetting(Tween::kStartValue, ValueReference(setup.start));
    tween->SetSetting(Tween::kEndValue, ValueReference(setup.end));
    tween->SetSetting(Tween::kCycleOffset, ValueReference(setup.offset));
    if (play) {
        tween->Play();
    }
    return tween;
}

// ---------------------------------------------------------------------------
// Curves and cycles

TEST(TweenCurveTest, EachCurveEasesAsDesignedAndMeetsItsEnds)
{
    struct Case {
        int32_t curve;
        float p;
        float fraction;
    };
    // The expected fractions can be worked out by hand. Ease in matches 1 - cos(p * pi / 2), which
    // is 1 - 0.70711 at 0.5. Ease in and out matches 3p^2 - 2p^3, which is 0.1875 - 0.03125 at
    // 0.25. Ease in overshoot matches p^2 * (2.70158p - 1.70158), which is 0.09 * -0.89111 at 0.3.
    // The clamped curve jumps from 0 to 1 at 0.9.
    const Case cases[] = {
        {TweenCurve::kLinear, 0.3f, 0.3f},
        {TweenCurve::kEaseIn, 0.5f, 0.29289322f},
        {TweenCurve::kEaseOut, 0.5f, 0.70710678f},
        {TweenCurve::kEaseInAndOut, 0.25f, 0.15625f},
        {TweenCurve::kClamped, 0.899f, 0.0f},
        {TweenCurve::kClamped, 0.9f, 1.0f},
        {TweenCurve::kEaseInOvershoot, 0.3f, -0.0801995f},  // undershoots the start
        {TweenCurve::kEaseOutOvershoot, 0.7f, 1.0801995f},  // overshoots the end
        {TweenCurve::kEaseInAndOutOvershoot, 0.25f, -0.0996818f},
        {TweenCurve::kEaseInAndOutOvershoot, 0.75f, 1.0996818f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " at " << c.p);
        // Starts at a value no case expects, so a curve that leaves the output unwritten fails.
        float fraction = -1.0f;
        ASSERT_TRUE(TweenCurve::Fraction(c.curve, c.p, fraction));
        EXPECT_NEAR(fraction, c.fraction, 1e-5f);
    }
    // Whatever a curve does in between, it has to start at 0 and end at 1, or a tween would miss
    // its start or end value. The tolerance allows for rounding in the formulas.
    for (int32_t curve = 0; curve < TweenCurve::kCurveCount; ++curve) {
        SCOPED_TRACE(curve);
        float atStart = -1.0f;
        float atEnd = -1.0f;
        TweenCurve::Fraction(curve, 0.0f, atStart);
        TweenCurve::Fraction(curve, 1.0f, atEnd);
        EXPECT_NEAR(atStart, 0.0f, 1e-6f);
        EXPECT_NEAR(atEnd, 1.0f, 1e-6f);
    }
    // The first index past the curves is refused, and the output is set to 0 instead of keeping
    // the 0.5 it came in with.
    float fraction = 0.5f;
    EXPECT_FALSE(TweenCurve::Fraction(TweenCurve::kCurveCount, 0.5f, fraction));
    EXPECT_EQ(fraction, 0.0f);
}

TEST(TweenCycleTest, PercentCompleteAtTheBoundariesOfEachLoopType)
{
    MotionScene scene;
    struct Case {
        int32_t loop;
        double duration;
        double delay;
        float time;
        float percent;
        bool complete;
    };
    // The raw fraction is the time less the delay, over the duration: a duration of 2 with a delay
    // of -1 gives (0.5 + 1) / 2 = 0.75 at 0.5 s. Once holds at 1, loop wraps to 0, and ping pong
    // runs every second cycle backwards, so 1.25 reads as 0.75. In the last case 3.0e9 cycles are
    // more than a signed 32-bit integer can count; the number is even, so a forward cycle is just
    // starting.
    const Case cases[] = {
        {Tween::kOnce, 1.0, 0.0, 0.5f, 0.5f, false},
        {Tween::kOnce, 1.0, 0.0, 1.0f, 1.0f, false},  // at its end, not yet past it
        {Tween::kOnce, 1.0, 0.0, 1.25f, 1.0f, true},
        {Tween::kLoop, 1.0, 0.0, 1.0f, 0.0f, false},  // the start of the next cycle
        {Tween::kLoop, 1.0, 0.0, 1.25f, 0.25f, false},
        {Tween::kPingPong, 1.0, 0.0, 1.0f, 1.0f, false},
        {Tween::kPingPong, 1.0, 0.0, 1.25f, 0.75f, false},
        {Tween::kPingPong, 1.0, 0.0, 2.0f, 0.0f, false},
        {Tween::kPingPong, 1.0, 0.0, 2.25f, 0.25f, false},
        {7, 1.0, 0.0, 1.5f, 1.5f, true},             // an unknown loop type runs on unclamped
        {Tween::kOnce, 1.0, 2.0, 1.5f, 0.0f, false},  // still in the delay
        {Tween::kOnce, 1.0, 2.0, 2.5f, 0.5f, false},
        {Tween::kOnce, 0.0, 0.0, 0.0f, 1.0f, false},  // no duration: at the end at once
        {Tween::kOnce, -2.0, 0.0, 0.0f, 1.0f, true},
        {Tween::kLoop, 0.0, 0.0, 3.0f, 1.0f, false},
        {Tween::kOnce, 2.0, -1.0, 0.5f, 0.75f, false},  // a negative delay starts part-way
        {Tween::kPingPong, 1.0, 0.0, 3.0e9f, 0.0f, false},  // far on, still a defined fraction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " duration " << c.duration << " delay " << c.delay
                                        << " time " << c.time);
        Handle<Tween> tween = AddTween(scene.AddObject(),
                                       {.loop = c.loop, .duration = c.duration, .delay = c.delay});
        // Setting the time directly reaches exact boundaries such as 1.0 without running frames.
        tween->SetTime(c.time);
        EXPECT_NEAR(tween->GetPercentComplete(), c.percent, 1e-5f);
        EXPECT_EQ(tween->Complete(), c.complete);
        // A zero duration at time 0 would divide 0 by 0, so the value is checked as well as the
        // fraction.
        EXPECT_FALSE(std::isnan(tween->GetValue()));
    }
}

// Walks one tween through its states by direct calls, without scene frames. Each step builds on
// the one before, so the order of the calls matters.
TEST(TweenCycleTest, PlaybackStatesFollowPlayPauseRewindAndStop)
{
    MotionScene scene;
    Handle<Tween> tween = AddTween(scene.AddObject(), {}, false);
    EXPECT_FALSE(tween->Playing());
    EXPECT_TRUE(tween->Complete()) << "a stopped tween counts as complete";
    tween->Rewind();
    EXPECT_FALSE(tween->Playing()) << "rewinding a stopped tween leaves it stopped";
    tween->Play();
    tween->Advance(0.5f);
    tween->Pause();
    // This advance comes during the pause and must add nothing, so the time stays at the 0.5
    // reached before it.
    tween->Advance(0.5f);
    EXPECT_FLOAT_EQ(tween->GetTime(), 0.5f);
    EXPECT_TRUE(tween->Playing()) << "paused still counts as playing";
    tween->Rewind();
    EXPECT_FLOAT_EQ(tween->GetTime(), 0.0f);
    EXPECT_TRUE(tween->Paused()) << "rewinding keeps the pause";
    tween->Play();
    EXPECT_FALSE(tween->Paused());
    tween->Stop();
    EXPECT_FALSE(tween->Playing());
    EXPECT_FALSE(tween->Paused());
}

// The value of an unknown curve is a plain 0, not the start value: a fraction of 0 put through the
// range 5 to 9 would give 5. The colour does fall back to its start.
TEST(TweenCycleTest, AnUnknownCurveGivesZeroAndTheStartColour)
{
    MotionScene scene;
    Handle<Tween> tween = AddTween(scene.AddObject(), {.curve = 8, .start = 5.0, .end = 9.0});
    tween->SetColors({1, 0, 0, 1}, {0, 0, 1, 1});
    tween->SetTime(0.5f);
    EXPECT_EQ(tween->GetValue(), 0.0f);
    EXPECT_EQ(tween->GetColor(), (Color{1, 0, 0, 1}));
    // The same tween recovers once it has a known curve; 0.95 is past the clamped curve's jump at
    // 0.9, so value and colour are at their ends.
    tween->SetCurve(TweenCurve::kClamped);
    tween->SetTime(0.95f);
    EXPECT_EQ(tween->GetValue(), 9.0f);
    EXPECT_EQ(tween->GetColor(), (Color{0, 0, 1, 1}));
}

// ---------------------------------------------------------------------------
// Played through the scene frame

// Local x after each frame of 0.25 s, for one tween from 0 to 10.
std::vector<float> PlayedValues(const TweenSetup& setup, int32_t frames, std::vector<bool>* playing = nullptr)
{
    // A new scene for each call keeps the runs apart. The position and the playing flag are both
    // taken after the frame, so entry i describes the state after (i + 1) * 0.25 s. The flags are
    // appended, so the caller passes an empty vector.
    MotionScene scene;
    Handle<GameObject> object = scene.AddObject();
    Handle<Tween> tween = AddTween(object, setup);
    std::vector<float> values;
    for (int32_t i = 0; i < frames; ++i) {
        scene.Run(1);
        values.push_back(object->GetLocalPosition().x);
        if (playing != nullptr) {
            playing->push_back(tween->Playing());
        }
    }
    return values;
}

TEST(TweenPlayTest, ADelayedOnceTweenHoldsItsStartThenRunsToItsEndAndStops)
{
    std::vector<bool> playing;
    // The delay takes eight frames, and the eighth ends exactly at 2 s, still at 0. Frame 9 is a
    // quarter of the way and gives 2.5; frame 12 lands on 3 s and gives 10 while still playing.
    // Frame 13 is past the end, so it stops the tween and leaves x at 10.
    const std::vector<float> values = PlayedValues({.duration = 1.0, .delay = 2.0}, 13, &playing);
    const std::vector<float> expected = {0, 0, 0, 0, 0, 0, 0, 0, 2.5f, 5.0f, 7.5f, 10.0f, 10.0f};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "after " << 0.25f * float(i + 1) << " s");
        EXPECT_NEAR(values[i], expected[i], 1e-5f);
        EXPECT_EQ(playing[i], i < 12) << "stopped on the first frame after 3 s";
    }
}

TEST(TweenPlayTest, OffsetsZeroDurationsNegativeDelaysAndLoopsPlayOutAsDefined)
{
    struct Case {
        const char* name;
        TweenSetup setup;
        std::vector<float> values;
        std::vector<bool> playing;
    };
    // An offset of 0.5 adds half a cycle, so the first frame is at 0.25 + 0.5 = 0.75. Without a
    // duration the end value is written even during a delay, but the tween plays on until the time
    // is past 0.5 s, in frame 3. With a delay of -1 and a duration of 2 the first frame is at 1.25
    // / 2, giving 6.25. The loop's fourth frame lands on 1 s and shows 0, the start of the next
    // cycle, not 10.
    const Case cases[] = {
        {"half a cycle already run", {.offset = 0.5}, {7.5f, 10.0f, 10.0f}, {true, true, false}},
        {"no duration", {.duration = 0.0}, {10.0f, 10.0f}, {false, false}},
        {"no duration after a delay", {.duration = 0.0, .delay = 0.5}, {10.0f, 10.0f, 10.0f}, {true, true, false}},
        {"a negative delay", {.duration = 2.0, .delay = -1.0}, {6.25f, 7.5f, 8.75f, 10.0f, 10.0f},
         {true, true, true, true, false}},
        {"loop", {.loop = Tween::kLoop}, {2.5f, 5.0f, 7.5f, 0.0f, 2.5f}, {true, true, true, true, true}},
        {"ping pong", {.loop = Tween::kPingPong}, {2.5f, 5.0f, 7.5f, 10.0f, 7.5f, 5.0f, 2.5f, 0.0f, 2.5f},
         {true, true, true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> playing;
        const std::vector<float> values = PlayedValues(c.setup, int32_t(c.values.size()), &playing);
        for (size_t i = 0; i < c.values.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i + 1);
            EXPECT_NEAR(values[i], c.values[i], 1e-4f);
            EXPECT_EQ(playing[i], c.playing[i]);
        }
    }
}

// A playing once tween from 0 to 10 over 1 s has its end value changed
// after two frames (x = 5) by each way a designer or a game can change it;
// the next frame eases towards the new end at once (0.75 of the way).
TEST(TweenPlayTest, ASettingChangedMidPlayTakesEffectOnTheNextFrame)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // scene and the tween as arguments.
        void (*change)(MotionScene& scene, const Handle<Tween>& tween);
    };
    const Case cases[] = {
        {"set directly", [](MotionScene&, const Handle<Tween>& tween) {
             tween->SetSetting(Tween::kEndValue, ValueReference(20.0));
         }},
        {"typed into the inspector", [](MotionScene&, const Handle<Tween>& tween) {
             // The cells are filled from the tween first, so that writing them back changes the
             // end value and leaves the other settings as they were.
             KS::FieldInstance* cells = tween->GetInfo(false);
             cells[8].value.floatValue = 20.0f;  // the end value's cell
             tween->UpdateInfo(cells);
         }},
        {"read from a record", [](MotionScene& scene, const Handle<Tween>& tween) {
             Handle<GameObject> other = scene.AddObject();
             // The saved tween differs from the playing one only in its end value and is never
             // started, so it serves just as the source of the record.
             Handle<Tween> saved = AddTween(other, {.end = 20.0}, false);
             Handle<KS::Archive> archive = scene.Make<KS::Archive>();
             tween->Deserialize(archive, saved->Serialize(archive, -1, false));
             tween->SetTime(0.5f);  // loading in a game restarts it
         }},
        {"bound to a variable changed later", [](MotionScene& scene, const Handle<Tween>& tween) {
             const uint64_t end = scene.Project().mVariables->Create("end", 12.0);
             ValueReference bound;
             bound.LinkToVariable(end, Handle<KS::GameObjectReference>());
             tween->SetSetting(Tween::kEndValue, bound);
             // The variable changes after it was bound, so a tween that had kept the 12 from
             // binding time would reach only 0.75 * 12 = 9.
             scene.Project().mVariables->UpdateValue(end, 20.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionScene scene;
        Handle<GameObject> object = scene.AddObject();
        Handle<Tween> tween = AddTween(object, {});
        scene.Run(2);
        ASSERT_NEAR(object->GetLocalPosition().x, 5.0f, 1e-5f);
        c.change(scene, tween);
        // The third frame is at 0.75 s, and 0.75 * 20 = 15. A tween still using the old end would
        // give 7.5.
        scene.Run(1);
        EXPECT_NEAR(object->GetLocalPosition().x, 15.0f, 1e-4f);
    }
}

// A frame's moves share one frame number, looked up once: every object a
// tween or a follower moved holds this frame's stamp, one a delayed tween
// holds still keeps its old one, and an object of another root in the scene
// is stamped with that root's frame, not this one's.
TEST(TweenPlayTest, MovedObjectsAreStampedWithTheFrameOfTheirOwnRoot)
{
    MotionScene otherRoot;  // outlives the scene that holds one of its objects
    // Ten frames run here first set this root's frame number apart from the other root's, so that
    // a stamp shows which root it came from.
    otherRoot.Run(10);
    MotionScene scene;
    std::vector<Handle<GameObject>> moving;
    for (const int32_t target : {Tween::kLocalPositionX, Tween::kLocalPositionY, Tween::kPositionX}) {
        moving.push_back(scene.AddObject());
        // Looping keeps these tweens running, so they move their objects in each of the three
        // checked frames.
        AddTween(moving.back(), {.target = target, .loop = Tween::kLoop});
    }
    // Starts well away from the path, so that following it moves the object in the first frame.
    Handle<GameObject> follower = scene.AddObject({-500.0f, -500.0f});
    Handle<KS::FollowPathComponent> follow = follower->AddComponent<KS::FollowPathComponent>();
    follow->GetPathReference()->SetValue(scene.AddPath({{0, 0}, {100, 0}})->GetIdentifier());
    follow->SetSpeed(ValueReference(0.1));
    follow->Play();
    moving.push_back(follower);
    Handle<GameObject> waiting = scene.AddObject();
    // A delay of 10 s is far longer than the three frames run here, so this tween only holds its
    // start value.
    AddTween(waiting, {.delay = 10.0});
    Handle<GameObject> foreign = otherRoot.Make<GameObject>();
    AddTween(foreign, {.loop = Tween::kLoop});
    // The object was made by the other root but is run by this scene, so the root that owns it and
    // the root that runs the frame differ.
    scene.Scene().AddObject(foreign);

    const int32_t waitingStamp = waiting->GetPositionChangeFrame();
    int32_t previous = scene.Time().GetFrameNumber();
    for (int32_t frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        scene.Run(1);
        const int32_t now = scene.Time().GetFrameNumber();
        ASSERT_NE(now, previous) << "each frame has a number of its own";
        previous = now;
        for (const Handle<GameObject>& object : moving) {
            EXPECT_EQ(object->GetPositionChangeFrame(), now);
        }
        EXPECT_EQ(waiting->GetPositionChangeFrame(), waitingStamp);
        EXPECT_NE(foreign->GetLocalPosition().x, 0.0f) << "the tween moved it";
        // The other root runs no frames inside the loop, so its number stands still while this
        // scene's goes up.
        EXPECT_EQ(foreign->GetPositionChangeFrame(), otherRoot.Time().GetFrameNumber());
    }
}

// Each channel, written by a tween that reaches its end value at once,
// read back as the player sees it. The object sits under a parent moved,
// turned and scaled, so world and local channels differ.
TEST(TweenPlayTest, EveryTargetChannelTakesTheTweenedValue)
{
    struct Case {
        const char* name;
        int32_t target;
        double end;
        float (*read)(const GameObject& object);
        float expected;
    };
    // The parent is turned by 30 degrees and scaled by 2, so a world rotation of 90 becomes a
    // local 60 and a world scale of 5 a local 2.5. The rows that say one axis keeps the other read
    // the axis that was not tweened.
    const Case cases[] = {
        {"world x", Tween::kPositionX, 300.0, [](const GameObject& o) { return o.GetPosition().x; }, 300.0f},
        {"world y keeps x", Tween::kPositionY, -40.0, [](const GameObject& o) { return o.GetPosition().y; }, -40.0f},
        {"world rotation", Tween::kRotation, 90.0, [](const GameObject& o) { return o.GetRotation(); }, 90.0f},
        {"local rotation under it", Tween::kRotation, 90.0, [](const GameObject& o) { return o.GetLocalRotation(); },
         60.0f},
        {"world scale x", Tween::kScaleX, 3.0, [](const GameObject& o) { return o.GetScale().x; }, 3.0f},
        {"world scale y", Tween::kScaleY, 5.0, [](const GameObject& o) { return o.GetLocalScale().y; }, 2.5f},
        {"local x", Tween::kLocalPositionX, 7.0, [](const GameObject& o) { return o.GetLocalPosition().x; }, 7.0f},
        {"local y keeps x", Tween::kLocalPositionY, 8.0, [](const GameObject& o) { return o.GetLocalPosition().x; },
         4.0f},
        {"local rotation", Tween::kLocalRotation, 45.0, [](const GameObject& o) { return o.GetLocalRotation(); }, 45.0f},
        {"local scale x", Tween::kLocalScaleX, 0.5, [](const GameObject& o) { return o.GetLocalScale().x; }, 0.5f},
        {"local scale y keeps x", Tween::kLocalScaleY, 0.5, [](const GameObject& o) { return o.GetLocalScale().x; },
         1.0f},
        {"an unknown target writes nothing", 40, 99.0, [](const GameObject& o) { return o.GetLocalPosition().x; },
         4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionScene scene;
        Handle<GameObject> parent = scene.AddObject({100.0f, 50.0f});
        parent->SetLocalRotation(30.0f);
        parent->SetLocalScale({2.0f, 2.0f});
        Handle<GameObject> object = scene.AddChild(parent, {4.0f, 6.0f});
        // The expected local rotation of 60 depends on this, as the parent's 30 degrees count only
        // when rotation is inherited.
        object->SetInheritRotation(true);
        const Vector2 worldBefore = object->GetPosition();
        // With no duration the first frame already writes the end value, so one frame is enough
        // for each channel.
        AddTween(object, {.target = c.target, .duration = 0.0, .end = c.end});
        scene.Run(1);
        EXPECT_NEAR(c.read(*object), c.expected, 1e-3f);
        // Under a turned parent a move along world y changes both local coordinates, so world x is
        // compared with its value before the tween.
        if (c.target == Tween::kPositionY) {
            EXPECT_NEAR(object->GetPosition().x, worldBefore.x, 1e-3f);
        }
    }
}

TEST(TweenPlayTest, ScaleUnderAFlatParentStaysFiniteAndColoursTweenTheTint)
{
    MotionScene scene;
    Handle<GameObject> parent = scene.AddObject();
    parent->SetLocalScale({0.0f, 2.0f});
    Handle<GameObject> object = scene.AddChild(parent);
    // The parent's x scale is 0, so turning the world scale of 3 into a local one by division
    // would give infinity.
    AddTween(object, {.target = Tween::kScaleX, .duration = 0.0, .end = 3.0});
    Handle<GameObject> image = scene.AddObject();
    image->AddComponent<KS::RenderImageComponent>();
    Handle<Tween> tint = AddTween(image, {.target = Tween::kTintColor, .duration = 1.0});
    tint->SetColors({1, 0, 0, 1}, {0, 0, 1, 0.5f});
    Handle<GameObject> faded = scene.AddObject();
    faded->AddComponent<KS::RenderImageComponent>();
    AddTween(faded, {.target = Tween::kOpacity, .duration = 1.0, .start = 1.0, .end = 0.0});
    // Two frames are half of each one-second tween. Red to blue gives 0.5 in both channels, alpha
    // goes from 1 to 0.5 and is at 0.75, and the opacity is halfway down.
    scene.Run(2);

    EXPECT_EQ(object->GetLocalScale(), (Vector2{3.0f, 1.0f})) << "a zero parent scale keeps the world value";
    EXPECT_EQ(KS::GetTintColor(image), (Color{0.5f, 0, 0.5f, 0.75f}));
    EXPECT_FLOAT_EQ(KS::GetOpacity(faded), 0.5f);
}

TEST(TweenPlayTest, AVariableModeTweenWritesItsVariable)
{
    MotionScene scene;
    KS::VariableDatabase& globals = *scene.Project().mVariables;
    const uint64_t glow = globals.Create("glow", -1.0);
    Handle<GameObject> object = scene.AddObject({3.0f, 4.0f});
    // The target is still local x, so the unchanged position at the end shows that variable mode
    // takes the place of the object channel. Half of 8 gives the variable 4.
    Handle<Tween> tween = AddTween(object, {.target = Tween::kLocalPositionX, .duration = 1.0, .end = 8.0});
    tween->SetMode(Tween::kVariableMode);
    ValueReference variable;
    variable.LinkToVariable(glow, Handle<KS::GameObjectReference>());
    tween->SetTargetVariable(variable);
    scene.Run(2);
    EXPECT_DOUBLE_EQ(globals.Get(glow), 4.0);
    EXPECT_EQ(object->GetLocalPosition(), (Vector2{3.0f, 4.0f})) << "the object is not touched";
}

TEST(TweenPlayTest, PausedDisabledRewoundAndRemovedTweensBehaveAsTheirFlagsSay)
{
    MotionScene scene;
    Handle<GameObject> paused = scene.AddObject();
    Handle<Tween> pausedTween = AddTween(paused, {});
    Handle<GameObject> rewound = scene.AddObject();
    Handle<Tween> rewoundTween = AddTween(rewound, {});
    rewoundTween->SetRewindWhenDisabled(true);
    Handle<GameObject> animated = scene.AddObject();
    Handle<Tween> animatedTween = AddTween(animated, {});
    animatedTween->SetAnimateWhenDisabled(true);
    Handle<GameObject> removed = scene.AddObject();
    // The first frame ends exactly at 0.25 s with the tween still playing. Only the second is past
    // the end, so it takes both frames to stop and remove it.
    Handle<Tween> removedTween = AddTween(removed, {.duration = 0.25});
    removedTween->SetRemoveWhenStopped(true);
    scene.Run(2);

    pausedTween->Pause();
    // Moves the object by hand to a value no tween here produces, so that a single write by the
    // paused tween would show.
    paused->SetLocalPosition({42.0f, 0.0f});
    // Paused before it is disabled, to show that the rewind on disabling also clears the pause,
    // which a direct Rewind call keeps.
    rewoundTween->Pause();
    rewound->SetEnabledFlag(false);
    animated->SetEnabledFlag(false);
    // Together with the two frames before, the tween that animates while disabled has now run a
    // full second and is at 10.
    scene.Run(2);

    EXPECT_EQ(paused->GetLocalPosition().x, 42.0f) << "a paused tween writes nothing";
    EXPECT_FLOAT_EQ(pausedTween->GetTime(), 0.5f);
    EXPECT_TRUE(pausedTween->Playing());
    EXPECT_FLOAT_EQ(rewoundTween->GetTime(), 0.0f) << "held at its start while disabled";
    EXPECT_FALSE(rewoundTween->Paused());
    EXPECT_FLOAT_EQ(animated->GetLocalPosition().x, 10.0f) << "ran on while disabled";
    EXPECT_FALSE(removed->GetComponent<Tween>().Valid()) << "taken off once stopped";
    EXPECT_EQ(removed->GetComponentCount(), 0);

    rewound->SetEnabledFlag(true);
    // One frame from time 0 gives 2.5. Going on from the 0.5 s reached before would give 7.5.
    scene.Run(1);
    EXPECT_FLOAT_EQ(rewound->GetLocalPosition().x, 2.5f) << "starts afresh once enabled";
}

TEST(TweenPlayTest, ASceneLoadedInTheEditorLeavesTweensStoppedAndAGameStartsThem)
{
    MotionScene author(KS::AppRoot::kModeEditor);
    Handle<GameObject> object = author.AddObject({1.0f, 2.0f});
    object->GetName()->Set("Bobber");
    // The tween starts at the object's own y of 2. In the editor y stays there, and in a game two
    // frames take it to 2 + 10 * 0.5 = 7.
    AddTween(object, {.target = Tween::kLocalPositionY, .duration = 1.0, .start = 2.0, .end = 12.0}, false);

    for (int32_t mode : {KS::AppRoot::kModeEditor, KS::AppRoot::kModePlayer}) {
        SCOPED_TRACE(mode);
        MotionScene root(mode);
        ASSERT_TRUE(root.Load(author.Scene()).Valid());
        std::vector<Handle<GameObject>> found;
        // Loading into another root makes objects of its own, so the tween is looked up by
        // component instead of through the author's handle.
        root.Scene().FindObjectsByComponent<Tween>(found);
        ASSERT_EQ(found.size(), 1u);
        Handle<Tween> tween = found[0]->GetComponent<Tween>();
        EXPECT_EQ(tween->Playing(), mode == KS::AppRoot::kModePlayer);
        root.Run(2);
        EXPECT_FLOAT_EQ(found[0]->GetLocalPosition().y, mode == KS::AppRoot::kModePlayer ? 7.0f : 2.0f);
    }
}

// ---------------------------------------------------------------------------
// Archive and fields

TEST(TweenArchiveTest, EverySettingSurvivesSavingAndLoading)
{
    // Editor mode matters here, because loading in a game would start the copy and the last check
    // expects it stopped.
    MotionScene scene(KS::AppRoot::kModeEditor);
    const uint64_t speed = scene.Project().mVariables->Create("speed", 2.0);
    Handle<Tween> tween = AddTween(scene.AddObject(), {.target = Tween::kTintColor, .curve = TweenCurve::kEaseOut,
                                                       .loop = Tween::kPingPong, .duration = 3.0, .delay = 0.5,
                                                       .start = -1.0, .end = 4.0, .offset = 0.25},
                                   false);
    ValueReference bound;
    bound.LinkToVariable(speed, Handle<KS::GameObjectReference>());
    // Replaces the constant 3.0 given above, so that the record holds a variable link beside plain
    // constants.
    tween->SetSetting(Tween::kDuration, bound);
    tween->SetTargetVariable(bound);
    tween->SetMode(Tween::kVariableMode);
    tween->SetColors({0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f});
    tween->SetRewindWhenDisabled(true);
    tween->SetAnimateWhenDisabled(true);

    Handle<KS::Archive> archive = scene.Make<KS::Archive>();
    const int32_t entry = tween->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    Handle<Tween> copy = scene.Make<Tween>();
    copy->Deserialize(archive, entry);

    EXPECT_EQ(copy->GetTarget(), Tween::kTintColor);
    EXPECT_EQ(copy->GetCurve(), TweenCurve::kEaseOut);
    EXPECT_EQ(copy->GetLoopType(), Tween::kPingPong);
    EXPECT_EQ(copy->GetMode(), Tween::kVariableMode);
    // Compares the variable's id, not its value, since a link saved as the constant 2.0 would read
    // the same.
    EXPECT_EQ(copy->GetSetting(Tween::kDuration).GetVariableIdentifier(), speed);
    EXPECT_EQ(copy->GetTargetVariable().GetVariableIdentifier(), speed);
    EXPECT_DOUBLE_EQ(copy->GetSetting(Tween::kDelay).Get(scene.Pool()), 0.5);
    EXPECT_DOUBLE_EQ(copy->GetSetting(Tween::kStartValue).Get(scene.Pool()), -1.0);
    EXPECT_DOUBLE_EQ(copy->GetSetting(Tween::kEndValue).Get(scene.Pool()), 4.0);
    EXPECT_DOUBLE_EQ(copy->GetSetting(Tween::kCycleOffset).Get(scene.Pool()), 0.25);
    EXPECT_EQ(copy->GetStartColor(), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(copy->GetEndColor(), (Color{0.5f, 0.6f, 0.7f, 0.8f}));
    EXPECT_TRUE(copy->GetRewindWhenDisabled());
    EXPECT_TRUE(copy->GetAnimateWhenDisabled());
    EXPECT_FALSE(copy->Playing()) << "the editor leaves it stopped";
}

// The older form: one packed record as the entry's own payload.
std::vector<uint8_t> PackedRecord()
{
    // The first three bytes are the target, the curve and the loop type. Four 16-byte values start
    // at 8, with the duration first and the end value last, and finish at 72. Eight 4-byte colour
    // floats then fill the record up to 104.
    std::vector<uint8_t> record(104, 0);
    record[0] = uint8_t(Tween::kRotation);
    record[1] = uint8_t(TweenCurve::kEaseIn);
    record[2] = uint8_t(Tween::kLoop);
    const double numbers[4] = {2.0, 0.5, 10.0, 20.0};
    for (int i = 0; i < 4; ++i) {
        ValueReference::Info::Constant(numbers[i]).Store(record.data() + 8 + 16 * i);
    }
    const float colours[8] = {1, 0, 0, 1, 0, 1, 0, 1};
    for (int i = 0; i < 8; ++i) {
        uint32_t bits;
        // The float's bits are copied into an integer so they can be stored in little-endian order
        // on any machine.
        std::memcpy(&bits, &colours[i], 4);
        KS::StoreLittleEndian32(record.data() + 72 + 4 * i, bits);
    }
    return record;
}

TEST(TweenArchiveTest, TheOlderPackedRecordIsReadOnlyWhenWhole)
{
    MotionScene scene(KS::AppRoot::kModeEditor);
    const std::vector<uint8_t> record = PackedRecord();
    // The full 104 bytes, one byte short, and just the three leading bytes. The last still has the
    // target, curve and loop type, yet none of them may be taken.
    for (size_t length : {record.size(), record.size() - 1, size_t(3)}) {
        SCOPED_TRACE(length);
        Handle<KS::Archive> archive = scene.Make<KS::Archive>();
        // Copied into an allocation of exactly that length, so a read past it is caught.
        const int32_t entry = archive->Add('ANIM', -1, record.data(), length, true);
        Handle<Tween> tween = scene.Make<Tween>();
        // Set beforehand as a marker: reading a whole record clears it, while a short one leaves
        // the tween as it was.
        tween->SetAnimateWhenDisabled(true);
        tween->Deserialize(archive, entry);
        const bool whole = length == record.size();
        EXPECT_EQ(tween->GetTarget(), whole ? Tween::kRotation : Tween::kPositionX);
        EXPECT_EQ(tween->GetCurve(), whole ? TweenCurve::kEaseIn : TweenCurve::kLinear);
        EXPECT_EQ(tween->GetLoopType(), whole ? Tween::kLoop : Tween::kOnce);
        EXPECT_DOUBLE_EQ(tween->GetSetting(Tween::kDuration).Get(scene.Pool()), whole ? 2.0 : 0.0);
        EXPECT_DOUBLE_EQ(tween->GetSetting(Tween::kEndValue).Get(scene.Pool()), whole ? 20.0 : 0.0);
        EXPECT_EQ(tween->GetEndColor(), whole ? (Color{0, 1, 0, 1}) : Color::WHITE);
        EXPECT_EQ(tween->GetAnimateWhenDisabled(), !whole);
    }
}

TEST(TweenArchiveTest, TheInspectorShowsColoursOnlyForATintAndNeedsAVariableForTheTarget)
{
    MotionScene scene(KS::AppRoot::kModeEditor);
    Handle<Tween> tween = AddTween(scene.AddObject(), {.target = Tween::kTintColor}, false);
    const KS::StructDescription* description = tween->Describe();
    // The checks below use cells up to index 14, so the count is required first.
    ASSERT_EQ(description->fieldCount, 15);
    KS::FieldInstance* cells = tween->GetInfo(false);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells[0].id, uint32_t('HCOL'));
    EXPECT_EQ(cells[0].value.boolValue, 1);
    EXPECT_EQ(cells[2].numericMode, 2u) << "the target variable must name a variable";
    EXPECT_TRUE(KS::IsFieldHidden(description->fields[7], cells[7])) << "start value hidden for a tint";
    EXPECT_FALSE(KS::IsFieldHidden(description->fields[9], cells[9])) << "start colour shown";

    // Edits three cells and writes them back together, as an inspector would. The position of each
    // cell has to match the field order of the description.
    cells[3].value.intValue = Tween::kOpacity;
    cells[4].value.intValue = TweenCurve::kClamped;
    cells[14].value.floatValue = 0.75f;
    tween->UpdateInfo(cells);
    EXPECT_EQ(tween->GetTarget(), Tween::kOpacity);
    EXPECT_EQ(tween->GetCurve(), TweenCurve::kClamped);
    EXPECT_NEAR(tween->GetSetting(Tween::kCycleOffset).Get(scene.Pool()), 0.75, 1e-6);
    // The first cell is worked out from the target, so the cells are fetched again; with opacity
    // as the target the colours are no longer shown.
    cells = tween->GetInfo(false);
    EXPECT_EQ(cells[0].value.boolValue, 0);
}

} // namespace
