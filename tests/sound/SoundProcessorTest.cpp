/*
 * Plays generated constant-level sounds through a real mixer and checks what comes out, frame by
 * frame, on a tap. Each test builds a SoundRoom, adds sounds through components, an action or the
 * manager itself, and runs scene frames so that channels are taken, paused or released. The tap's
 * levels then tell which sound is heard, since each file holds one fixed amplitude. Scene frames
 * and listening are separate steps: RunFrame moves the game on, Listen pulls mixed audio, and
 * several tests depend on which of the two has happened.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "actions/PlaySoundAction.h"
#include "sound/SoundRoom.h"

namespace {

using KS::Handle;
using KS::SoundManager;

constexpr uint32_t kSecond = 48000;  // frames

// The levels a stretch of listening passed through, each plateau once, in order.
std::vector<float> Plateaus(const std::vector<MixerTap::Frame>& heard)
{
    std::vector<float> levels;
    for (const MixerTap::Frame& frame : heard) {
        // Compares with the first frame of the current plateau, not with the previous frame.
        // Rounding noise of about 0.0001 stays inside a plateau, while a step from 0.2 to 0.4
        // opens a new one.
        if (levels.empty() || std::fabs(levels.back() - frame.left) > 0.01f) {
            levels.push_back(frame.left);
        }
    }
    return levels;
}

TEST(SoundProcessorTest, ASingleSoundLoopsWithoutAGapUntilItsObjectIsDisabled)
{
    SoundRoom room;
    // Checked before anything else because Ear() dereferences the current tap, which is null when
    // none is installed.
    ASSERT_TRUE(room.Hearing());
    // 50 ms: every block heard below spans it many times over.
    Handle<KS::GameObject> object = room.AddObject("Loop");
    Handle<KS::SoundComponent> loop =
        SoundRoom::AddLoopingSound(
        object, room.WriteSound("loop.wav", kSecond / 20, 0.5f, 0.5f), SoundManager::kSoundEffect);
    // The component takes its channel during a frame, so GetChannel is meaningful only after this
    // one.
    room.RunFrame();
    ASSERT_GE(loop->GetChannel(), 0);
    room.Ear().Level();
    const std::vector<MixerTap::Frame> heard = room.Ear().Listen(6);
    ASSERT_FALSE(heard.empty());
    for (const MixerTap::Frame& frame : heard) {
        // Checking each frame, not an average, catches even a single silent sample at the loop
        // point: it would be off by 0.5.
        ASSERT_NEAR(frame.left, 0.5f, SoundRoom::kTolerance);
    }
    EXPECT_TRUE(loop->Playing());

    // Disabling takes effect in the next frame, which gives the channel up; GetChannel then
    // returns -1.
    object->SetEnabledFlag(false);
    room.RunFrame();
    EXPECT_EQ(loop->GetChannel(), -1);
    EXPECT_NEAR(room.Level(), 0.0f, SoundRoom::kTolerance);
}

TEST(SoundProcessorTest, ASoundUnderADisabledParentStartsWhenTheParentIsEnabled)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    Handle<KS::GameObject> parent = room.AddObject("Parent");
    Handle<KS::GameObject> object = room.AddObject("Loop");
    Handle<KS::SoundComponent> loop =
        SoundRoom::AddLoopingSound(
        object, room.WriteSound("loop.wav", kSecond, 0.25f, 0.25f), SoundManager::kMusic);
    // The object itself stays enabled throughout; only its parent is switched off, so the silence
    // below comes from the inherited state.
    object->SetParent(parent, 0);
    parent->SetEnabledFlag(false);
    // Two frames, so that a start delayed by one frame would show as well.
    room.RunFrames(2);
    EXPECT_EQ(loop->GetChannel(), -1);
    EXPECT_NEAR(room.Level(), 0.0f, SoundRoom::kTolerance);

    parent->SetEnabledFlag(true);
    room.RunFrame();
    EXPECT_GE(loop->GetChannel(), 0);
    EXPECT_NEAR(room.Level(), 0.25f, SoundRoom::kTolerance);
}

TEST(SoundProcessorTest, AnAudioSetPlaysItsSoundsInOrderWithoutAGap)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    const float levels[] = {0.2f, 0.4f, 0.6f};
    room.WriteSound("a.wav", kSecond / 2, levels[0], levels[0]);
    room.WriteSound("b.wav", kSecond / 2, levels[1], levels[1]);
    room.WriteSound("c.wav", kSecond / 2, levels[2], levels[2]);
    Handle<KS::GameObject> object = room.AddObject("Set");
    Handle<KS::SoundComponent> component = object->AddComponent<KS::SoundComponent>();
    // A volume range of 1.0 to 1.0 leaves the file levels unchanged, which the lookup from level
    // back to sound relies on.
    component->SetAudioSet(room.MakeAudioSet({"a.wav", "b.wav", "c.wav"}, 1.0f, 1.0f));

    // Frames keep coming while the set plays, as a game's do; 2.5 s of sound is heard.
    std::vector<MixerTap::Frame> heard;
    room.RunFrame();
    // 2.5 s is 120000 frames and each sound has 24000, so the stretch covers five sounds' worth
    // and the set of three has to wrap round to its start.
    while (heard.size() < size_t(kSecond) * 5 / 2) {
        room.RunFrame();
        const std::vector<MixerTap::Frame> block = room.Ear().Listen(1);
        // Also ends the loop when nothing is heard: empty blocks would never let the total grow.
        ASSERT_FALSE(block.empty());
        heard.insert(heard.end(), block.begin(), block.end());
    }
    for (const MixerTap::Frame& frame : heard) {
        // The quietest sound is at 0.2, so 0.1 lies halfway between it and silence.
        ASSERT_GT(frame.left, 0.1f) << "the hand-over left a gap";
    }
    std::vector<float> order = Plateaus(heard);
    // The first plateau may be heard only in part; from the second on each sound follows the one before.
    ASSERT_GE(order.size(), 4u);
    // Starts at 1 to skip the possibly partial first plateau and stops before the last, which has
    // no successor to compare.
    for (size_t i = 1; i + 1 < order.size(); ++i) {
        // Turns a level back into its place in the list: 0.4 / 0.2 rounds to 2, giving index 1, so
        // 0.6 must follow. For 0.6 the index is 2 and (2 + 1) % 3 leads back to 0.2.
        const int index = int(std::lround(order[i] / 0.2f)) - 1;
        ASSERT_GE(index, 0);
        EXPECT_NEAR(order[i + 1], levels[(index + 1) % 3], SoundRoom::kTolerance) << "plateau " << i + 1;
    }
}

// Component volume 0.5 and the set's range 0.2 to 0.6: one level from 0.1 to
// 0.3, the same for the whole of the sound.
TEST(SoundProcessorTest, AnAudioSetSoundKeepsOneDrawnVolume)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    // Samples at full level make the heard level equal to the volume applied, with nothing to
    // divide out.
    room.WriteSound("one.wav", kSecond * 2, 1.0f, 1.0f);
    Handle<KS::GameObject> object = room.AddObject("Set");
    Handle<KS::SoundComponent> component = object->AddComponent<KS::SoundComponent>();
    component->SetVolume(KS::ValueReference(0.5));
    component->SetAudioSet(room.MakeAudioSet({"one.wav"}, 0.2f, 0.6f));
    room.RunFrame();
    room.Ear().Level();
    const std::vector<MixerTap::Frame> heard = room.Ear().Listen(4);
    ASSERT_FALSE(heard.empty());
    EXPECT_GE(heard.front().left, 0.1f - SoundRoom::kTolerance);
    EXPECT_LE(heard.front().left, 0.3f + SoundRoom::kTolerance);
    for (const MixerTap::Frame& frame : heard) {
        // The drawn volume isn't known beforehand, so the first frame serves as the reference for
        // the rest.
        ASSERT_NEAR(frame.left, heard.front().left, SoundRoom::kTolerance);
    }
}

TEST(SoundProcessorTest, AStoppedClockPausesTheSoundAndARunningOneResumesIt)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    Handle<KS::GameObject> object = room.AddObject("Loop");
    Handle<KS::SoundComponent> loop =
        SoundRoom::AddLoopingSound(
        object, room.WriteSound("loop.wav", kSecond, 0.5f, 0.5f), SoundManager::kSoundEffect);
    // The object's clock is assigned and registered before the first frame, so the sound starts
    // under clock 9 and not under another one.
    object->SetClockIdentifier(9);
    room.Time().RegisterClock(9);
    room.RunFrame();
    const int32_t channel = loop->GetChannel();
    ASSERT_GE(channel, 0);
    // A scale of 0 stops the clock; the sound falls silent but is paused, not ended.
    room.Time().SetTimeScale(9, 0.0f);
    room.RunFrames(2);
    EXPECT_TRUE(room.Sound().Paused(channel));
    EXPECT_NEAR(room.Level(), 0.0f, SoundRoom::kTolerance);
    // A negative scale counts as running too: only the stop at 0 silences this sound, and the
    // level returns to 0.5 on the same channel.
    room.Time().SetTimeScale(9, -1.0f);
    room.RunFrames(2);
    EXPECT_EQ(loop->GetChannel(), channel) << "a paused sound keeps its channel";
    EXPECT_NEAR(room.Level(), 0.5f, SoundRoom::kTolerance);
}

// A play sound action's channel ends and is handed to a looping sound; the
// action, destroyed later, must not stop the sound that now plays there.
TEST(SoundProcessorTest, AChannelHandedOnIsNotStoppedByItsFormerHolder)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    Handle<KS::ActionSequence> sequence = room.NewSequence();
    Handle<KS::PlaySoundAction> play = SoundRoom::Append<KS::PlaySoundAction>(sequence);
    room.WriteSound("click.wav", kSecond / 100, 0.3f, 0.3f);
    play->SetPath("click.wav");
    room.Start(sequence);
    room.RunFrame();
    const int32_t channel = play->GetChannel();
    ASSERT_GE(channel, 0);
    // The click lasts 10 ms; the mixer finishes it and the next frame's step releases it.
    for (int frame = 0; frame < 100 && room.Sound().GetState(channel) != SoundManager::kFree; ++frame) {
        room.Ear().Listen(1);
        room.RunFrame();
    }
    ASSERT_EQ(room.Sound().GetState(channel), SoundManager::kFree);

    Handle<KS::GameObject> object = room.AddObject("Loop");
    Handle<KS::SoundComponent> loop =
        SoundRoom::AddLoopingSound(
        object, room.WriteSound("loop.wav", kSecond, 0.5f, 0.5f), SoundManager::kSoundEffect);
    room.RunFrame();
    ASSERT_EQ(loop->GetChannel(), channel) << "the lowest free channel is the one the click had";
    // A sound stopped and started again on the same channel could show the same number and level,
    // so the generation is what reveals a restart.
    const uint32_t generation = room.Sound().GetGeneration(channel);
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    // Read while the handle still refers to the action, since the identifier is needed after the
    // handle is cleared.
    const uint64_t playID = play.GetUniqueID();
    // Both the test's handle and the sequence must let go before the action is destroyed.
    play.Clear();
    sequence.Clear();
    ASSERT_FALSE(tracker->IsValid(playID)) << "the action is gone";
    // Asked before another frame runs, so a stop made by the action's destruction can't be hidden
    // by a later restart.
    EXPECT_TRUE(room.Sound().Playing(channel));
    room.RunFrame();
    EXPECT_EQ(room.Sound().GetGeneration(channel), generation) << "the looping sound was never restarted";
    EXPECT_NEAR(room.Level(), 0.5f, SoundRoom::kTolerance);
}

TEST(SoundProcessorTest, TheMixerStepsOnlyInTheSoundPhaseOfARunningScene)
{
    SoundRoom room;
    ASSERT_TRUE(room.Hearing());
    Handle<KS::SoundAsset> click = room.WriteSound("click.wav", kSecond / 100, 0.3f, 0.3f);
    // Played on the manager directly, with no component or action involved in releasing the
    // channel.
    const int32_t channel = room.Sound().Play(click, SoundManager::kSoundEffect);
    ASSERT_GE(channel, 0);
    for (int i = 0; i < 100 && room.Sound().GetState(channel) != SoundManager::kFinished; ++i) {
        // No scene frame runs in this loop, so the channel can reach kFinished but isn't freed,
        // however long the listening goes on.
        room.Ear().Listen(1);
    }
    ASSERT_EQ(room.Sound().GetState(channel), SoundManager::kFinished) << "finished, but not yet released";
    room.RunFrame();
    EXPECT_EQ(room.Sound().GetState(channel), SoundManager::kFree);
}

} // namespace
