#include <gtest/gtest.h>

#include "shell/Dock.h"
#include "shell/EditorShellFixture.h"
#include "shell/PlayerStage.h"

namespace KS {
namespace {

constexpr uint32_t kPlayerStage = uint32_t('S') << 24 | uint32_t('T') << 16 | uint32_t('G') << 8 | uint32_t('0');

class PlayerPanesTest : public EditorShellFixture {};

// The input system sends the pointer to the stage under it: the Stage for
// player 0, a player's popup stage for its player, none elsewhere.
TEST_F(PlayerPanesTest, TheHoveredStageNamesThePlayerThePointerReaches)
{
    StartEditor(true);
    // Applying the first start's layout closes popup panes.
    mDriver.Frames(2);
    auto* second = new PlayerStage("Player 2", kPlayerStage + 1, 1);
    mEditor.NewPopupPane(second);
    mDriver.Frames(3);
    ImGuiWindow* stage = WindowOf(kStagePane);
    ASSERT_NE(stage, nullptr);
    // Floating in front of the rest, so the pointer over it hovers it alone.
    ASSERT_EQ(mEditor.GetPopupPanes().size(), 1u);
    ImGuiWindow* player = mDriver.FindWindow("Player 2");
    ASSERT_NE(player, nullptr);
    Dock::DockContextProcessUndockWindow(player, true);
    mDriver.Frames(2);
    ImGui::SetWindowPos("Player 2", ImVec2(900.0f, 400.0f));
    ImGui::SetWindowSize("Player 2", ImVec2(300.0f, 200.0f));
    ImGui::FocusWindow(player);
    mDriver.Frames(2);

    mDriver.MouseMove(mDriver.WindowRect(stage->Name).GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(mEditor.GetActivePlayerPane(), &PaneAt(kStagePane));
    EXPECT_EQ(mEditor.GetActivePlayerIndex(), 0);

    mDriver.MouseMove(mDriver.WindowRect("Player 2").GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(mEditor.GetActivePlayerPane(), second);
    EXPECT_EQ(mEditor.GetActivePlayerIndex(), 1);

    mDriver.MouseMove(ImVec2(1279.0f, 1.0f));
    mDriver.Frames(2);
    EXPECT_EQ(mEditor.GetActivePlayerPane(), nullptr);
    EXPECT_EQ(mEditor.GetActivePlayerIndex(), -1);
}

} // namespace
} // namespace KS

#include <string>
#include <vector>

#include "shell/EditorLayout.h"
#include "shell/Shakedown.h"

namespace KS {
namespace {

// While the harness runs the window is its stage's: no menu bar takes its top,
// and the Stage is put back in the central node however the user left it.
TEST_F(PlayerPanesTest, WhileTheHarnessRunsThereIsNoMenuBarAndTheStageStaysCentral)
{
    StartEditor(true);
    mDriver.Frames(2);
    ASSERT_NE(mDriver.FindWindow("##MainMenuBar"), nullptr);
    EXPECT_TRUE(mDriver.FindWindow("##MainMenuBar")->Active);
    ImGuiWindow* stage = WindowOf(kStagePane);
    ASSERT_NE(stage, nullptr);
    Dock::DockContextProcessUndockWindow(stage, true);
    mDriver.Frames(2);
    ASSERT_FALSE(Dock::IsWindowDocked(stage));

    // A project without scenes: the run ends at once, but the editor is still the harness's.
    std::vector<std::string> texts = {"kestrine-editor", "--shakedown-test", mFolder.string(), "--shakedown-out",
                                      mFolder.string()};
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    ASSERT_TRUE(Shakedown::ParseCommandLine(int(argv.size()), argv.data()));
    mEditor.BeginShakedown();
    mDriver.Frames(3);
    EXPECT_FALSE(mDriver.FindWindow("##MainMenuBar")->Active);
    const Dock::DockNode* central = Dock::DockBuilderGetCentralNode(EditorLayout::DockSpaceId());
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(Dock::GetWindowDockID(stage), central->ID);
}

} // namespace
} // namespace KS
