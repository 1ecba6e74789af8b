/*
 * Checks that installing the host platform gives games a working audio output and a desktop opener
 * for web addresses. The fixture installs it before each test and uninstalls it afterwards, and
 * sound managers are created on demand from the fixture's pool. The audio driver is picked through
 * an environment variable, so it has to be set before the sound manager that should use it is
 * created.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ScratchRoot.h"
#include "audio/SoundManager.h"
#include "audio/SoundTestSupport.h"
#include "core/TestRoot.h"
#include "platform/HostPlatform.h"
#include "platform/OpenerStandIn.h"
#include "platform/SDLAudioOutput.h"

namespace {

class HostPlatformTest : public ::testing::Test {
protected:
    void SetUp() override { KS::HostPlatform::Install(); }
    void TearDown() override
    {
        KS::HostPlatform::Uninstall();
        // The variable outlives a test, so the driver name that cannot open must not stay set for
        // the next one.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    KS::Handle<KS::SoundManager> CreateSound() const
    {
        return KS::Handle<KS::SoundManager>(
            KS::ObjectTracker::GetInstance()->CreateObject<KS::SoundManager>(mSoundRoot.Pool()));
    }

    ScratchRoot mSoundRoot{false};
};

TEST_F(HostPlatformTest, GamesPlayThroughTheAudioOutput)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    KS::Handle<KS::SoundManager> sound = CreateSound();
    EXPECT_TRUE(sound->DeviceStarted());

    // TearDown uninstalls once more, so Uninstall has to bear a second call.
    KS::HostPlatform::Uninstall();
    EXPECT_FALSE(CreateSound()->DeviceStarted());
}

TEST_F(HostPlatformTest, WithoutASoundCardAGameRunsSilentlyAfterOneLogLine)
{
    SoundTest::LogCapture log;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    KS::Handle<KS::SoundManager> sound = CreateSound();
    // The device opens behind the start, which goes on at once.
    KS::SDLAudioOutput::WaitForEveryOpen();
    EXPECT_FALSE(sound->DeviceStarted());
    EXPECT_EQ(SoundTest::LogCapture::Lines().size(), 1u);
    EXPECT_EQ(SoundTest::LogCapture::Count("Audio output not opened"), 1);

    // Channels still come and go.
    KS::Handle<KS::SoundAsset> asset = SoundTest::MakeSound(mSoundRoot.Pool(), SoundTest::ConstantWav(10, 0.5f, 0.5f));
    // One round more than there are channels: a channel that Stop did not give back would make a
    // later Play return something other than 0.
    for (int round = 0; round <= KS::SoundManager::kChannelCount; ++round) {
        int32_t channel = sound->Play(asset, KS::SoundManager::kVoice);
        ASSERT_EQ(channel, 0) << round;
        sound->Stop(channel);
    }
}

TEST_F(HostPlatformTest, AGamesWebAddressReachesTheDesktopOpener)
{
    OpenerStandIn opener;
    ASSERT_TRUE(opener.Valid());
    TestRoot root(KS::AppRoot::kModePlayer);
    // The space, the semicolon and the $(...) would split or run in a shell; the count of 1 shows
    // the address arrived as one argument.
    const std::string address = "https://example.org/search?q=a b;$(touch " + opener.Marker(1) + ")";
    root.Device().OpenURL(address.c_str());
    EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string>{"1", address}));
    EXPECT_FALSE(std::filesystem::exists(opener.Marker(1)));
}

// The installed opener is the checked one: an address with a control byte or no host never runs it.
TEST_F(HostPlatformTest, AGamesAddressWithoutAHostOrWithAControlByteReachesNoOpener)
{
    OpenerStandIn opener;
    ASSERT_TRUE(opener.Valid());
    TestRoot root(KS::AppRoot::kModePlayer);
    root.Device().OpenURL("https://example.org/\nsecond");
    root.Device().OpenURL("http:///etc/passwd");
    // A good address goes last, so the wait ends on a record instead of running to its time limit.
    root.Device().OpenURL("https://example.org/after");
    EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string>{"1", "https://example.org/after"}));
}

} // namespace
