/*
 * Sends playback commands to objects carrying a sprite animation, a flipbook, a tween or a
 * particle emitter and checks the state each component ends up in. The fixture builds two objects
 * with everything playing; Run gives both the same command in a fresh sequence, after which a test
 * steps some frames and reads the components. In the two table tests the rows share these
 * components, so a row starts from what the one before left and their order matters. The other
 * tests cover queued clips, summaries, the clip cell and the stored forms.
 */
#include <gtest/gtest.h>

#include <string>

#include "actions/SetAnimationFrameAction.h"
#include "actions/VisualActionTestSupport.h"
#include "components/AnimationComponent.h"
#include "components/ComponentArchive.h"
#include "components/FlipbookComponent.h"
#include "components/FlipbookTestSupport.h"
#include "components/FrameAnimationComponent.h"
#include "components/ParticleComponent.h"
#include "components/RenderImageComponent.h"
#include "core/ByteOrder.h"
#include "core/FieldInstance.h"
#include "core/TimeManager.h"
#include "data/GameObjectReference.h"

namespace {

using KS::FrameAnimationComponent;
using KS::GameObject;
using KS::Handle;
using KS::ParticleComponent;
using KS::SetAnimationFrameAction;
using KS::ValueReference;
using Action = SetAnimationFrameAction;

// "Hero": an image, a sprite animation of "Walk" (four frames of 0.5 s,
// looping) and "Run" (two frames) and a particle emitter; "Spinner": a
// ten-frame flipbook. All play.
class ControlAnimationActionTest : public VisualActionTest {
protected:
    // The order counts: the image gets its sheet before the sprite animation is added, and Walk is
    // created before Run because the tests address clips by index, 0 for Walk and 1 for Run.
    void SetUp() override
    {
        // The sprite animation steps only over an image that has loaded.
        Handle<KS::RenderImageComponent> image;
        mHero = mScene.AddBoxWith<KS::RenderImageComponent>({100.0f, 100.0f}, 10.0f, 0, &image);
        mHero->GetName()->Set("Hero");
        Handle<KS::ImageAsset> sheet = mScene.Make<KS::ImageAsset>();
        // A zeroed sheet of 64 by 16 pixels with 4 bytes each, wide enough for four 16-pixel
        // rectangles side by side.
        sheet->SetRawData(new uint8_t[64 * 16 * 4](), 64, 16, 4);
        image->SetImage(sheet);
        mSprite = mHero->AddComponent<FrameAnimationComponent>();
        for (int i = 0; i < 4; ++i) {
            // Rectangle i spans x from 16 * i to 16 * i + 16; the last, i = 3, covers 48 to 64 and
            // ends at the edge of the sheet.
            mSprite->AddRect({2.0f, -1.0f, float(16 * i), 0.0f, float(16 * i + 16), 16.0f});
        }
        const int32_t walk = mSprite->CreateSequence("Walk");
        for (int32_t rect = 0; rect < 4; ++rect) {
            mSprite->AddFrame(walk, rect, 0.5f);
        }
        mSprite->SetMode(walk, KS::FrameAnimationTarget::kLoop);
        const int32_t run = mSprite->CreateSequence("Run");
        mSprite->AddFrame(run, 0, 0.25f);
        mSprite->AddFrame(run, 1, 0.25f);
        mSprite->Play(walk);
        // A flipbook shows its frames through the image of its own object.
        mSpinner = mScene.AddBoxWith<KS::RenderImageComponent>({300.0f, 100.0f}, 10.0f);
        mFlipbook = mSpinner->AddComponent<KS::FlipbookComponent>();
        mFlipbook->SetAsset(FlipbookTest::MakeFlipbook(mScene.Pool(), 10, 10.0f, true));
        // The flipbook is started with the current clock time; the tests later read a negative
        // start time as stopped.
        mFlipbook->Play(ClockTime());
        // The emitter sits on the hero beside the sprite animation, so a single action aimed at
        // the hero has to reach both.
        mEmitter = mHero->AddComponent<ParticleComponent>();
        mEmitter->Play();
    }

