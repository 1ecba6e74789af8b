/*
 * Checks the time manager's frame counter, frame delta, total seconds and numbered clocks against
 * a clock the test moves by hand. The fixture installs the fake source and creates a fresh manager
 * for each of its tests; a test then moves sFakeNow forward, calls NextFrame and compares the
 * results. Fixed deltas take real time out of the sums, so many checks can ask for exact equality.
 * The last test stands outside the fixture and reads the real monotonic clock.
 */
#include <gtest/gtest.h>

#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"

namespace {

// Fake monotonic clock the test advances by hand.
uint64_t sFakeNow = 0;
uint64_t FakeNanoseconds()
{
    return sFakeNow;
}

// Nanoseconds in a second, the unit the fake source counts in.
constexpr uint64_t kSecond = 1000000000ull;

class TimeManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A start other than zero shows that the manager counts from its own creation and not from
        // the clock's raw value.
        sFakeNow = 5 * kSecond;
        // The source is set before the manager is created, so that its first reading already comes
        // from the fake clock.
        KS::TimeManager::SetNanosecondsSourceForTests(&FakeNanoseconds);
        mTime = KS::ObjectTracker::GetInstance()->CreateObject<KS::TimeManager>(0);
    }
    // The source is static and outlives the fixture, so it is reset here to keep the fake clock
    // out of later tests.
    void TearDown() override { KS::TimeManager::SetNanosecondsSourceForTests(nullptr); }

    KS::Handle<KS::TimeManager> mTime;
};

TEST_F(TimeManagerTest, InitStartsAtZeroWithDefaultClock)
{
    EXPECT_EQ(mTime->GetFrameNumber(), 0);
    EXPECT_EQ(mTime->SecondsSinceStart(), 0.0f);
    EXPECT_EQ(mTime->RealTimeSecondsSinceStart(), 0.0f);
    EXPECT_EQ(mTime->GetFixedDelta(), 0.0f);
    ASSERT_EQ(mTime->GetClockCount(), 1u);
    EXPECT_EQ(mTime->GetClock(0).scale, 1.0f);
}

TEST_F(TimeManagerTest, FixedDeltaAddsExactlyItsValueWhateverTheRealTime)
{
    const float fixed = 1.0f / 60.0f;
    mTime->SetFixedDelta(fixed);
    float expected = 0.0f;
    for (int frame = 1; frame <= 1000; ++frame) {
        // The steps run from 0 s at frame 7 to 2 s at frame 6, and none of them equals the fixed
        // delta.
        sFakeNow += uint64_t(frame % 7) * kSecond / 3;  // irregular, sometimes zero, sometimes over the cap
        float before = mTime->SecondsSinceStart();
        mTime->NextFrame();
        // Summed with the same float additions in the same order as the manager, since 1000 *
        // fixed could round differently and fail the exact comparison below.
        expected += fixed;
        ASSERT_EQ(mTime->GetFrameDelta(), fixed);
        ASSERT_EQ(mTime->SecondsSinceStart(), before + fixed);
    }
    EXPECT_EQ(mTime->SecondsSinceStart(), expected);
    EXPECT_EQ(mTime->GetFrameNumber(), 1000);
}

TEST_F(TimeManagerTest, RealDeltaIsMeasuredAndCapped)
{
    struct Case {
        uint64_t elapsed;
        float delta;
    };
    const Case cases[] = {
        {kSecond / 20, float(0.05)},
        {2 * kSecond, 0.1f},
        {0, 0.0f},
        {kSecond / 10, 0.1f},
    };
    // The capped deltas add up to 0.05 + 0.1 + 0 + 0.1 = 0.25 s, while the real time below adds up
    // to 0.05 + 2 + 0 + 0.1 = 2.15 s.
    float expectedSeconds = 0.0f;
    for (const Case& c : cases) {
        sFakeNow += c.elapsed;
        mTime->NextFrame();
        expectedSeconds += c.delta;
        EXPECT_FLOAT_EQ(mTime->GetFrameDelta(), c.delta) << c.elapsed;
        EXPECT_LE(mTime->GetFrameDelta(), 0.1f);
    }
    EXPECT_FLOAT_EQ(mTime->SecondsSinceStart(), expectedSeconds);
    // Real time is not capped.
    EXPECT_FLOAT_EQ(mTime->RealTimeSecondsSinceStart(), 2.15f);
}

