/*
 * Checks the sound manager's channels, volumes, fades, queued sounds and mixing. The main thread
 * starts and changes sounds and calls Update once per game frame, while the mixer advances the
 * playing channels and marks those that end as finished. Update then retires finished channels,
 * which frees them and drops their reference to the sound, so many tests follow the order play,
 * mix, update. The first fixture mixes by hand in place of the device thread; the second creates
 * its manager inside each test, to cover a real start and shutdown as well as an output that fails
 * to open.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "core/ScratchRoot.h"
#include "audio/SoundManager.h"
#include "audio/SoundTestSupport.h"
#include "data/ValueReference.h"

using namespace SoundTest;
using KS::SoundManager;

namespace {

KS::ValueReference V(double value)
{
    return KS::ValueReference(value);
}

// One stereo frame of a mixed block.
struct Frame {
    float left;
    float right;
};

class SoundManagerTest : public ::testing::Test {
protected:
    // With half a second per game frame, a fade of 2 s takes exactly four steps.
    void SetUp() override { mRoot.Time().SetFixedDelta(0.5f); }

    KS::Handle<KS::SoundAsset> Sound(const std::vector<uint8_t>& bytes) const { return MakeSound(mRoot.Pool(), bytes); }
    KS::Handle<KS::SoundAsset> Constant(uint32_t frames, float left, float right) const
    {
        return Sound(ConstantWav(frames, left, right));
    }

    // One block mixed into silence, as the device hands it over.
    std::vector<float> Mix(unsigned frames) const
    {
        std::vector<float> out(size_t(frames) * 2, 0.0f);
        mSound->MixAllChannels(out.data(), frames);
        return out;
    }
    static Frame At(const std::vector<float>& block, size_t frame) { return {block[frame * 2], block[frame * 2 + 1]}; }
    // What plays now with no volume ramp: the second of two blocks starts at the gain the first ended on.
    Frame Level() const
    {
        // The first block absorbs any ramp towards a new volume. Both blocks advance the sounds by
        // 32 frames in total, so this suits constant sounds, not ramps.
        Mix(16);
        return At(Mix(16), 0);
    }
    // A game frame of 0.5 s.
    void Step() const
    {
        // The clock has to move first, because Update takes the frame's delta from it.
        mRoot.Time().NextFrame();
        mSound->Update();
    }

    // Mixing by hand stands in for the device's thread, so the manager must see a started device.
    InstalledRecordingOutput mOutput;
    ScratchRoot mRoot{false};
    KS::Handle<SoundManager> mSound{KS::ObjectTracker::GetInstance()->CreateObject<SoundManager>(mRoot.Pool())};
};

TEST_F(SoundManagerTest, GainIsChannelTimesTypeTimesMasterVolumeClamped)
{
    struct Case {
        double volume;
        double typeVolume;
        double master;
        float gain;
    };
    // In the last case the type volume of 3 is clamped to 1 before multiplying: 1 * 1 * 0.25 is
    // 0.25, whereas clamping only the product would give 0.75.
    const Case cases[] = {
        {1.0, 1.0, 1.0, 1.0f},  {0.5, 1.0, 1.0, 0.5f},  {0.5, 0.5, 0.5, 0.125f},
        {2.0, 1.0, 1.0, 1.0f},  {-1.0, 1.0, 1.0, 0.0f}, {1.0, 3.0, 0.25, 0.25f},
    };
    KS::Handle<KS::SoundAsset> sound = Constant(48000, 0.5f, -0.25f);
    for (const Case& test : cases) {
        int32_t channel = mSound->Play(sound, SoundManager::kMusic);
        ASSERT_EQ(channel, 0);
        mSound->SetVolume(channel, V(test.volume));
        mSound->SetSampleTypeVolume(SoundManager::kMusic, V(test.typeVolume));
        mSound->SetSampleTypeVolume(SoundManager::kVoice, V(0.0));  // another type's volume plays no part
        mSound->SetMasterVolume(V(test.master));
        mSound->Update();
        // The first block of a channel starts at its gain: no ramp from silence.
        std::vector<float> block = Mix(8);
        for (size_t frame = 0; frame < 8; ++frame) {
            EXPECT_FLOAT_EQ(At(block, frame).left, 0.5f * test.gain) << test.volume << " frame " << frame;
            EXPECT_FLOAT_EQ(At(block, frame).right, -0.25f * test.gain) << test.volume << " frame " << frame;
        }
        mSound->Stop(channel);
        // The mixer has to see the stop before Update can free the channel. Without these two
        // calls the next round would not get channel 0 again.
        Mix(8);
        mSound->Update();
    }
}

TEST_F(SoundManagerTest, VolumeChangeRampsAcrossTheNextBlock)
{
    int32_t channel = mSound->Play(Constant(48000, 0.5f, 0.5f), SoundManager::kSoundEffect);
    // A first block is needed to give the channel a gain to ramp from; a change before it would
    // apply without a ramp.
    Mix(4);
    mSound->SetVolume(channel, V(0.0));
    std::vector<float> ramp = Mix(4);
    // The gain falls by a quarter per frame: 0.5 times 1, 0.75, 0.5 and 0.25. It reaches 0 on the
    // first frame of the following block.
    const float expected[] = {0.5f, 0.375f, 0.25f, 0.125f};
    for (size_t frame = 0; frame < 4; ++frame) {
        EXPECT_FLOAT_EQ(At(ramp, frame).left, expected[frame]) << frame;
    }
    EXPECT_FLOAT_EQ(At(Mix(4), 0).left, 0.0f);
}

TEST_F(SoundManagerTest, SummedChannelsAreClampedToFullScale)
{
    KS::Handle<KS::SoundAsset> loud = Constant(1000, 0.75f, -0.75f);
    mSound->Play(loud, SoundManager::kSoundEffect);
    mSound->Play(loud, SoundManager::kMusic);
    // 0.75 + 0.75 is 1.5, which is clamped to 1, and likewise to -1 on the right.
    Frame frame = At(Mix(4), 3);
    EXPECT_EQ(frame.left, 1.0f);
    EXPECT_EQ(frame.right, -1.0f);
}

TEST_F(SoundManagerTest, AnEndedSoundFreesItsChannelForTheNextPlay)
{
    KS::Handle<KS::SoundAsset> sound = Constant(1000, 0.5f, 0.5f);
    int32_t channel = mSound->Play(sound, SoundManager::kSoundEffect);
    ASSERT_EQ(channel, 0);
    EXPECT_TRUE(mSound->Playing(channel));
    EXPECT_FLOAT_EQ(At(Mix(512), 511).left, 0.5f);

    std::vector<float> last = Mix(512);
    // The first block used 512 of 1000 frames, so 488 are left and index 487 holds the last one.
    // The rest of the block stays silent.
    EXPECT_FLOAT_EQ(At(last, 487).left, 0.5f);
    EXPECT_EQ(At(last, 488).left, 0.0f);
    EXPECT_EQ(mSound->GetState(channel), SoundManager::kFinished);
    EXPECT_FALSE(mSound->Playing(channel));

    mSound->Update();
    EXPECT_EQ(mSound->GetState(channel), SoundManager::kFree);
    // The one remaining reference is the handle held by this test.
    EXPECT_EQ(sound->GetReferenceCount(), 1) << "the retired channel let go of its sound";
    EXPECT_EQ(mSound->Play(sound, SoundManager::kSoundEffect), channel);
    EXPECT_FLOAT_EQ(At(Mix(4), 0).left, 0.5f) << "the reused channel plays from the start";
}

TEST_F(SoundManagerTest, The33rdSoundGetsNoChannelUntilOneIsRetired)
{
    LogCapture log;
    KS::Handle<KS::SoundAsset> sound = Constant(48000, 0.01f, 0.01f);
    for (int32_t expected = 0; expected < SoundManager::kChannelCount; ++expected) {
        ASSERT_EQ(mSound->Play(sound, SoundManager::kSoundEffect), expected);
    }
    EXPECT_EQ(mSound->Play(sound, SoundManager::kSoundEffect), -1);
    EXPECT_EQ(LogCapture::Count("all 32 channels are busy"), 1);

    mSound->Stop(7);
    EXPECT_EQ(mSound->Play(sound, SoundManager::kSoundEffect), -1) << "a stopped channel is busy until mixed";
    // Stopping only asks the mixer to end the channel; the next block carries that out and Update
    // then frees the slot.
    Mix(4);
    mSound->Update();
    EXPECT_EQ(mSound->Play(sound, SoundManager::kSoundEffect), 7);
}

TEST_F(SoundManagerTest, SoundsThatCannotPlayGetNoChannel)
{
    LogCapture log;
    std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'};
    EXPECT_EQ(mSound->Play(Sound(text), SoundManager::kSoundEffect), -1);
    EXPECT_EQ(LogCapture::Count("not decoded"), 1);
    EXPECT_EQ(mSound->Play(KS::Handle<KS::SoundAsset>(), SoundManager::kSoundEffect), -1);
    // A sample type outside the known ones is refused even though the sound itself is fine.
    EXPECT_EQ(mSound->Play(Constant(10, 0.1f, 0.1f), SoundManager::SampleType(3)), -1);
    // Channel 0 would have been the first one taken, so the refused plays left no slot occupied.
    EXPECT_EQ(mSound->GetState(0), SoundManager::kFree);
}

TEST_F(SoundManagerTest, ChannelNumbersOutsideTheTableDoNothing)
{
    KS::Handle<KS::SoundAsset> sound = Constant(10, 0.1f, 0.1f);
    // The two values just outside the valid range of 0 to 31.
    for (int32_t channel : {-1, SoundManager::kChannelCount}) {
        mSound->Stop(channel);
        mSound->Pause(channel);
        mSound->Resume(channel);
        mSound->SetLooping(channel, true);
        mSound->SetVolume(channel, V(0.5));
        mSound->SetPitch(channel, V(2.0));
        mSound->CrossFade(channel, 0, V(1.0), 1.0f);
        EXPECT_FALSE(mSound->Playing(channel));
        EXPECT_FALSE(mSound->Paused(channel));
        EXPECT_EQ(mSound->GetState(channel), -1);
        EXPECT_EQ(mSound->SetNextSound(sound, channel, SoundManager::kSoundEffect), -1);
    }
    EXPECT_EQ(mSound->GetState(0), SoundManager::kFree) << "nothing was allocated";
}

TEST_F(SoundManagerTest, PitchSetsThePlaybackSpeed)
{
    // Each sample of the ramp encodes its own frame number, so a mixed value tells which source
    // position was read.
    KS::Handle<KS::SoundAsset> ramp = Sound(RampWav(48000));

    int32_t fast = mSound->Play(ramp, SoundManager::kSoundEffect);
    mSound->SetPitch(fast, V(2.0));
    mSound->Update();
    std::vector<float> block = Mix(30000);
    for (size_t frame : {size_t(0), size_t(1), size_t(12345), size_t(23999)}) {
        // At pitch 2 output frame 12345 reads source frame 24690.
        EXPECT_FLOAT_EQ(At(block, frame).left, float(2 * frame) * kRampStep) << frame;
    }
    EXPECT_EQ(At(block, 24000).left, 0.0f) << "48000 frames at pitch 2 last 24000 output frames";
    EXPECT_EQ(mSound->GetState(fast), SoundManager::kFinished);
    mSound->Update();

    // Half speed interpolates between frames, also across buffer refills.
    int32_t slow = mSound->Play(ramp, SoundManager::kSoundEffect);
    mSound->SetPitch(slow, V(0.5));
    mSound->Update();
    block = Mix(1200);
    for (size_t frame = 0; frame < 1200; ++frame) {
        // Odd output frames fall halfway between two source frames: frame 3 reads position 1.5 and
        // gives the mean of frames 1 and 2.
        ASSERT_FLOAT_EQ(At(block, frame).left, float(frame) * 0.5f * kRampStep) << frame;
    }
    // The slow sound has used only about 600 of its 48000 frames, so it is stopped, mixed and
    // retired before the next case.
    mSound->Stop(slow);
    Mix(1);
    mSound->Update();

    int32_t still = mSound->Play(ramp, SoundManager::kSoundEffect);
    mSound->SetPitch(still, V(0.0));
    mSound->Update();
    EXPECT_EQ(At(Mix(16), 0).left, 0.0f);
    EXPECT_EQ(mSound->GetState(still), SoundManager::kFinished) << "pitch 0 ends the channel in the next block";
}

TEST_F(SoundManagerTest, LoopingRestartsWithoutAGapUntilStopped)
{
    int32_t channel = mSound->Play(Sound(RampWav(300)), SoundManager::kSoundEffect);
    mSound->SetLooping(channel, true);
    for (int block = 0; block < 3; ++block) {
        std::vector<float> mixed = Mix(1000);
        for (size_t frame = 0; frame < 1000; ++frame) {
            // The position carries over between blocks: frame 0 of the second block is output
            // frame 1000, which is 1000 % 300 = 100 in the sound. A gap or a repeated frame at the
            // seam would shift all values after it.
            ASSERT_FLOAT_EQ(At(mixed, frame).left, float((block * 1000 + frame) % 300) * kRampStep) << frame;
        }
        mSound->Update();
        EXPECT_EQ(mSound->GetState(channel), SoundManager::kPlaying);
    }
    mSound->Stop(channel);
    // Playing turns false with the call itself, while the finished state appears only after the
    // next block.
    EXPECT_FALSE(mSound->Playing(channel));
    EXPECT_EQ(At(Mix(16), 0).left, 0.0f);
    EXPECT_EQ(mSound->GetState(channel), SoundManager::kFinished);
}

TEST_F(SoundManagerTest, PausedChannelHoldsItsPlace)
{
    int32_t channel = mSound->Play(Sound(RampWav(1000)), SoundManager::kSoundEffect);
    EXPECT_FLOAT_EQ(At(Mix(100), 99).left, 99.0f * kRampStep);
    mSound->Pause(channel);
    EXPECT_TRUE(mSound->Paused(channel));
    EXPECT_EQ(At(Mix(100), 0).left, 0.0f);
    mSound->Resume(channel);
    EXPECT_FALSE(mSound->Paused(channel));
    // The 100 frames mixed during the pause did not use up the sound, so it goes on at frame 100
    // and not at 200.
    EXPECT_FLOAT_EQ(At(Mix(100), 0).left, 100.0f * kRampStep);
}

TEST_F(SoundManagerTest, FadesRunOnFrameDeltasAndEndAtTheTarget)
{
    int32_t channel = mSound->Play(Constant(480000, 0.5f, 0.5f), SoundManager::kSoundEffect);
    mSound->FadeToVolume(channel, V(0.25), 0.0f);
    // No Update is needed here: 0.5 * 0.25 is heard straight away.
    EXPECT_FLOAT_EQ(Level().left, 0.125f) << "no time: at once";
    mSound->FadeToVolume(channel, V(0.5), -1.0f);
    mSound->Update();
    EXPECT_FLOAT_EQ(Level().left, 0.125f) << "negative time: no change";

    mSound->SetVolume(channel, V(1.0));
    mSound->FadeToVolume(channel, V(0.0), 2.0f);  // 0.5 per second
    // Each step lowers the volume by 0.5 * 0.5 s = 0.25. The fifth step shows that the fade rests
    // at its target and does not run below it.
    for (float volume : {0.75f, 0.5f, 0.25f, 0.0f, 0.0f}) {
        Step();
        EXPECT_FLOAT_EQ(Level().left, 0.5f * volume);
    }
    EXPECT_TRUE(mSound->Playing(channel)) << "a plain fade to 0 does not stop";

    mSound->FadeToVolume(channel, V(1.0), 2.0f);
    Step();
    mSound->SetVolume(channel, V(0.5));  // ends the fade
    Step();
    // The first step of the new fade had reached 0.25. Had the fade gone on after SetVolume, this
    // step would have moved the volume away from 0.5.
    EXPECT_FLOAT_EQ(Level().left, 0.25f);
}

TEST_F(SoundManagerTest, ExclusiveNamesGetIndicesFromTwoInOrderOfFirstUse)
{
    EXPECT_EQ(mSound->GetExclusiveChannel("music"), 2);
    EXPECT_EQ(mSound->GetExclusiveChannel("voice"), 3);
    EXPECT_EQ(mSound->GetExclusiveChannel("music"), 2);
    // Two names were handed out, as 2 and 3, so 4 is no entry yet and the sound is refused without
    // taking a channel.
    EXPECT_EQ(mSound->PlayExclusive(Constant(10, 0.1f, 0.1f), SoundManager::kMusic, 4, 0.0f), -1);
    EXPECT_EQ(mSound->GetState(0), SoundManager::kFree);
}

TEST_F(SoundManagerTest, PlayExclusiveCrossFadesFromTheSoundBefore)
{
    int32_t music = mSound->GetExclusiveChannel("music");
    // The fade time has no effect on the first sound, because the entry holds nothing to fade
    // from.
    int32_t first = mSound->PlayExclusive(Constant(480000, 0.5f, 0.0f), SoundManager::kMusic, music, 2.0f);
    ASSERT_GE(first, 0);
    mSound->SetVolume(first, V(0.5));
    EXPECT_FLOAT_EQ(Level().left, 0.25f);

    // The first sound is only on the left and the second only on the right, so one mixed frame
    // shows both volumes separately.
    int32_t second = mSound->PlayExclusive(Constant(480000, 0.0f, 0.5f), SoundManager::kMusic, music, 2.0f);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    // The old sound fades from 0.5 to 0 over 2 s, the new one from 1.0 to the old one's target, 0.5.
    const Frame expected[] = {{0.375f, 0.875f}, {0.25f, 0.75f}, {0.125f, 0.625f}, {0.0f, 0.5f}};
    for (const Frame& volumes : expected) {
        Step();
        Frame level = Level();
        EXPECT_FLOAT_EQ(level.left, 0.5f * volumes.left);
        EXPECT_FLOAT_EQ(level.right, 0.5f * volumes.right);
    }
    EXPECT_FALSE(mSound->Playing(first)) << "the faded-out sound stops";
    // Level has already mixed blocks after the stop, so this Update finds the channel finished and
    // frees it.
    Step();
    EXPECT_EQ(mSound->GetState(first), SoundManager::kFree);
    EXPECT_TRUE(mSound->Playing(second));
}

TEST_F(SoundManagerTest, StopExclusiveEmptiesTheEntryAtOnceAndFadesOut)
{
    int32_t first = mSound->PlayExclusive(Constant(480000, 0.5f, 0.0f), SoundManager::kVoice, 0, 0.0f);
    ASSERT_GE(first, 0);
    mSound->StopExclusive(0, 1.0f);
    // The entry is empty even though the first sound is still audible, so the fade time given here
    // is not used.
    int32_t second = mSound->PlayExclusive(Constant(480000, 0.0f, 0.5f), SoundManager::kVoice, 0, 1.0f);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    Step();
    Frame level = Level();
    EXPECT_FLOAT_EQ(level.left, 0.25f) << "the old sound fades at its own rate";
    EXPECT_FLOAT_EQ(level.right, 0.5f) << "no cross-fade: the new sound plays at 1.0";
    // The second half second brings the old sound to 0. Unlike a plain fade, one started by
    // StopExclusive also stops the channel.
    Step();
    EXPECT_FALSE(mSound->Playing(first));
    EXPECT_TRUE(mSound->Playing(second));
}

TEST_F(SoundManagerTest, FollowOnsStartOnTheFrameTheirPredecessorEnds)
{
    int32_t first = mSound->Play(Constant(100, 0.25f, 0.25f), SoundManager::kSoundEffect);
    int32_t second = mSound->SetNextSound(Constant(150, 0.5f, 0.5f), first, SoundManager::kSoundEffect);
    // The third sound waits behind the second, which is itself still queued, so chains of any such
    // links can be set up in advance.
    int32_t third = mSound->SetNextSound(Constant(50, 0.75f, 0.75f), second, SoundManager::kSoundEffect);
    ASSERT_GE(third, 0);
    EXPECT_EQ(mSound->GetState(second), SoundManager::kQueued);
    EXPECT_EQ(mSound->GetState(third), SoundManager::kQueued);
    EXPECT_FALSE(mSound->Playing(second));

    // All three sounds fit into this block: 100 + 150 + 50 = 300 frames, with the changes at
    // frames 100 and 250. The mixer has to switch inside the block, since waiting for its end
    // would leave a gap.
    std::vector<float> block = Mix(512);
    const std::pair<size_t, float> expected[] = {{0, 0.25f},   {99, 0.25f}, {100, 0.5f},
                                                 {249, 0.5f},  {250, 0.75f}, {299, 0.75f}, {300, 0.0f}};
    for (const auto& [frame, value] : expected) {
        EXPECT_FLOAT_EQ(At(block, frame).left, value) << frame;
    }
    for (int32_t channel : {first, second, third}) {
        EXPECT_EQ(mSound->GetState(channel), SoundManager::kFinished) << channel;
    }
    mSound->Update();
    for (int32_t channel : {first, second, third}) {
        EXPECT_EQ(mSound->GetState(channel), SoundManager::kFree) << channel;
    }
}

TEST_F(SoundManagerTest, AFollowOnOfAnEndedSoundStartsAtOnce)
{
    int32_t first = mSound->Play(Constant(10, 0.25f, 0.25f), SoundManager::kSoundEffect);
    Mix(64);
    // The sound has ended but Update has not yet freed its channel, so its number can still be
    // used as the predecessor.
    ASSERT_EQ(mSound->GetState(first), SoundManager::kFinished);
    int32_t next = mSound->SetNextSound(Constant(100, 0.5f, 0.5f), first, SoundManager::kSoundEffect);
    EXPECT_EQ(mSound->GetState(next), SoundManager::kPlaying);
    EXPECT_FLOAT_EQ(At(Mix(4), 0).left, 0.5f);

    mSound->Stop(next);
    // The stopped channel has not been mixed again, so it is not finished yet. The new sound must
    // not wait for it.
    int32_t afterStop = mSound->SetNextSound(Constant(100, 0.75f, 0.75f), next, SoundManager::kSoundEffect);
    EXPECT_EQ(mSound->GetState(afterStop), SoundManager::kPlaying) << "a stopped sound hands nothing over";
}

TEST_F(SoundManagerTest, StoppedOrReplacedFollowOnsFreeTheirChannelsAtOnce)
{
    KS::Handle<KS::SoundAsset> shortSound = Constant(100, 0.25f, 0.25f);
    KS::Handle<KS::SoundAsset> next = Constant(100, 0.5f, 0.5f);

    // Stopping the queued sound itself.
    int32_t first = mSound->Play(shortSound, SoundManager::kSoundEffect);
    int32_t queued = mSound->SetNextSound(next, first, SoundManager::kSoundEffect);
    mSound->Stop(queued);
    // A queued channel is freed without waiting for the mixer, unlike a playing one, which needs a
    // block and an Update.
    EXPECT_EQ(mSound->GetState(queued), SoundManager::kFree);
    EXPECT_EQ(At(Mix(512), 100).left, 0.0f) << "nothing follows";
    mSound->Update();

    // Stopping the sound it waits for.
    first = mSound->Play(shortSound, SoundManager::kSoundEffect);
    queued = mSound->SetNextSound(next, first, SoundManager::kSoundEffect);
    mSound->Stop(first);
    EXPECT_EQ(mSound->GetState(queued), SoundManager::kFree);
    // The stopped first sound still has to pass through the mixer and Update before its own
    // channel is free.
    Mix(512);
    mSound->Update();

    // Replacing it with another follow-on.
    first = mSound->Play(shortSound, SoundManager::kSoundEffect);
    queued = mSound->SetNextSound(next, first, SoundManager::kSoundEffect);
    int32_t replacement = mSound->SetNextSound(Constant(100, 0.75f, 0.75f), first, SoundManager::kSoundEffect);
    EXPECT_EQ(mSound->GetState(queued), SoundManager::kFree);
    // Frame 100 is the first one after the short sound, so it must come from the replacement and
    // not from the sound that was queued before.
    EXPECT_FLOAT_EQ(At(Mix(512), 100).left, 0.75f);
    EXPECT_EQ(mSound->GetState(replacement), SoundManager::kFinished);
    mSound->Update();

    // Many rounds leave no slot behind.
    for (int round = 0; round < 100; ++round) {
        first = mSound->Play(shortSound, SoundManager::kSoundEffect);
        mSound->SetNextSound(next, first, SoundManager::kSoundEffect);
        // Every third round ends by a stop and the others play out, which takes 200 of the 512
        // frames. With two channels per round, a slot lost each time would use up all 32 long
        // before round 100.
        if (round % 3 == 0) {
            mSound->Stop(first);
        }
        Mix(512);
        mSound->Update();
    }
    for (int32_t channel = 0; channel < SoundManager::kChannelCount; ++channel) {
        ASSERT_EQ(mSound->GetState(channel), SoundManager::kFree) << channel;
    }
    // References held by queued channels are released too, also for the sounds that never started.
    EXPECT_EQ(next->GetReferenceCount(), 1);
}

TEST_F(SoundManagerTest, DiscardingAPlayingSoundKeepsItsBytesUntilTheChannelEnds)
{
    KS::Handle<KS::SoundAsset> sound = Sound(RampWav(2000));
    mSound->Play(sound, SoundManager::kSoundEffect);
    Mix(100);
    // The asset forgets its bytes, but the channel keeps its own hold on them, so frames 100 to
    // 1999 are still decoded correctly.
    sound->Discard();
    EXPECT_FALSE(sound->Loaded());
    std::vector<float> block = Mix(1900);
    EXPECT_FLOAT_EQ(At(block, 1899).left, 1999.0f * kRampStep);
}

TEST_F(SoundManagerTest, TheMainThreadAndTheMixerShareTheSlotsWithoutALock)
{
    KS::Handle<KS::SoundAsset> shortSound = Constant(300, 0.1f, 0.1f);
    KS::Handle<KS::SoundAsset> longSound = Constant(5000, 0.1f, 0.1f);
    std::atomic<bool> running{true};
    std::thread mixer([&] {
        std::vector<float> out(256 * 2);
        while (running.load()) {
            // Mixing adds to what the buffer holds, so it is cleared before each block, as a
            // device would hand it over.
            std::fill(out.begin(), out.end(), 0.0f);
            mSound->MixAllChannels(out.data(), 256);
        }
    });
    for (int round = 0; round < 3000; ++round) {
        // Play may return -1 when all channels are busy. That is fine here, since the calls below
        // ignore channel numbers outside the table.
        int32_t channel = mSound->Play(round % 2 == 0 ? shortSound : longSound, SoundManager::kSoundEffect);
        int32_t next = mSound->SetNextSound(shortSound, channel, SoundManager::kMusic);
        // The cases cover stopping a waiting sound, stopping its predecessor, looping, replacing
        // an exclusive sound and pausing. The rounds divisible by 7 stop everything, which also
        // clears looping and paused channels that would never end by themselves.
        switch (round % 5) {
        case 0: mSound->Stop(next); break;
        case 1: mSound->Stop(channel); break;
        case 2: mSound->SetLooping(channel, true); break;
        case 3: mSound->PlayExclusive(shortSound, SoundManager::kMusic, 0, 0.0f); break;
        default: mSound->Pause(channel); break;
        }
        if (round % 7 == 0) {
            mSound->StopAll();
        }
        mSound->Update();
    }
    running.store(false);
    // The thread must be gone before the manual Mix below, otherwise two threads would mix at the
    // same time.
    mixer.join();

    mSound->StopAll();
    Mix(16);
    mSound->Update();
    for (int32_t channel = 0; channel < SoundManager::kChannelCount; ++channel) {
        ASSERT_EQ(mSound->GetState(channel), SoundManager::kFree) << channel;
    }
    // Only the handles of this test are left, so no channel lost or doubled a reference during the
    // race.
    EXPECT_EQ(shortSound->GetReferenceCount(), 1);
    EXPECT_EQ(longSound->GetReferenceCount(), 1);
}

class SoundManagerDeviceTest : public ::testing::Test {
protected:
    // Called from the test body so that a test can set failOpen first; a manager made as a member
    // would already have tried to open its output.
    KS::Handle<SoundManager> Create() const
    {
        return KS::Handle<SoundManager>(KS::ObjectTracker::GetInstance()->CreateObject<SoundManager>(mRoot.Pool()));
    }

    InstalledRecordingOutput mOutput;
    ScratchRoot mRoot{false};
};

TEST_F(SoundManagerDeviceTest, TheDeviceMixesFromInitToShutdown)
{
    RecordingOutput::Record& record = RecordingOutput::Log();
    KS::Handle<KS::SoundAsset> sound = MakeSound(mRoot.Pool(), ConstantWav(48000, 0.5f, 0.25f));
    KS::Handle<SoundManager> manager = Create();
    ASSERT_TRUE(manager->DeviceStarted());
    EXPECT_EQ(record.channels, 2);
    EXPECT_EQ(record.sampleRate, 48000);
    ASSERT_NE(record.open, nullptr);

    int32_t channel = manager->Play(sound, SoundManager::kSoundEffect);
    manager->SetNextSound(sound, channel, SoundManager::kSoundEffect);
    std::vector<float> block = record.open->Render(32);
    // Indices 62 and 63 are the left and right values of the last of 32 frames.
    EXPECT_FLOAT_EQ(block[62], 0.5f);
    EXPECT_FLOAT_EQ(block[63], 0.25f);

    manager->PauseAllSound();
    manager->ResumeAllSound();
    EXPECT_EQ(record.pauses, 1);
    EXPECT_EQ(record.resumes, 1);

    // This drops the only handle, which destroys the manager while one sound plays and another
    // waits behind it.
    manager.Clear();
    EXPECT_EQ(record.closes, 1);
    EXPECT_EQ(record.destroyed, 1);
    EXPECT_EQ(sound->GetReferenceCount(), 1) << "shutdown let go of the playing and the queued sound";
}

// With no sound card a game still hears nothing but keeps the sounds' time:
// a sound ends when it would have aloud, and what waits behind it starts.
TEST_F(SoundManagerDeviceTest, WithoutADeviceSoundsEndInTheirTimeAndTheirFollowersStart)
{
    RecordingOutput::Log().failOpen = true;
    KS::Handle<SoundManager> manager = Create();
    ASSERT_FALSE(manager->DeviceStarted());
    // Each game frame stands for 12000 output frames: the first sound lasts four of them and the
    // second one two.
    mRoot.Time().SetFixedDelta(0.25f);
    const auto frame = [&] {
        mRoot.Time().NextFrame();
        manager->Update();
    };
    const int32_t first = manager->Play(MakeSound(mRoot.Pool(), ConstantWav(48000, 0.5f, 0.5f)), SoundManager::kVoice);
    const int32_t next = manager->SetNextSound(MakeSound(mRoot.Pool(), ConstantWav(24000, 0.5f, 0.5f)), first,
                                               SoundManager::kVoice);
    ASSERT_GE(next, 0);
    // Three frames make 0.75 s, too short for the first sound.
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_TRUE(manager->Playing(first)) << "0.75 s of a 1 s sound";
    EXPECT_EQ(manager->GetState(next), SoundManager::kQueued);
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_EQ(manager->GetState(first), SoundManager::kFree) << "ended, and let go a frame later";
    EXPECT_TRUE(manager->Playing(next));
    // Paused by the host, the silent clock holds too.
    manager->PauseAllSound();
    // Eight frames are 2 s, four times the length of the waiting sound, so a clock that kept
    // running would have ended it.
    for (int i = 0; i < 8; ++i) {
        frame();
    }
    EXPECT_TRUE(manager->Playing(next));
    manager->ResumeAllSound();
    // Three frames are 0.75 s, enough to finish the 0.5 s sound and to retire its channel.
    frame();
    frame();
    frame();
    EXPECT_EQ(manager->GetState(next), SoundManager::kFree);
}

TEST_F(SoundManagerDeviceTest, WithoutADeviceSoundsAreKeptButPausingDoesNothing)
{
    RecordingOutput::Log().failOpen = true;
    KS::Handle<SoundManager> manager = Create();
    EXPECT_FALSE(manager->DeviceStarted());
    manager->PauseAllSound();
    manager->ResumeAllSound();
    EXPECT_EQ(RecordingOutput::Log().pauses, 0);
    EXPECT_EQ(RecordingOutput::Log().resumes, 0);
    // Play still hands out channel 0: a missing device does not make sounds fail.
    EXPECT_EQ(manager->Play(MakeSound(mRoot.Pool(), ConstantWav(10, 0.5f, 0.5f)), SoundManager::kMusic), 0);
    manager.Clear();
    EXPECT_EQ(RecordingOutput::Log().closes, 0);
}

TEST_F(SoundManagerDeviceTest, WithoutADeviceAStoppedChannelIsFreeAtOnce)
{
    RecordingOutput::Log().failOpen = true;
    KS::Handle<SoundManager> manager = Create();
    ASSERT_FALSE(manager->DeviceStarted());
    KS::Handle<KS::SoundAsset> sound = MakeSound(mRoot.Pool(), ConstantWav(100, 0.5f, 0.5f));
    // Many more plays than channels: no mixer will ever finish these, so the stop frees them.
    for (int round = 0; round < 2 * SoundManager::kChannelCount; ++round) {
        SCOPED_TRACE(round);
        int32_t channel = manager->Play(sound, SoundManager::kSoundEffect);
        // Always 0, and 1 for the follow-on, which shows that both slots of the round before were
        // released without a mixed block or an Update.
        ASSERT_EQ(channel, 0);
        int32_t next = manager->SetNextSound(sound, channel, SoundManager::kMusic);
        ASSERT_EQ(next, 1);
        manager->Stop(channel);
        EXPECT_FALSE(manager->Playing(channel));
        EXPECT_EQ(manager->GetState(channel), SoundManager::kFree);
        EXPECT_EQ(manager->GetState(next), SoundManager::kFree);
    }
    // A fade that ends in a stop frees its channel in the frame the volume reaches 0.
    int32_t music = manager->PlayExclusive(sound, SoundManager::kMusic, 0, 0.0f);
    ASSERT_EQ(music, 0);
    // The fade time of 0 lets the volume reach 0 at once, so a single Update is enough.
    manager->StopExclusive(0, 0.0f);
    manager->Update();
    EXPECT_EQ(manager->GetState(music), SoundManager::kFree);
    EXPECT_EQ(sound->GetReferenceCount(), 1);
}

} // namespace
