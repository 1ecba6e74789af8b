#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/ObjectTracker.h"
#include "core/ScratchRoot.h"
#include "audio/SoundDevice_Default.h"
#include "audio/SoundManager.h"
#include "audio/SoundTestSupport.h"
#include "platform/SDLAudioOutput.h"

namespace {

// Only a guard against a hang: every wait below ends on an event of the test.
constexpr std::chrono::seconds kGuard(60);

// What the output's thread handed over, for the test thread to wait on.
struct Blocks {
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;
    unsigned frames = 0;
    bool silent = true;
    std::thread::id thread;

    static void Callback(void* user, float* output, unsigned frames)
    {
        Blocks* blocks = static_cast<Blocks*>(user);
        std::lock_guard<std::mutex> lock(blocks->mutex);
        for (unsigned index = 0; index < frames * 2; ++index) {
            blocks->silent = blocks->silent && output[index] == 0.0f;
        }
        blocks->frames = frames;
        blocks->thread = std::this_thread::get_id();
        ++blocks->count;
        blocks->arrived.notify_all();
    }
    // True once more than count blocks have come.
    bool WaitForMoreThan(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, kGuard, [&] { return this->count > count; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
};

class SDLAudioOutputTest : public ::testing::Test {
protected:
    // No sound card needed: SDL's dummy driver runs the callback on its own thread.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { KS::SoundDevice_Default::SetOutputFactory(nullptr); }
};

TEST_F(SDLAudioOutputTest, CallsBackWithSilentFloatStereoBlocksUntilClosed)
{
    Blocks blocks;
    KS::SDLAudioOutput output;
    ASSERT_TRUE(output.Open(2, 48000, &Blocks::Callback, &blocks));
    ASSERT_TRUE(blocks.WaitForMoreThan(0));
    {
        std::lock_guard<std::mutex> lock(blocks.mutex);
        EXPECT_GT(blocks.frames, 0u);
        EXPECT_TRUE(blocks.silent);
        EXPECT_NE(blocks.thread, std::this_thread::get_id());
    }
    output.Pause();
    int paused = blocks.Count();
    output.Resume();
    EXPECT_TRUE(blocks.WaitForMoreThan(paused)) << "a resumed output calls back again";
    output.Close();
    output.Close();
}

TEST_F(SDLAudioOutputTest, RefusesAnUnknownDriverOrChannelCount)
{
    SoundTest::LogCapture log;
    KS::SDLAudioOutput::Install();  // a new start: a failure is told again
    Blocks blocks;
    KS::SDLAudioOutput output;
    EXPECT_FALSE(output.Open(0, 48000, &Blocks::Callback, &blocks));
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The device opens behind the call: the failure is seen afterwards.
    ASSERT_TRUE(output.Open(2, 48000, &Blocks::Callback, &blocks));
    EXPECT_FALSE(output.WaitForOpen());
    EXPECT_TRUE(output.Failed());
    EXPECT_EQ(SoundTest::LogCapture::Count("Audio output not opened"), 2);
    // Every later start fails alike, in silence: one line, not one per start.
    for (int start = 0; start < 3; ++start) {
        KS::SDLAudioOutput again;
        EXPECT_TRUE(again.Open(2, 48000, &Blocks::Callback, &blocks));
        EXPECT_FALSE(again.WaitForOpen());
    }
    EXPECT_EQ(SoundTest::LogCapture::Count("Audio output not opened"), 2);
    output.Pause();
    output.Close();
    EXPECT_FALSE(output.Failed()) << "a closed output has no failed open";
    EXPECT_EQ(blocks.Count(), 0);
}

TEST_F(SDLAudioOutputTest, APauseWhileOpeningHoldsTheStreamUntilResumed)
{
    Blocks blocks;
    KS::SDLAudioOutput output;
    ASSERT_TRUE(output.Open(2, 48000, &Blocks::Callback, &blocks));
    output.Pause();
    ASSERT_TRUE(output.WaitForOpen());
    EXPECT_EQ(blocks.Count(), 0) << "the device opened paused";
    output.Resume();
    EXPECT_TRUE(blocks.WaitForMoreThan(0));
    output.Close();
}

TEST_F(SDLAudioOutputTest, TheSoundManagerMixesOnTheOutputsThread)
{
    KS::SDLAudioOutput::Install();
    ScratchRoot root(false);
    KS::Handle<KS::SoundManager> sound(
        KS::ObjectTracker::GetInstance()->CreateObject<KS::SoundManager>(root.Pool()));
    ASSERT_TRUE(sound->DeviceStarted());
    int32_t channel =
        sound->Play(SoundTest::MakeSound(root.Pool(), SoundTest::ConstantWav(100, 0.5f, 0.5f)), KS::SoundManager::kMusic);
    ASSERT_GE(channel, 0);
    // Only the mixer on the device's thread finishes a channel.
    auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (sound->GetState(channel) != KS::SoundManager::kFinished && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(sound->GetState(channel), KS::SoundManager::kFinished);
    sound->PauseAllSound();
    sound->ResumeAllSound();
    sound.Clear();
}

} // namespace
