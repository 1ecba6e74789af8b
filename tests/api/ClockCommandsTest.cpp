/*
 * Tests the clock list kept by the project and its link to the running time, in the editor and in
 * a played game. Bad indexes read as clock 0 and write nothing. A clock's recorded scale is data
 * for the game: the editor's own clocks run at scale 1, and a played game gets clocks and
 * achievements whose renames end with it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PlayedProjectFixture.h"
#include "api/HostInterface.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "project/ClockChoice.h"
#include "project/Project.h"

namespace {

using ClockCommandsTest = PlayedProjectFixture;

// Every clock's name and scale, by index.
std::vector<std::string> Clocks()
{
    std::vector<std::string> clocks;
    for (int i = 0; i < GetClockCount(); ++i) {
        // std::to_string prints six decimals, so the expected lists hold texts such as "Slow
        // 0.500000".
        clocks.push_back(std::string(GetClockName(i)) + " " + std::to_string(GetClockTimeScale(i)));
    }
    return clocks;
}

TEST_F(ClockCommandsTest, ANewProjectHasTheDefaultClockWhichEveryOutOfRangeReadNames)
{
    ASSERT_EQ(GetClockCount(), 1);
    EXPECT_STREQ(GetClockName(0), "Default");
    EXPECT_EQ(GetClockTimeScale(0), 1.0f);
    AddNewClock("Fast", 2.0f);
    // With Default and Fast in the list, 2 is the first index past its end.
    for (int index : {-1, 2, 1000}) {
        EXPECT_STREQ(GetClockName(index), "Default") << index;
        EXPECT_EQ(GetClockTimeScale(index), 1.0f) << index;
        EXPECT_EQ(GetClockTime(index), GetClockTime(0)) << index;
    }
}

TEST_F(ClockCommandsTest, LaterClocksMoveDownWhenOneGoes)
{
    AddNewClock("Fast", 2.0f);
    AddNewClock("Slow", 0.5f);
    DeleteClock(1);
    EXPECT_EQ(Clocks(), (std::vector<std::string>{"Default 1.000000", "Slow 0.500000"}));
    SetClockName(1, "Dreamtime");
    SetClockTimeScale(1, 0.25f);
    EXPECT_EQ(Clocks(), (std::vector<std::string>{"Default 1.000000", "Dreamtime 0.250000"}));
    SetClockName(1, nullptr);
    EXPECT_STREQ(GetClockName(1), "") << "a null name counts as empty";
}

// Clock 0 is never deleted, and no index outside the list or scale that is not a number changes anything.
TEST_F(ClockCommandsTest, CallersValuesOutsideTheListOrNotFiniteChangeNothing)
{
    AddNewClock("Fast", 2.0f);
    const std::vector<std::string> before = Clocks();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    for (int index : {0, -1, 2, 1 << 30}) {
        SCOPED_TRACE(index);
        DeleteClock(index);
        // Index 0 is inside the list, so it is tried for deletion alone.
        if (index != 0) {
            SetClockName(index, "Renamed");
            SetClockTimeScale(index, 3.0f);
        }
        EXPECT_EQ(Clocks(), before);
    }
    for (float scale : {nan, infinity, -infinity}) {
        SetClockTimeScale(1, scale);
        AddNewClock("Broken", scale);
    }
    EXPECT_EQ(Clocks(), before);
}

TEST_F(ClockCommandsTest, TheEditorRunsANewClockAtScaleOneAndTheNextGameAtItsRecordedScale)
{
    AddNewClock("Slow", 0.5f);
    EXPECT_EQ(GetClockTimeScale(1), 0.5f);
    // The clock may already hold some time, so differences are measured. Thirty frames must add 30
    // fixed deltas, not the 15 that the recorded 0.5 would give.
    const float editorStart = GetClockTime(1);
    for (int frame = 0; frame < 30; ++frame) {
        RunFrame();
    }
    EXPECT_NEAR(GetClockTime(1) - editorStart, 30 * kFixedDelta, 1e-4) << "scale 1 in the editor";

    // Rescaled in the editor: the editor's clock keeps its pace, the game takes the new one.
    SetClockTimeScale(1, 0.25f);
    const float before = GetClockTime(1);
    RunFrame();
    EXPECT_NEAR(GetClockTime(1) - before, kFixedDelta, 1e-5);
    Play();
    for (int frame = 0; frame < 30; ++frame) {
        RunFrame();
    }
    // Without this a game whose clocks stood still would pass, since 0.25 times 0 is 0.
    ASSERT_GT(GetClockTime(0), 0.0f);
    EXPECT_NEAR(GetClockTime(1), 0.25f * GetClockTime(0), 1e-4);
    Stop();
}

TEST_F(ClockCommandsTest, AClockTheTimeManagerDoesNotKnowReadsTheDefaultClocksTime)
{
    AddNewClock("Lost", 1.0f);
    for (int frame = 0; frame < 5; ++frame) {
        RunFrame();
    }
    KS::Handle<KS::Project> project = KS::RootServices::Current().Get<KS::Project>();
    // Taken from the time manager alone: the project still lists the clock at index 1, so the read
    // has an entry whose ID finds no clock.
    KS::RootServices::Current().Get<KS::TimeManager>()->RemoveClock(project->mClocks[1].id);
    RunFrame();
    EXPECT_EQ(GetClockTime(1), GetClockTime(0));
}

TEST_F(ClockCommandsTest, RenamingAClockOrAnAchievementWhilePlayingLeavesTheEditorsNamesAndMenus)
{
    AddNewClock("Slow", 0.5f);
    const uint64_t medal = AddAchievement("Medal");
    Play();
    const std::string longName(200, 'x');  // past any small-string buffer
    SetClockName(1, longName.c_str());
    EXPECT_EQ(GetClockName(1), longName) << "the game's clock renamed";
    // The game's achievement is looked up by index, not by the ID kept from the editor, which is
    // used again after Stop.
    SetAchievementName(GetAchievementID(0), "Renamed");
    EXPECT_STREQ(GetAchievementName(GetAchievementID(0)), "Renamed");
    Stop();

    EXPECT_STREQ(GetClockName(1), "Slow");
    EXPECT_STREQ(GetAchievementName(medal), "Medal");
    KS::FieldInfo field{};
    // Filled after Stop, so the options must come from the editor's names, untouched by the game's
    // long one.
    KS::ClockChoice::PointOptions(field, KS::RootServices::Current().Get<KS::Project>());
    ASSERT_EQ(field.optionCount, 2);
    EXPECT_STREQ(field.options[1], "Slow") << "the Time Scale and Set Clock menus";
}

} // namespace