    float ClockTime() const { return float(Root<KS::TimeManager>().GetClock(0).time); }

    // Appends an action aimed at the hero; a caller wanting another object retargets the returned
    // handle. Frame and time are filled in whatever the command is, and a clip of -1 stands for no
    // clip.
    Handle<Action> Command(const Handle<KS::ActionSequence>& sequence, int32_t command, int32_t clip = -1,
                           double frame = 0.0, double time = 0.0) const
    {
        Handle<Action> action = Append<Action>(sequence);
        action->GetTarget()->SetValue(mHero->GetIdentifier());
        action->SetCommand(command);
        action->SetClip(clip);
        action->SetFrame(ValueReference(frame));
        action->SetTime(ValueReference(time));
        return action;
    }
    // The command given to both objects.
    void Run(int32_t command, int32_t clip = -1, double frame = 0.0, double time = 0.0) const
    {
        Handle<KS::ActionSequence> sequence = NewSequence();
        Command(sequence, command, clip, frame, time);
        // The second action is built for the hero as well and then pointed at the spinner before
        // the sequence starts.
        Command(sequence, command, clip, frame, time)->GetTarget()->SetValue(mSpinner->GetIdentifier());
        Start(sequence);
        // Checked without stepping a frame, so the commands take effect before Run returns and a
        // row with no frames after it sees their direct result.
        EXPECT_TRUE(sequence->IsIdle()) << "the action finishes within its run";
    }

