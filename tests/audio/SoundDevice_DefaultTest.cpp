/*
 * Checks the default sound device against a recording output that counts what is done to it. The
 * host installs an output factory; Start creates and opens an output through it, and the output's
 * render requests then reach the callback given to Start. Pause, Resume and Stop are passed on
 * only while the device is started. The factory and the record are shared by the whole process, so
 * the fixture resets the record before each test and removes the factory afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/SoundDevice.h"
#include "audio/SoundDevice_Default.h"
#include "audio/SoundTestSupport.h"

using SoundTest::RecordingOutput;

namespace {

struct Calls {
    int count = 0;
    unsigned frames = 0;
    bool silent = true;  // every value handed over was 0
};

void Callback(void* user, float* output, unsigned frames)
{
    Calls* calls = static_cast<Calls*>(user);
    ++calls->count;
    calls->frames = frames;
    // The buffer is stereo, so it holds two values per frame. Each value is checked before 0.5 is
    // added, and one non-zero value is enough to leave silent false for good. Adding instead of
    // overwriting lets the caller see both that the input was 0 and that the result reached the
    // output.
    for (unsigned index = 0; index < frames * 2; ++index) {
        calls->silent = calls->silent && output[index] == 0.0f;
        output[index] += 0.5f;
    }
}

class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { RecordingOutput::Log() = RecordingOutput::Record(); }
    void TearDown() override { KS::SoundDevice_Default::SetOutputFactory(nullptr); }

    // The device is made before a test installs a factory, so it is Start that looks the factory
    // up.
    std::unique_ptr<KS::SoundDevice> mDevice{KS::SoundDevice::Create()};
    Calls mCalls;
};

TEST_F(SoundDeviceTest, StartedDeviceHandsTheOutputsBuffersToTheCallback)
{
    KS::SoundDevice_Default::SetOutputFactory(&RecordingOutput::Create);
    RecordingOutput::Record& record = RecordingOutput::Log();
    ASSERT_TRUE(mDevice->Start(2, 48000, &Callback, &mCalls));
    EXPECT_EQ(record.channels, 2);
    EXPECT_EQ(record.sampleRate, 48000);
    ASSERT_NE(record.open, nullptr);

    std::vector<float> block = record.open->Render(64);
    EXPECT_EQ(mCalls.count, 1);
    EXPECT_EQ(mCalls.frames, 64u);
    EXPECT_TRUE(mCalls.silent);
    // The last of 64 * 2 values, so the callback filled the whole block.
    EXPECT_EQ(block[127], 0.5f);

    mDevice->Pause();
    mDevice->Resume();
    EXPECT_EQ(record.pauses, 1);
    EXPECT_EQ(record.resumes, 1);

    mDevice->Stop();
    EXPECT_EQ(record.closes, 1);
    EXPECT_EQ(record.destroyed, 1);
    mDevice->Pause();
    mDevice->Stop();
    EXPECT_EQ(record.pauses, 1) << "a stopped device does nothing";
    EXPECT_EQ(record.closes, 1);
}

TEST_F(SoundDeviceTest, DestroyingAStartedDeviceClosesItsOutput)
{
    KS::SoundDevice_Default::SetOutputFactory(&RecordingOutput::Create);
    ASSERT_TRUE(mDevice->Start(2, 48000, &Callback, &mCalls));
    mDevice.reset();
    // The device was never stopped by hand; its destructor must close the output exactly once.
    EXPECT_EQ(RecordingOutput::Log().closes, 1);
    EXPECT_EQ(RecordingOutput::Log().destroyed, 1);
}

TEST_F(SoundDeviceTest, WithoutAWorkingOutputStartFailsAndTheRestDoesNothing)
{
    SoundTest::LogCapture log;
    EXPECT_FALSE(mDevice->Start(2, 48000, &Callback, &mCalls)) << "no output installed";
    EXPECT_EQ(SoundTest::LogCapture::Count("the host installed no audio output"), 1);

    KS::SoundDevice_Default::SetOutputFactory(&RecordingOutput::Create);
    // The same device is tried again, this time with an output that is created but refuses to
    // open.
    RecordingOutput::Log().failOpen = true;
    EXPECT_FALSE(mDevice->Start(2, 48000, &Callback, &mCalls));
    EXPECT_EQ(RecordingOutput::Log().destroyed, 1) << "the output that did not open is gone";

    mDevice->Pause();
    mDevice->Resume();
    mDevice->Stop();
    EXPECT_EQ(RecordingOutput::Log().pauses, 0);
    EXPECT_EQ(RecordingOutput::Log().resumes, 0);
    // An output that never opened is destroyed without being closed.
    EXPECT_EQ(RecordingOutput::Log().closes, 0);
}

} // namespace