TEST_F(TimeManagerTest, ClocksAdvanceByTheirScale)
{
    mTime->SetFixedDelta(0.25f);
    // Neither clock was registered before; setting a scale is enough to create one. Eight frames
    // of 0.25 s give 2.0 on clock 0, 0.0 on clock 7 and 4.0 on clock 9, all exact in binary.
    mTime->SetTimeScale(7, 0.0f);
    mTime->SetTimeScale(9, 2.0f);
    for (int i = 0; i < 8; ++i) {
        mTime->NextFrame();
    }
    EXPECT_EQ(mTime->GetClock(0).time, 2.0);
    EXPECT_EQ(mTime->GetClock(0).delta, 0.25);
    EXPECT_EQ(mTime->GetClock(7).time, 0.0);
    EXPECT_EQ(mTime->GetClock(7).delta, 0.0);
    EXPECT_EQ(mTime->GetClock(9).time, 4.0);
    EXPECT_EQ(mTime->GetClock(9).delta, 0.5);
    EXPECT_EQ(mTime->GetClock(9).scale, 2.0f);
}

TEST_F(TimeManagerTest, AdvanceFrameButNotTimeFreezesTimeAndRestartsMeasurement)
{
    mTime->SetTimeScale(3, 2.0f);
    sFakeNow += kSecond / 20;
    mTime->NextFrame();
    float seconds = mTime->SecondsSinceStart();
    double clockTime = mTime->GetClock(3).time;
    ASSERT_GT(mTime->GetClock(3).delta, 0.0);

    // These 25 ms fall into the paused frame and are dropped: the frame after it must measure 20
    // ms, not 45 ms.
    sFakeNow += kSecond / 40;
    mTime->AdvanceFrameButNotTime();
    EXPECT_EQ(mTime->GetFrameNumber(), 2);
    EXPECT_EQ(mTime->GetFrameDelta(), 0.0f);
    EXPECT_EQ(mTime->SecondsSinceStart(), seconds);
    EXPECT_EQ(mTime->GetClock(3).time, clockTime);
    EXPECT_EQ(mTime->GetClock(3).delta, 0.0);
    EXPECT_EQ(mTime->GetClock(0).delta, 0.0);

    // The next frame measures only the time since the paused frame.
    sFakeNow += kSecond / 50;
    mTime->NextFrame();
    EXPECT_FLOAT_EQ(mTime->GetFrameDelta(), 0.02f);
}

TEST_F(TimeManagerTest, MissingClockAnswersDefaultClock)
{
    // A scale of 0.5 tells the default clock apart from a newly made one, whose scale would be 1.
    mTime->SetTimeScale(0, 0.5f);
    mTime->RegisterClock(11);
    mTime->SetTimeScale(11, 3.0f);
    mTime->RemoveClock(11);
    mTime->RemoveClock(12);  // never existed: nothing happens
    EXPECT_FALSE(mTime->HasClock(11));
    EXPECT_EQ(&mTime->GetClock(11), &mTime->GetClock(0));
    EXPECT_EQ(mTime->GetClock(11).scale, 0.5f);
    EXPECT_FALSE(mTime->HasClock(11));  // the lookup creates nothing

    // Clock 0 comes back fresh when it was removed itself.
    mTime->RemoveClock(0);
    EXPECT_EQ(mTime->GetClock(42).scale, 1.0f);
    EXPECT_TRUE(mTime->HasClock(0));
}

TEST_F(TimeManagerTest, ClearClocksLeavesOnlyAFreshClockZero)
{
    mTime->SetFixedDelta(0.5f);
    mTime->SetTimeScale(0, 4.0f);
    mTime->RegisterClock(5);
    mTime->RegisterClock(6);
    // With scale 4 this frame moves clock 0 to 2.0, so the zeros below prove that it was replaced
    // and not just kept.
    mTime->NextFrame();
    mTime->ClearClocks();
    ASSERT_EQ(mTime->GetClockCount(), 1u);
    const KS::TimeManager::Clock& clock = mTime->GetClock(0);
    EXPECT_EQ(clock.time, 0.0);
    EXPECT_EQ(clock.delta, 0.0);
    EXPECT_EQ(clock.scale, 1.0f);
}

TEST_F(TimeManagerTest, RegisterClockResetsAnExistingClock)
{
    mTime->SetFixedDelta(0.5f);
    mTime->SetTimeScale(8, 3.0f);
    mTime->NextFrame();
    ASSERT_EQ(mTime->GetClock(8).time, 1.5);
    mTime->RegisterClock(8);
    const KS::TimeManager::Clock& clock = mTime->GetClock(8);
    EXPECT_EQ(clock.time, 0.0);
    EXPECT_EQ(clock.delta, 0.0);
    EXPECT_EQ(clock.scale, 1.0f);
    EXPECT_EQ(mTime->GetClock(0).time, 0.5);  // other clocks untouched
}

TEST(TimeManagerClockTest, RealMonotonicClockNeverGoesBack)
{
    uint64_t first = KS::TimeManager::Nanoseconds();
    uint64_t second = KS::TimeManager::Nanoseconds();
    EXPECT_GT(first, 0u);
    EXPECT_GE(second, first);
    EXPECT_GT(KS::TimeManager::SecondsSinceEpoch(), 0);
}

} // namespace
