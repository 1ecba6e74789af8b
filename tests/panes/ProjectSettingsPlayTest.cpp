#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <initializer_list>

#include "EngineRootPanesFixture.h"
#include "api/ClockCommands.h"
#include "api/PlayerCommands.h"
#include "panes/ProjectSettingsPane.h"
#include "shell/MainMenu.h"
#include "shell/StaticWindowPane.h"

namespace KS {
namespace {

// The Project Settings clocks page while a game runs in the engine's play mode.
class ProjectSettingsPlayTest : public EngineRootPanesFixture {
protected:
    void SetUp() override
    {
        EngineRootPanesFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        AddNewClock("Slow", 0.5f);
        mEditor.File_ProjectSettings();
        dynamic_cast<ProjectSettingsPane&>(*mEditor.GetStaticPane(kProjectSettingsPane))
            .SelectPage(ProjectSettingsPane::kClocks);
        mDriver.Frames(3);
    }
    // The item under the page's ID scopes given, innermost last.
    bool Find(std::initializer_list<const char*> path, ImRect* rect)
    {
        ImGuiID id = ImHashStr("ProjectContent");
        for (const char* part : path) {
            id = ImHashStr(part, 0, id);
        }
        return mDriver.FindItemRect("ProjectContent", id, rect);
    }
    bool Shown(std::initializer_list<const char*> path)
    {
        ImRect rect;
        return Find(path, &rect);
    }
};

// While a game runs no clock is added or removed, yet clock 1's scale is typed
// into the running game; at Stop the add field and remove buttons come back.
TEST_F(ProjectSettingsPlayTest, ClocksAreNeitherAddedNorRemovedWhileAGameRuns)
{
    ASSERT_TRUE(Shown({"##_clock_blank"}));
    ASSERT_TRUE(Shown({"##_clock_table", "##_delete_1", "##icon"}));
    const int clocks = GetClockCount();

    mEditor.Run_Play();
    ASSERT_TRUE(IsPlayerRunning());
    mDriver.Frames(2);
    EXPECT_FALSE(Shown({"##_clock_blank"}));
    EXPECT_FALSE(Shown({"##_clock_table", "##_delete_1", "##icon"}));
    ASSERT_EQ(GetClockCount(), clocks) << "the game has the project's clocks";
    ImRect scale;
    ASSERT_TRUE(Find({"##_clock_table", "##_clockScale_1"}, &scale));
    mDriver.Click(scale.GetCenter());
    mDriver.PressChord(MainMenu::KeyIndexOf('A'), true, false);
    mDriver.Text("0.25");
    mDriver.Frame();
    EXPECT_FLOAT_EQ(GetClockTimeScale(1), 0.25f) << "the running game's clock";

    mEditor.Run_Stop();
    mDriver.Frames(2);
    EXPECT_TRUE(Shown({"##_clock_blank"}));
    EXPECT_TRUE(Shown({"##_clock_table", "##_delete_1", "##icon"}));
}

} // namespace
} // namespace KS
