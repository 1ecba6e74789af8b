/*
 * Drives a flipbook component directly, through the clock values given to RenderFrame, with no
 * processor in between, and checks the frame it decodes, the time it accounts for and the archive
 * entry it stores. Frames come from FlipbookTest, where the red byte identifies the frame, so the
 * tests can compare decoded pixels as well as the index. MakePlayer hands out a component whose
 * frame image is already made; a test then calls Play with a start time and RenderFrame with later
 * absolute times, not deltas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "components/FlipbookComponent.h"
#include "components/FlipbookTestSupport.h"
#include "core/Archive.h"
#include "scene/SceneRoot.h"

namespace {

using FlipbookTest::MarkOf;
using FlipbookTest::ShownMark;
using KS::FlipbookComponent;
using KS::Handle;

class FlipbookComponentTest : public ::testing::Test {
protected:
    // A flipbook of the asset whose frame image exists, stopped on frame 0.
    Handle<FlipbookComponent> MakePlayer(int32_t frames, float framesPerSecond, bool loop)
    {
        // Factory's result has to be cast down before a typed handle can hold it.
        Handle<FlipbookComponent> flipbook(
            static_cast<FlipbookComponent*>(FlipbookComponent::Factory(mRoot.Pool())));
        flipbook->SetAsset(FlipbookTest::MakeFlipbook(mRoot.Pool(), frames, framesPerSecond, loop));
        // The frame image is only made by a render, so this call is what lets the tests read
        // pixels straight after Play.
        flipbook->RenderFrame(0.0f);
        return flipbook;
    }

    SceneRoot mRoot;
};

TEST_F(FlipbookComponentTest, TheFirstRenderCreatesTheFrameImageShowingFrameZero)
{
    Handle<FlipbookComponent> flipbook(static_cast<FlipbookComponent*>(FlipbookComponent::Factory(mRoot.Pool())));
    flipbook->RenderFrame(1.0f);
    EXPECT_FALSE(flipbook->GetFrameImage().Valid()) << "no asset, no frame image";
    flipbook->SetAsset(FlipbookTest::MakeFlipbook(mRoot.Pool(), 3, 10.0f, true));
    // At 10 frames per second a clock of 1 s would be ten frames on, yet frame 0 is shown: without
    // Play the clock value does not count.
    flipbook->RenderFrame(1.0f);
    ASSERT_TRUE(flipbook->GetFrameImage().Valid());
    EXPECT_EQ(flipbook->GetFrameImage()->GetWidth(), FlipbookTest::kWidth);
    EXPECT_EQ(ShownMark(flipbook->GetFrameImage()), MarkOf(0));
    EXPECT_TRUE(flipbook->GetFrameImage()->TextureNeedsUpload());
}

// Ten looping frames at 10 per second: 0.35 s shows frame 3; at 1.25 s the
// index would be 12, so frame 0 is decoded and two steps lead to frame 2.
TEST_F(FlipbookComponentTest, ALoopingFlipbookStepsByItsRateAndWrapsByWholeCycles)
{
    Handle<FlipbookComponent> flipbook = MakePlayer(10, 10.0f, true);
    flipbook->Play(0.0f);
    struct Case {
        float time;
        int32_t frame;
        float accounted;
    };
    // The cases run on one component, so each goes on from the state of the one before. The
    // accounted time is that of whole frames only: at 0.35 s it is 0.3, and the remaining 0.05 s
    // counts towards the next frame. At 1.25 s twelve frames are accounted for, 12 x 0.1 = 1.2,
    // while the index is 12 - 10 = 2. The times lie between frame boundaries, so float rounding
    // cannot tip a case over.
    for (const Case& c : {Case{0.05f, 0, 0.0f}, Case{0.35f, 3, 0.3f}, Case{1.25f, 2, 1.2f}, Case{1.31f, 3, 1.3f}}) {
        flipbook->RenderFrame(c.time);
        EXPECT_EQ(flipbook->GetFrameIndex(), c.frame) << c.time;
        EXPECT_EQ(ShownMark(flipbook->GetFrameImage()), MarkOf(c.frame)) << c.time;
        EXPECT_NEAR(flipbook->GetAccountedTime(), c.accounted, 1e-4f) << c.time;
    }
}

// Without loop a late clock is caught up three frames per call; past the last
// frame the index rises and the last frame stays shown.
TEST_F(FlipbookComponentTest, WithoutLoopItCatchesUpThreeFramesPerCallAndHoldsTheLast)
{
    Handle<FlipbookComponent> flipbook = MakePlayer(10, 10.0f, false);
    flipbook->Play(0.0f);
    // The clock stays at 5 s, worth 50 frames, so the step limit alone decides the progress: the
    // index goes 3, 6, 9, 12, 15 and the accounted time 0.3 to 1.5, while the image stays on frame
    // 9 from the third call on.
    for (int32_t call = 1; call <= 5; ++call) {
        flipbook->RenderFrame(5.0f);
        EXPECT_EQ(flipbook->GetFrameIndex(), 3 * call);
        EXPECT_NEAR(flipbook->GetAccountedTime(), 0.3f * float(call), 1e-4f);
        EXPECT_EQ(ShownMark(flipbook->GetFrameImage()), MarkOf(std::min(3 * call, 9)));
    }
    EXPECT_FALSE(flipbook->IsRunning()) << "finished";
}

TEST_F(FlipbookComponentTest, PauseSkipsThePausedTimeInsteadOfCatchingUp)
{
    // Fifty frames without loop keep the end of the flipbook, which would also stop it, out of
    // this test.
    Handle<FlipbookComponent> flipbook = MakePlayer(50, 10.0f, false);
    flipbook->Play(0.0f);
    flipbook->RenderFrame(1.0f);
    // The index is read back, not assumed to be 10, because one call without loop catches up three
    // frames at most and so leaves a backlog here.
    const int32_t frame = flipbook->GetFrameIndex();
    flipbook->Pause();
    flipbook->RenderFrame(2.0f);
    EXPECT_EQ(flipbook->GetFrameIndex(), frame);
    // The resume drops that backlog as well as the paused second. At 3.05 s only half a frame's
    // time has passed since the resume, so any time still owed would show up as a step.
    flipbook->Resume(3.0f);
    flipbook->RenderFrame(3.05f);
    EXPECT_EQ(flipbook->GetFrameIndex(), frame);
    flipbook->RenderFrame(3.11f);
    EXPECT_EQ(flipbook->GetFrameIndex(), frame + 1) << "due one frame after the resume";
}

TEST_F(FlipbookComponentTest, StopShowsFrameZeroAndPlayStartsThere)
{
    Handle<FlipbookComponent> flipbook = MakePlayer(10, 10.0f, true);
    flipbook->Play(0.0f);
    flipbook->RenderFrame(0.25f);
    ASSERT_EQ(ShownMark(flipbook->GetFrameImage()), MarkOf(2));
    // Stop puts frame 0 back into the image by itself; no render follows before the check.
    flipbook->Stop();
    EXPECT_EQ(ShownMark(flipbook->GetFrameImage()), MarkOf(0));
    EXPECT_FALSE(flipbook->IsRunning());
    flipbook->RenderFrame(2.0f);
    EXPECT_EQ(flipbook->GetFrameIndex(), 0) << "a stopped flipbook does not advance";
    // Play's argument becomes the new origin: 2.15 - 2.0 = 0.15 s, which is frame 1.
    flipbook->Play(2.0f);
    flipbook->RenderFrame(2.15f);
    EXPECT_EQ(flipbook->GetFrameIndex(), 1);
}

// A rate of 0, a negative one or none at all leaves frame 0 in place, and a
// huge clock jump costs no more than one call's budget.
TEST_F(FlipbookComponentTest, DegenerateRatesAndClockJumpsAreBounded)
{
    // NaN is a case of its own because ordered comparisons with it are false, so a check for rates
    // of zero or less would not catch it.
    for (const float rate : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Handle<FlipbookComponent> flipbook = MakePlayer(5, rate, true);
        flipbook->Play(0.0f);
        flipbook->RenderFrame(100.0f);
        EXPECT_EQ(flipbook->GetFrameIndex(), 0) << rate;
    }
    // 1e30 s at a million frames per second is about 1e36 frames, far more than an int32_t holds,
    // so the count must be limited before it becomes an index. Without loop the index equals the
    // steps taken, which makes the budget visible.
    Handle<FlipbookComponent> flipbook = MakePlayer(5, 1000000.0f, false);
    flipbook->Play(0.0f);
    flipbook->RenderFrame(1e30f);
    EXPECT_EQ(flipbook->GetFrameIndex(), FlipbookComponent::kStepBudget);
}

// A frame size a file cannot back gets no frame image instead of a huge allocation.
TEST_F(FlipbookComponentTest, AnUnusableFrameSizeMakesNoFrameImage)
{
    struct Case {
        int32_t width, height, bytesPerPixel;
    };
    // One case each for a zero width, a negative height, a product of 40,000,000,000 bytes, which
    // does not fit in 32 bits, and a pixel size other than 4 bytes.
    for (const Case& c : {Case{0, 2, 4}, Case{4, -2, 4}, Case{100000, 100000, 4}, Case{4, 2, 3}}) {
        Handle<KS::FlipbookAsset> asset(mRoot.Make<KS::FlipbookAsset>());
        // The encoded frames themselves are well formed for 4 x 2 pixels of 4 bytes; only the
        // declared size differs from case to case.
        asset->ManualSetup(FlipbookTest::EncodeFrames(2), {}, 0.0f, false, 0, 0.0f, c.width, c.height,
                           c.bytesPerPixel);
        Handle<FlipbookComponent> flipbook(
            static_cast<FlipbookComponent*>(FlipbookComponent::Factory(mRoot.Pool())));
        flipbook->SetAsset(asset);
        flipbook->RenderFrame(0.0f);
        EXPECT_FALSE(flipbook->GetFrameImage().Valid()) << c.width << " x " << c.height;
    }
}

TEST_F(FlipbookComponentTest, TheCurrentLayoutStoresTheAssetPath)
{
    Handle<FlipbookComponent> flipbook = MakePlayer(2, 10.0f, true);
    flipbook->GetAsset()->SetPath("anim/walk.flip");
    Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
    const int32_t entry = flipbook->Serialize(archive, -1, false);
    // The lookups below use this index, so a failed Serialize has to end the test here.
    ASSERT_GE(entry, 0);
    // The position matters as well as the tag: 'FPS!' has to be the first child.
    EXPECT_EQ(archive->GetChildType(entry, 0), int32_t('FPS!'));
    // Here 'APID' holds the path of the flipbook asset, while in a legacy entry the same tag holds
    // the names of the input images.
    EXPECT_EQ(KS::GetArchiveText(*archive, archive->FindChildIDByType('APID', entry)), "anim/walk.flip");
}

} // namespace