    Handle<GameObject> mHero;
    Handle<GameObject> mSpinner;
    Handle<FrameAnimationComponent> mSprite;
    Handle<KS::FlipbookComponent> mFlipbook;
    Handle<ParticleComponent> mEmitter;
};

// One command reaches the sprite animation and the emitter of an object, and
// a flipbook, as each understands it; the steps follow one another.
TEST_F(ControlAnimationActionTest, EachCommandReachesEveryAnimatingComponent)
{
    // Neither marker may be -1, since that is a real expected sprite frame in one of the rows.
    constexpr int kAny = -99;   // not checked
    constexpr int kKept = -98;  // the frame the step before left
    struct Step {
        const char* name;
        // A command of -1 sends nothing, so the row only lets frames pass. A clip of -1 sends the
        // command without naming a clip.
        int32_t command, clip;
        double frame, time;
        int framesAfter;
        bool spritePlaying;
        int32_t spriteSequence, spriteFrame;
        bool flipbookStopped, flipbookPaused;
        int flipbookFrame;  // kAny: not checked
        int32_t emitterState;
    };
    const int32_t playing = ParticleComponent::kPlaying;
    const int32_t paused = ParticleComponent::kPaused;
    const int32_t stopped = ParticleComponent::kStopped;
    // A scene frame lasts 0.25 s, which explains the numbers. One frame after its restart the
    // flipbook, at ten frames a second, is at 2.5 and shows frame 2. Run's frames last 0.25 s
    // each, so one scene frame moves it to index 1, and a time of 0.3 also falls in index 1. Frame
    // 2.9 becomes 2 and -1.5 becomes -1, not -2, as the fraction is cut off towards zero. Clip 5
    // does not exist: the sprite keeps its sequence and frame while the flipbook restarts and the
    // emitter plays.
    const Step steps[] = {
        {"walk a while", -1, -1, 0, 0, 4, true, 0, kAny, false, false, kAny, playing},
        {"pause", Action::kPause, -1, 0, 0, 2, false, 0, kKept, false, true, kAny, paused},
        {"play resumes the sprite, restarts the flipbook", Action::kPlay, -1, 0, 0, 0, true, 0, kKept, false, false, 0,
         playing},
        {"play if not playing leaves the players", Action::kPlayIfNotPlaying, -1, 0, 0, 1, true, 0, kAny, false, false, 2,
         playing},
        {"stop", Action::kStop, -1, 0, 0, 0, false, 0, 0, true, false, 0, stopped},
        {"play if not playing starts all but the emitter", Action::kPlayIfNotPlaying, -1, 0, 0, 0, true, 0, 0, false,
         false, 0, stopped},
        {"set frame truncates", Action::kSetFrame, -1, 2.9, 0, 0, true, 0, 2, false, false, kAny, stopped},
        {"set frame passes a negative one on", Action::kSetFrame, -1, -1.5, 0, 0, true, 0, -1, false, false, kAny,
         stopped},
        {"play a clip that is not there", Action::kPlay, 5, 0, 0, 0, true, 0, -1, false, false, 0, playing},
        {"play a clip", Action::kPlay, 1, 0, 0, 0, true, 1, 0, false, false, 0, playing},
        {"play if not playing the current clip", Action::kPlayIfNotPlaying, 1, 0, 0, 1, true, 1, 1, false, false, kAny,
         playing},
        {"set time", Action::kSetTime, -1, 0, 0.3, 0, true, 1, 1, false, false, kAny, playing},
        {"rewind", Action::kRewind, -1, 0, 0, 0, true, 1, 0, false, false, 0, playing},
    };
    int32_t frameBefore = mSprite->GetCurrentFrame();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.command >= 0) {
            Run(step.command, step.clip, step.frame, step.time);
        }
        mScene.Frames(step.framesAfter);
        // If the walk still stood at frame 0, a pause that wrongly reset the sprite would look the
        // same as one that kept its frame.
        if (step.command < 0) {
            EXPECT_GT(mSprite->GetCurrentFrame(), 0) << "the walk moved on, so a kept frame shows";
        }
        EXPECT_EQ(mSprite->IsPlaying(), step.spritePlaying);
        EXPECT_EQ(mSprite->GetCurrentSequence(), step.spriteSequence);
        if (step.spriteFrame == kKept) {
            EXPECT_EQ(mSprite->GetCurrentFrame(), frameBefore);
        } else if (step.spriteFrame != kAny) {
            EXPECT_EQ(mSprite->GetCurrentFrame(), step.spriteFrame);
        }
        // Read after all frames of the row have passed, so kKept in the next row compares with the
        // state this row ended in.
        frameBefore = mSprite->GetCurrentFrame();
        // A stopped flipbook is recognised by its negative start time; a paused one keeps a start
        // time that is not negative and is told by its own flag.
        EXPECT_EQ(mFlipbook->GetStartTime() < 0.0f, step.flipbookStopped);
        EXPECT_EQ(mFlipbook->IsPaused(), step.flipbookPaused);
        if (step.flipbookFrame != kAny) {
            EXPECT_EQ(mFlipbook->GetFrameIndex(), step.flipbookFrame);
        }
        EXPECT_EQ(mEmitter->GetPlayState(), step.emitterState);
    }
}

