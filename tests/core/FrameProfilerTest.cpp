/*
 * Checks which frames KS::FrameProfiler still holds after many have run, how nested samples are
 * stored, and what a slot contains once it is used again. The tests drive it through StartFrame,
 * PushSample, PopSample and EndFrame, then read the kept frames by index, oldest first. Time comes
 * from sFakeNow, so start and end times can be compared exactly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/FrameProfiler.h"
#include "core/TimeManager.h"

namespace {

// Time stands still until a test assigns a new value.
uint64_t sFakeNow = 0;
uint64_t FakeNanoseconds()
{
    return sFakeNow;
}

class FrameProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sFakeNow = 1000;
        KS::TimeManager::SetNanosecondsSourceForTests(&FakeNanoseconds);
        mProfiler.Reset();
    }
    // The time source is static and outlives the fixture, so the fake is taken out again for the
    // tests that follow.
    void TearDown() override { KS::TimeManager::SetNanosecondsSourceForTests(nullptr); }

    // Frames 1 to count, each with one sample carrying its frame number.
    void RunFrames(int32_t count)
    {
        for (int32_t frame = 1; frame <= count; ++frame) {
            mProfiler.StartFrame();
            mProfiler.PushSample("Frame", frame);
            mProfiler.PopSample();
            mProfiler.EndFrame();
        }
    }

    // Gives -1 both for a missing frame and for one without exactly one sample, so leftovers from
    // an earlier use of the slot fail too. Frame numbers start at 1 and can't be mistaken for it.
    int32_t FrameOfKept(int32_t i)
    {
        std::vector<KS::ProfileSample>* samples = mProfiler.GetSamples(i);
        return samples != nullptr && samples->size() == 1 ? (*samples)[0].frame : -1;
    }

    KS::FrameProfiler mProfiler;
};

TEST_F(FrameProfilerTest, KeptFramesRunFromTheOldestToTheCurrentOne)
{
    struct Case {
        int32_t framesRun;
        int32_t kept;
        int32_t oldestFrame;
    };
    // The oldest frame is framesRun - kept + 1: after 301 frames with 300 kept it is 2, after 1000
    // it is 701. The cases 299, 300 and 301 sit around the point where the ring is full.
    const Case cases[] = {{1, 1, 1}, {10, 10, 1}, {299, 299, 1}, {300, 300, 1}, {301, 300, 2}, {1000, 300, 701}};
    for (const Case& c : cases) {
        mProfiler.Reset();
        RunFrames(c.framesRun);
        ASSERT_EQ(mProfiler.GetKeptFrameCount(), c.kept) << c.framesRun;
        for (int32_t i = 0; i < c.kept; ++i) {
            ASSERT_EQ(FrameOfKept(i), c.oldestFrame + i) << c.framesRun << " kept frame " << i;
        }
        // Valid indices run from 0 to kept - 1; the neighbours on both sides give null.
        EXPECT_EQ(mProfiler.GetSamples(c.kept), nullptr);
        EXPECT_EQ(mProfiler.GetSamples(-1), nullptr);
    }
}

TEST_F(FrameProfilerTest, NestedSamplesCloseInnermostFirstWithTheirParents)
{
    mProfiler.StartFrame();
    sFakeNow = 2000;
    mProfiler.PushSample("A", 7);
    sFakeNow = 3000;
    mProfiler.PushSample("B", 7);
    sFakeNow = 4000;
    mProfiler.PopSample();
    sFakeNow = 5000;
    mProfiler.PopSample();
    mProfiler.PopSample();  // none open: nothing
    mProfiler.EndFrame();

    // Samples are stored as they close, so B comes before A although it was pushed second.
    const std::vector<KS::ProfileSample>& samples = *mProfiler.GetSamples(0);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_STREQ(samples[0].name, "B");
    EXPECT_STREQ(samples[1].name, "A");
    // A parent of 0 means no parent, which is why no sample may have 0 as its id.
    EXPECT_EQ(samples[1].parent, 0u);
    EXPECT_NE(samples[1].id, 0u);
    EXPECT_EQ(samples[0].parent, samples[1].id);
    EXPECT_NE(samples[0].id, samples[1].id);
    EXPECT_EQ(samples[0].start, 3000u);
    EXPECT_EQ(samples[0].end, 4000u);
    EXPECT_EQ(samples[1].start, 2000u);
    EXPECT_EQ(samples[1].end, 5000u);
    EXPECT_EQ(mProfiler.GetFrameStart(), 1000u);
    EXPECT_EQ(mProfiler.GetFrameEnd(), 5000u);
    EXPECT_TRUE(mProfiler.GetOpenSamples().empty());
}

TEST_F(FrameProfilerTest, AReusedSlotStartsEmpty)
{
    mProfiler.StartFrame();
    mProfiler.PushSample("First", 1);
    mProfiler.PopSample();
    mProfiler.PushSample("First again", 1);
    mProfiler.PopSample();
    // StartFrame alone moves the ring on. With kRingSize at 300, this loop starts frames 2 to 301.
    for (int32_t frame = 2; frame <= KS::FrameProfiler::kRingSize + 1; ++frame) {
        mProfiler.StartFrame();
    }
    // Frame 301 is back in frame 1's slot.
    EXPECT_TRUE(mProfiler.GetSamples(KS::FrameProfiler::kRingSize - 1)->empty());

    // A sample still open at the frame's turn lands in the frame that closes it.
    mProfiler.PushSample("Across", 301);
    // This starts frame 302, now the newest at index kRingSize - 1. The sample is stored there
    // when it closes, but keeps the 301 it was pushed with.
    mProfiler.StartFrame();
    mProfiler.PopSample();
    ASSERT_EQ(mProfiler.GetSamples(KS::FrameProfiler::kRingSize - 1)->size(), 1u);
    EXPECT_EQ((*mProfiler.GetSamples(KS::FrameProfiler::kRingSize - 1))[0].frame, 301);
}

} // namespace
