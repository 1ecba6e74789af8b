#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionLibraryComponent.h"
#include "actions/ActionMonitor.h"
#include "actions/ActionTestSupport.h"
#include "actions/EventComponent.h"
#include "components/FrameAnimationComponent.h"
#include "components/FrameAnimationProcessor.h"
#include "components/VisualSceneFixture.h"
#include "core/TimeManager.h"

namespace {

using KS::FrameAnimationComponent;
using KS::GameObject;
using KS::Handle;
using KS::RenderImageComponent;
using Rect = FrameAnimationComponent::FrameRect;

// Notes every frame event that reaches the root's action monitor.
class RecordingMonitor : public KS::ActionMonitor {
public:
    void RunTriggers(const Handle<GameObject>& target) override { runs.push_back("trigger " + Name(target)); }
    void RunLibraryAction(const Handle<GameObject>& target, const char* name) override
    {
        runs.push_back(std::string(name) + " " + Name(target));
    }
    static std::string Name(const Handle<GameObject>& target) { return target->GetName()->CString(); }

    std::vector<std::string> runs;
};

// An object showing a 64 x 16 sheet of four 16 x 16 cells, animated by one
// looping sequence of the given rectangles, each held 0.5 s, and playing.
class AnimatedObject {
public:
    AnimatedObject(VisualScene& scene, const std::vector<int32_t>& rects, int32_t mode = KS::FrameAnimationTarget::kLoop,
                   float hold = 0.5f)
    {
        object = scene.AddImageObject(scene.MakeImage(64, 16), {100.0f, 0.0f});
        object->GetName()->Set("Hero");
        image = VisualScene::ImageOf(object);
        animation = object->AddComponent<FrameAnimationComponent>();
        for (int i = 0; i < 4; ++i) {
            animation->AddRect(Rect{2.0f, -1.0f, float(16 * i), 0.0f, float(16 * i + 16), 16.0f});
        }
        const int32_t sequence = animation->CreateSequence("Walk");
        for (int32_t rect : rects) {
            animation->AddFrame(sequence, rect, hold);
        }
        animation->SetMode(sequence, mode);
        animation->Play(0);
    }

    Handle<GameObject> object;
    Handle<RenderImageComponent> image;
    Handle<FrameAnimationComponent> animation;
};

class FrameAnimationProcessorTest : public ::testing::Test {
protected:
    VisualScene mScene{KS::AppRoot::kModePlayer};
};

// The frame each step of 0.25 s reaches is drawn in the same frame: its cell
// as the record's UV offset and scale, its size as the quad, its offset added
// to the record's place.
TEST_F(FrameAnimationProcessorTest, TheShownFrameIsDrawnInTheSameFrame)
{
    AnimatedObject hero(mScene, {0, 1, 2});
    const float expectedU[] = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f};
    for (float u : expectedU) {
        mScene.RunFrame();
        SCOPED_TRACE(mScene.Frame());
        const Mesh* mesh = mScene.RecordOf(hero.image);
        ASSERT_NE(mesh, nullptr);
        EXPECT_FLOAT_EQ(mesh->uvOffsetScale[0], u);
        EXPECT_FLOAT_EQ(mesh->uvOffsetScale[1], 0.0f);
        EXPECT_FLOAT_EQ(mesh->uvOffsetScale[2], 0.25f);
        EXPECT_FLOAT_EQ(mesh->uvOffsetScale[3], 1.0f);
        EXPECT_FLOAT_EQ(mesh->x, 102.0f);
        EXPECT_FLOAT_EQ(mesh->y, -1.0f);
        EXPECT_EQ(mesh->vertexCount, 6);
        EXPECT_EQ(mScene.VerticesOf(*mesh)[2].x, 8.0f);
    }
    EXPECT_EQ(hero.image->GetSize(), (KS::Vector2{16.0f, 16.0f}));
}

// Events fire once per loop, in the step whose window (m, m + step] holds
// their time; an event at the very start never fires. A target of the object
// itself runs on the animated object.
TEST_F(FrameAnimationProcessorTest, FrameEventsFireOncePerLoop)
{
    Handle<RecordingMonitor> monitor = mScene.Make<RecordingMonitor>();
    mScene.Root().Set<KS::ActionMonitor>(monitor);
    AnimatedObject hero(mScene, {0, 1}, KS::FrameAnimationTarget::kLoop);
    hero.animation->AddEvent(0, FrameAnimationComponent::kTrigger, 0.25f, 1, "");
    hero.animation->AddEvent(0, FrameAnimationComponent::kTrigger, 0.0f, 1, "");
    hero.animation->AddEvent(0, FrameAnimationComponent::kActionLibrary, 0.75f, 1, "Step");
    hero.animation->AddEvent(0, FrameAnimationComponent::kTrigger, 0.5f, FrameAnimationComponent::kNoTarget, "");
    std::vector<std::vector<std::string>> perFrame;
    for (int i = 0; i < 8; ++i) {
        monitor->runs.clear();
        mScene.RunFrame();
        perFrame.push_back(monitor->runs);
    }
    const std::vector<std::vector<std::string>> expected = {
        {"trigger Hero"}, {}, {"Step Hero"}, {}, {"trigger Hero"}, {}, {"Step Hero"}, {},
    };
    EXPECT_EQ(perFrame, expected);
}

