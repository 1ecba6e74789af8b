#include "shell/Pane.h"

#include <gtest/gtest.h>

#include "shell/Dock.h"
#include "shell/EditorShellFixture.h"

namespace KS {
namespace {

class PaneTest : public EditorShellFixture {};

TEST_F(PaneTest, EveryStaticPaneBeginsItsOwnWindow)
{
    StartEditor(false);
    mDriver.Frame();
    mDriver.SetUI([this] {
        for (int index = 0; index < kStaticPaneCount; ++index) {
            Pane& pane = PaneAt(index);
            // Modal panes open as popups, not windows of their own title.
            if (pane.IsPopup()) {
                continue;
            }
            const ImGuiWindow* before = ImGui::GetCurrentWindow();
            pane.BeginPane(mParameters);
            // The base begins nothing, so its EndPane would end a window not ours.
            EXPECT_NE(ImGui::GetCurrentWindow(), before) << pane.GetTitle();
            EXPECT_STREQ(ImGui::GetCurrentWindow()->Name, pane.GetTitle());
            pane.UpdatePane(mParameters);
            pane.EndPane(mParameters);
            EXPECT_EQ(ImGui::GetCurrentWindow(), before) << pane.GetTitle();
        }
    });
    mDriver.Frame();
}

TEST_F(PaneTest, AModalPaneOpensAsAModalPopupAndItsCloseButtonClosesIt)
{
    StartEditor(false);
    Pane& about = PaneAt(kAboutPane);
    about.SetOpen(true);
    mDriver.Frames(3);
    const ImGuiWindow* window = mDriver.FindWindow("About Kestrine");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Active);
    EXPECT_NE(window->Flags & ImGuiWindowFlags_Modal, 0);
    mDriver.Click(CloseButtonOf("About Kestrine"));
    mDriver.Frames(2);
    EXPECT_FALSE(about.IsOpen());
}

TEST_F(PaneTest, ADockedPaneHasNoCloseButtonAndAFloatingOneClosesWithoutGoing)
{
    StartEditor(false);
    mDriver.Frames(3);
    Pane& layers = PaneAt(kLayersPane);
    ASSERT_TRUE(layers.IsDocked());
    // Docked: begun without an open flag, so no close button.
    EXPECT_FALSE(WindowOf(kLayersPane)->HasCloseButton);
    Dock::DockContextProcessUndockWindow(WindowOf(kLayersPane), true);
    mDriver.Frames(3);
    ASSERT_FALSE(layers.IsDocked());
    // In front of the docked panes, as a window just dragged out is.
    ImGui::FocusWindow(WindowOf(kLayersPane));
    mDriver.Frame();
    EXPECT_TRUE(WindowOf(kLayersPane)->HasCloseButton);
    mDriver.Click(CloseButtonOf("Layers"));
    mDriver.Frames(2);
    EXPECT_FALSE(layers.IsOpen());
    // Only the open flag: the same pane is there to be opened again.
    EXPECT_EQ(mEditor.GetStaticPane(kLayersPane), &layers);
    layers.SetOpen(true);
    mDriver.Frames(2);
    EXPECT_TRUE(layers.IsVisible());
}

class HighDensityPaneTest : public EditorShellFixture {
protected:
    static UITestDriver::Options Doubled()
    {
        UITestDriver::Options options;
        options.DisplaySize = ImVec2(640, 360);
        options.FramebufferScale = ImVec2(2, 2);
        return options;
    }
    HighDensityPaneTest() : EditorShellFixture(Doubled()) {}
};

TEST_F(HighDensityPaneTest, TheWindowRectangleIsInFramebufferPixels)
{
    StartEditor(false);
    mDriver.Frames(3);
    const ImRect rect = mDriver.WindowRect("Stage");
    const float* recorded = PaneAt(kStagePane).GetWindowRect();
    EXPECT_FLOAT_EQ(recorded[0], rect.Min.x * 2);
    EXPECT_FLOAT_EQ(recorded[1], rect.Min.y * 2);
    EXPECT_FLOAT_EQ(recorded[2], rect.GetWidth() * 2);
    EXPECT_FLOAT_EQ(recorded[3], rect.GetHeight() * 2);
    EXPECT_GT(recorded[2], 0.0f);
    // The stage asks for its image in framebuffer pixels too.
    EXPECT_EQ(mParameters.playerWidth[0] == 0 || mParameters.playerWidth[0] % 2 == 0, true);
}

} // namespace
} // namespace KS