// A tween on the hero takes the commands beside its sprite animation; a
// paused tween counts as playing.
TEST_F(ControlAnimationActionTest, CommandsReachATween)
{
    // Added to the hero, so the commands Run sends there reach the tween, the sprite animation and
    // the emitter together.
    Handle<KS::AnimationComponent> tween = mHero->AddComponent<KS::AnimationComponent>();
    tween->SetTarget(KS::AnimationComponent::kLocalRotation);
    tween->SetLoopType(KS::AnimationComponent::kLoop);
    // At 4 seconds the loop is longer than any time the rows reach, the highest being 2.5, so no
    // expected value involves a wrap.
    tween->SetSetting(KS::AnimationComponent::kDuration, ValueReference(4.0));
    tween->Play();
    struct Step {
        const char* name;
        int32_t command, clip;
        double time;
        int framesAfter;
        float tweenTime;
        bool paused;
    };
    // Each scene frame adds 0.25 s while the tween runs: two frames give 0.5, the pause holds
    // that, and one frame after resuming gives 0.75. A stopped tween reports -1. The last row
    // therefore starts over from 0 and reaches 0.25 after one frame, not -0.75.
    const Step steps[] = {
        {"runs", -1, -1, 0, 2, 0.5f, false},
        {"pause keeps the time", Action::kPause, -1, 0, 2, 0.5f, true},
        {"play if not playing leaves a paused tween", Action::kPlayIfNotPlaying, -1, 0, 1, 0.5f, true},
        {"play resumes", Action::kPlay, -1, 0, 1, 0.75f, false},
        {"set time", Action::kSetTime, -1, 2.5, 0, 2.5f, false},
        {"set frame is not for tweens", Action::kSetFrame, -1, 0, 0, 2.5f, false},
        {"rewind", Action::kRewind, -1, 0, 0, 0.0f, false},
        {"stop", Action::kStop, -1, 0, 1, -1.0f, false},
        {"rewind leaves a stopped tween stopped", Action::kRewind, -1, 0, 0, -1.0f, false},
        {"play if not playing starts a stopped tween", Action::kPlayIfNotPlaying, -1, 0, 0, 0.0f, false},
        {"stop again", Action::kStop, -1, 0, 0, -1.0f, false},
        {"play with a clip the sprite lacks still plays the tween", Action::kPlay, 5, 0, 1, 0.25f, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.command >= 0) {
            Run(step.command, step.clip, 0.0, step.time);
        }
        mScene.Frames(step.framesAfter);
        EXPECT_FLOAT_EQ(tween->GetTime(), step.tweenTime);
        EXPECT_EQ(tween->Paused(), step.paused);
    }
    EXPECT_EQ(mSprite->GetCurrentSequence(), 0) << "the clip the sprite lacks was ignored";
}

// A queued clip starts once the sprite animation is not playing; queueing no clip clears it.
TEST_F(ControlAnimationActionTest, AQueuedClipStartsWhenTheSpriteStops)
{
    // Walk loops and is still playing, so the queued clip just waits and can be read back, then
    // cleared with -1.
    Run(Action::kQueueNextClip, 1);
    EXPECT_EQ(mSprite->GetQueuedSequence(), 1);
    Run(Action::kQueueNextClip, -1);
    EXPECT_EQ(mSprite->GetQueuedSequence(), -1);
    Run(Action::kQueueNextClip, 1);
    // Pausing is enough to count as not playing. The next frame then starts Run, clip 1, and
    // empties the queue, although no play command was given.
    Run(Action::kPause);
    mScene.Frame();
    EXPECT_TRUE(mSprite->IsPlaying());
    EXPECT_EQ(mSprite->GetCurrentSequence(), 1);
    EXPECT_EQ(mSprite->GetQueuedSequence(), -1);

    // A paused emitter resumes with "Play If Not Already Playing".
    Run(Action::kPause);
    EXPECT_EQ(mEmitter->GetPlayState(), ParticleComponent::kPaused);
    Run(Action::kPlayIfNotPlaying);
    EXPECT_EQ(mEmitter->GetPlayState(), ParticleComponent::kPlaying);
}

// The same frame and time are set for each case, so the command alone decides which of them the
// summary shows. Frame 2.7 appears as 2 while time 1.25 keeps its fraction; 9 is not a known
// command and yields the placeholder.
TEST_F(ControlAnimationActionTest, SummariesNameTheCommand)
{
    Handle<Action> action = Append<Action>(NewSequence());
    action->GetTarget()->SetValue(mHero->GetIdentifier());
    EXPECT_EQ(std::string(action->GetSummary()->CString()), "Play animation on Hero");
    struct Case {
        int32_t command;
        const char* summary;
    };
    for (const Case& c : {Case{Action::kSetFrame, "Set animation on Hero to frame 2"},
                          Case{Action::kSetTime, "Set animation on Hero to time 1.25"},
                          Case{Action::kQueueNextClip, "Queue Next Clip animation on Hero"},
                          Case{9, "???? animation on Hero"}}) {
        action->SetCommand(c.command);
        action->SetFrame(ValueReference(2.7));
        action->SetTime(ValueReference(1.25));
        EXPECT_EQ(std::string(action->GetSummary()->CString()), c.summary);
    }
}

