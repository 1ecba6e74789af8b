#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "audio/SoundManager.h"
#include "components/InteractionScene.h"
#include "sound/MixerTap.h"

namespace {

// The sample project as the build assembles it.
std::string SampleFolder()
{
    return std::string(KS_SAMPLE_PROJECT) + "/";
}

float Peak(const std::vector<MixerTap::Frame>& frames)
{
    float peak = 0.0f;
    for (const MixerTap::Frame& frame : frames) {
        peak = std::max(peak, std::fabs(frame.left));
    }
    return peak;
}

// The sample's Interaction scene played as a host plays it: its music loops
// from the start, and clicking the lock button clicks above the music.
TEST(SampleSoundsTest, TheInteractionScenePlaysMusicAndTheLockClicks)
{
    MixerTap::Installed tap;
    InteractionScene scene(KS::AppRoot::kModePlayer, 1024, 768, SampleFolder());
    KS::Handle<KS::SoundManager> sound = scene.Add<KS::SoundManager>();
    ASSERT_NE(MixerTap::Current(), nullptr);
    ASSERT_TRUE(scene.LoadSceneFile(SampleFolder() + "Interaction.sne"));
    KS::Handle<KS::GameObject> lock = scene.Find("Lock Button");
    ASSERT_TRUE(lock.Valid());
    // The music loads in the background and starts once it is there.
    for (int frame = 0; frame < 600 && sound->GetExclusiveSlotChannel(KS::SoundManager::kMusicExclusive) < 0;
         ++frame) {
        scene.Frame();
        MixerTap::Current()->Listen(1);
    }
    ASSERT_GE(sound->GetExclusiveSlotChannel(KS::SoundManager::kMusicExclusive), 0) << "the music plays";
    // The music never rises above a fifth of full scale; 1.5 s is more than one round of its loop.
    for (int frame = 0; frame < 70; ++frame) {
        scene.Frame();
        MixerTap::Current()->Listen(1);
    }
    const std::vector<MixerTap::Frame> music = MixerTap::Current()->Recent(72000);
    EXPECT_GT(Peak(music), 0.05f) << "the music is heard";
    EXPECT_LT(Peak(music), 0.2f);

    scene.MoveAndFrame(lock->GetPosition());
    scene.PressAndFrame();
    scene.ReleaseAndFrame();
    MixerTap::Current()->Listen(4);
    EXPECT_GT(Peak(MixerTap::Current()->Recent(9600)), 0.3f) << "the click is heard over the music";
}

} // namespace