// With the root's own action monitor, a Trigger event starts the target's
// Trigger receivers and a library event the command of its name.
TEST_F(FrameAnimationProcessorTest, FrameEventsStartTheirSequences)
{
    ActionTest::RegisterTestActions();
    Handle<KS::ActionMonitor> monitor = mScene.Make<KS::ActionMonitor>();
    mScene.Root().Set<KS::ActionMonitor>(monitor);
    AnimatedObject hero(mScene, {0, 1}, KS::FrameAnimationTarget::kLoop);
    hero.animation->AddEvent(0, FrameAnimationComponent::kTrigger, 0.25f, 1, "");
    hero.animation->AddEvent(0, FrameAnimationComponent::kActionLibrary, 0.75f, 1, "Step");
    std::vector<std::string> log;
    Handle<KS::EventComponent> receiver = hero.object->AddComponent<KS::EventComponent>();
    receiver->SetEventType(KS::EventComponent::kTrigger);
    Handle<KS::ActionLibraryComponent> library = hero.object->AddComponent<KS::ActionLibraryComponent>();
    ASSERT_TRUE(library->AddAction("Step"));
    const auto add = [&log](const Handle<KS::ActionSequence>& sequence, const char* label) {
        auto action = KS::HandleCast<ActionTest::CountingAction>(sequence->AddAction(ActionTest::CountingAction::kType));
        action->mLabel = label;
        action->mLog = &log;
    };
    add(receiver->GetSequence(), "Trigger");
    add(library->GetAction("Step"), "Step");
    std::vector<std::vector<std::string>> perFrame;
    for (int i = 0; i < 4; ++i) {
        log.clear();
        mScene.RunFrame();
        perFrame.push_back(log);
    }
    const std::vector<std::vector<std::string>> expected = {{"Run Trigger"}, {}, {"Run Step"}, {}};
    EXPECT_EQ(perFrame, expected);
}

TEST(FrameAnimationEventWindowTest, EventsFireInsideTheStepsWindow)
{
    struct Case {
        float eventTime, previousTime, length, step;
        bool fires;
    };
    const Case cases[] = {
        {0.25f, 0.0f, 1.0f, 0.25f, true},    // the window's closed end
        {0.25f, 0.25f, 1.0f, 0.25f, false},  // its open start
        {0.25f, 1.0f, 1.0f, 0.5f, true},     // the second loop
        {0.0f, 0.0f, 1.0f, 0.5f, false},     // the start of the sequence
        {0.1f, 0.9f, 1.0f, 0.3f, false},     // past the loop's end: skipped for that loop
        {0.95f, 0.9f, 1.0f, 0.3f, true},
        {0.5f, 0.0f, 0.0f, 0.5f, false},     // a sequence holding no time
        {0.5f, 0.25f, 1.0f, 0.0f, false},    // no step
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KS::FrameAnimationProcessor::EventFires(c.eventTime, c.previousTime, c.length, c.step), c.fires)
            << c.eventTime << " after " << c.previousTime << " + " << c.step;
    }
}

// Without an image, or with one still loading, the animation keeps its time.
TEST_F(FrameAnimationProcessorTest, NoLoadedImageKeepsTheAnimationStill)
{
    AnimatedObject hero(mScene, {0, 1});
    hero.image->SetImage(mScene.Make<KS::ImageAsset>());
    mScene.RunFrames(3);
    EXPECT_EQ(hero.animation->GetTime(), 0.0f);
    Handle<GameObject> bare = mScene.Make<GameObject>();
    Handle<FrameAnimationComponent> alone = bare->AddComponent<FrameAnimationComponent>();
    alone->AddFrame(alone->CreateSequence("Idle"), 0, 0.5f);
    alone->Play(0);
    mScene.GetScene().AddObject(bare);
    mScene.RunFrames(3);
    EXPECT_EQ(alone->GetTime(), 0.0f);
}