// The clip cell lists the target's sequences; a clip of none shows the first.
TEST_F(ControlAnimationActionTest, TheClipCellListsTheTargetsClips)
{
    Handle<Action> action = Append<Action>(NewSequence());
    // No target is set yet, so there are no names to offer and the cell keeps -1.
    KS::FieldInstance* cells = action->GetInfo(false);
    EXPECT_EQ(cells[4].value.intValue, -1);
    EXPECT_EQ(cells[4].dynamicOptionsSize, 0);
    action->GetTarget()->SetValue(mHero->GetIdentifier());
    cells = action->GetInfo(false);
    // The size is in bytes, not entries: two names take two pointers, 16 bytes where a pointer has
    // 8.
    ASSERT_EQ(cells[4].dynamicOptionsSize, int32_t(2 * sizeof(const char*)));
    EXPECT_STREQ(cells[4].dynamicOptions[0], "Walk");
    EXPECT_STREQ(cells[4].dynamicOptions[1], "Run");
    EXPECT_EQ(cells[4].value.intValue, 0);
    // The action still had no clip, but the cell showed index 0, so writing it back without an
    // edit turns that display into a real choice.
    action->UpdateInfo(cells);
    EXPECT_EQ(action->GetClip(), 0) << "the written-back cell chose the first clip";
}

TEST_F(ControlAnimationActionTest, StoredCommandsComeBackInBothForms)
{
    Handle<Action> action = Command(NewSequence(), Action::kSetTime, 1, 3.0, 0.5);
    Handle<Action> copy = RoundTrip(action);
    EXPECT_EQ(copy->GetTarget()->GetValue(), mHero->GetIdentifier());
    EXPECT_EQ(copy->GetCommand(), Action::kSetTime);
    EXPECT_EQ(copy->GetClip(), 1);
    EXPECT_EQ(copy->GetFrame().Get(mScene.Pool()), 3.0);
    EXPECT_EQ(copy->GetTime().Get(mScene.Pool()), 0.5);

    // Without a command child the action sets a frame; without a clip child it has none.
    Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
    // Only the target is stored as a child here, which leaves command and clip to their fallbacks.
    int32_t entry = KS::ActionArchive::AddEntry(archive, 'STAF', -1);
    KS::AddChildValue(*archive, 'SETO', entry, mHero->GetIdentifier());
    copy = Read<Action>(archive, entry);
    EXPECT_EQ(copy->GetCommand(), Action::kSetFrame);
    EXPECT_EQ(copy->GetClip(), -1);

    // The older 24-byte record: the target and a frame.
    uint8_t record[24] = {};
    // The target's identifier fills the first 8 bytes in little-endian order and the frame value
    // starts at offset 8. The record has no room for a command or clip, so the action must come
    // back as setting a frame with no clip.
    KS::StoreLittleEndian64(record, mHero->GetIdentifier());
    ValueReference::Info::Constant(3.0).Store(record + 8);
    archive = mScene.Make<KS::Archive>();
    entry = archive->Add('STAF', -1, record, sizeof(record), true);
    copy = Read<Action>(archive, entry);
    EXPECT_EQ(copy->GetTarget()->GetValue(), mHero->GetIdentifier());
    EXPECT_EQ(copy->GetCommand(), Action::kSetFrame);
    EXPECT_EQ(copy->GetFrame().Get(mScene.Pool()), 3.0);
    EXPECT_EQ(copy->GetClip(), -1);
    Handle<KS::ActionSequence> sequence = NewSequence();
    // The same archive is also read as a whole sequence and started, which takes the old record
    // through the sequence's own loading and a real run.
    sequence->Deserialize(archive, -1);
    Start(sequence);

    // A record cut short leaves the action as it was.
    archive = mScene.Make<KS::Archive>();
    // One byte less than the full record. The command shows that nothing was read: a complete
    // record would have turned it into kSetFrame, while its frame, 3.0, equals the one the action
    // already has.
    entry = archive->Add('STAF', -1, record, 23, true);
    action->Deserialize(archive, entry);
    EXPECT_EQ(action->GetCommand(), Action::kSetTime);
    EXPECT_EQ(action->GetFrame().Get(mScene.Pool()), 3.0);
}

} // namespace