// Disabled with the rewind flag the animation is rewound every frame and
// starts over when enabled again; without it, it freezes and resumes.
TEST_F(FrameAnimationProcessorTest, DisabledObjectsRewindOrFreeze)
{
    for (bool rewind : {true, false}) {
        SCOPED_TRACE(rewind);
        AnimatedObject hero(mScene, {0, 1, 2});
        hero.animation->SetRewindWhenDisabled(rewind);
        mScene.RunFrames(4);
        EXPECT_FLOAT_EQ(hero.animation->GetTime(), 1.0f);
        hero.object->SetEnabledFlag(false);
        mScene.RunFrames(2);
        EXPECT_FLOAT_EQ(hero.animation->GetTime(), rewind ? 0.0f : 1.0f);
        EXPECT_EQ(hero.animation->GetCurrentFrame(), rewind ? 0 : 2);
        EXPECT_TRUE(hero.animation->IsPlaying());
        hero.object->SetEnabledFlag(true);
        mScene.RunFrame();
        EXPECT_FLOAT_EQ(hero.animation->GetTime(), rewind ? 0.25f : 1.25f);
        const Mesh* mesh = mScene.RecordOf(hero.image);
        ASSERT_NE(mesh, nullptr);
        EXPECT_FLOAT_EQ(mesh->uvOffsetScale[0], rewind ? 0.0f : 0.5f);
        hero.object->SetEnabledFlag(false);  // out of the next case's draw list
    }
}

// A queued sequence starts in the frame that finds playback stopped: right
// after a "Once" sequence has ended. A disabled object never starts it.
TEST_F(FrameAnimationProcessorTest, QueuedSequenceStartsWhenPlaybackStops)
{
    AnimatedObject hero(mScene, {0, 1}, KS::FrameAnimationTarget::kOnce, 0.25f);
    const int32_t next = hero.animation->CreateSequence("Rest");
    hero.animation->AddFrame(next, 3, 1.0f);
    hero.animation->SetQueuedSequence(next);
    mScene.RunFrames(2);  // 0.25 s ends frame 0 at once: frame 1 shows until 0.5 s
    EXPECT_EQ(hero.animation->GetCurrentSequence(), 0);
    EXPECT_EQ(hero.animation->GetCurrentFrame(), 1);
    mScene.RunFrame();  // 0.75 s: past the last frame's end
    EXPECT_EQ(hero.animation->GetCurrentSequence(), next);
    EXPECT_TRUE(hero.animation->IsPlaying());
    EXPECT_EQ(hero.animation->GetQueuedSequence(), -1);

    AnimatedObject idle(mScene, {0});
    idle.animation->Pause();
    idle.animation->SetQueuedSequence(0);
    idle.object->SetEnabledFlag(false);
    mScene.RunFrame();
    EXPECT_EQ(idle.animation->GetQueuedSequence(), 0);
}

// The object's clock, or its nearest ancestor's, paces the animation.
TEST_F(FrameAnimationProcessorTest, TheNearestClockPacesTheAnimation)
{
    KS::TimeManager& time = *mScene.Root().Get<KS::TimeManager>();
    time.RegisterClock(7);
    time.SetTimeScale(7, 2.0f);
    Handle<GameObject> parent = mScene.Make<GameObject>();
    parent->SetClockIdentifier(7);
    mScene.GetScene().AddObject(parent);
    AnimatedObject hero(mScene, {0, 1});
    mScene.GetScene().ChangeParent(hero.object, parent, 0);
    mScene.RunFrame();
    EXPECT_FLOAT_EQ(hero.animation->GetTime(), 0.5f);
    hero.object->BreakFromHierarchy();
    parent->BreakFromHierarchy();
}

// A player maps the rectangles through the stored authored size, so a sheet
// exported smaller still shows the right cells; an editor takes the sheet's
// current size as the authored one.
TEST(FrameAnimationAuthoredSizeTest, PlayerKeepsTheAuthoredSizeEditorTakesTheSheets)
{
    for (int32_t mode : {KS::AppRoot::kModeEditor, KS::AppRoot::kModePlayer}) {
        SCOPED_TRACE(mode);
        VisualScene scene(mode);
        AnimatedObject hero(scene, {1});
        hero.animation->SetAuthoredImageSize({128.0f, 32.0f});
        scene.RunFrame();
        const bool player = mode == KS::AppRoot::kModePlayer;
        EXPECT_EQ(hero.animation->GetAuthoredImageSize(), player ? (KS::Vector2{128.0f, 32.0f}) : (KS::Vector2{64.0f, 16.0f}));
        const Mesh* mesh = scene.RecordOf(hero.image);
        ASSERT_NE(mesh, nullptr);
        EXPECT_FLOAT_EQ(mesh->uvOffsetScale[0], player ? 0.125f : 0.25f);
        EXPECT_FLOAT_EQ(mesh->uvOffsetScale[3], player ? 0.5f : 1.0f);
    }
}

} // namespace
