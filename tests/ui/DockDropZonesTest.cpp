/*
 * Drags a floating pane over a docked one, compares the drop zones shown on the way with a golden
 * image, then drops it and checks the resulting dock tree. The driver supplies the mouse and the
 * shell draws the panes, both in the renderer's ImGui context. A frame follows each mouse change,
 * because ImGui handles input once per frame.
 */
#include <gtest/gtest.h>

#include "shell/DockDropTarget.h"
#include "support/DockTestShell.h"
#include "ui/UIRendererFixture.h"

namespace {

using namespace KS;

class DockDropZonesTest : public UIRendererFixture {};

TEST_F(DockDropZonesTest, AWindowDraggedOverANodeShowsTheFiveDropZones)
{
    // The driver feeds the UI renderer's own context; the frames go through the renderer.
    UITestDriver::Options options;
    options.Context = mUI.GetContext();
    options.DisplaySize = ImVec2(kWidth, kHeight);
    UITestDriver driver(options);
    DockTestShell shell(driver);
    shell.AddPane("Project");
    shell.AddPane("Stage");
    shell.AddPane("Palette");
    auto frame = [&] { shell.Draw(); };
    UIFrame(frame);
    // Undocked and given its own place first, so that the palette floats and stays out of the
    // layout built next.
    Dock::DockContextProcessUndockWindow(driver.FindWindow("Palette"));
    ImGui::SetWindowPos("Palette", ImVec2(170.0f, 140.0f));
    ImGui::SetWindowSize("Palette", ImVec2(130.0f, 80.0f));
    shell.ResetDockSpace("Stage", ImVec2(kWidth, kHeight));
    ImGuiID centre = 0;
    Dock::DockBuilderDockWindow("Project", DockTestShell::Split(shell.DockSpaceId(), ImGuiDir_Left, 0.3f, &centre));
    Dock::DockBuilderFinish(shell.DockSpaceId());
    UIFrame(frame);
    UIFrame(frame);

    // The palette is taken by its title bar and held over the stage's right zone.
    const ImVec2 from(200.0f, 148.0f);
    // Read after the two frames above, which give the new nodes their final rectangles.
    const ImVec2 to = Dock::DockDropTarget::GetZoneRect(Dock::DockBuilderGetNode(centre), ImGuiDir_Right).GetCenter();
    driver.MouseMove(from);
    UIFrame(frame);
    driver.MouseDown();
    UIFrame(frame);
    // Moves a quarter of the way per frame, so ImGui sees a real drag that ends exactly on the
    // zone's centre.
    for (int step = 1; step <= 4; ++step) {
        const float t = float(step) / 4.0f;
        driver.MouseMove(ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
        UIFrame(frame);
    }
    UIFrame(frame);
    ExpectMatchesGolden(ReadTarget(), "dock-drop-zones.png");

    driver.MouseUp();
    UIFrame(frame);
    UIFrame(frame);
    const Dock::DockNode* palette = Dock::DockBuilderGetNode(Dock::GetWindowDockIDByID(ImHashStr("Palette")));
    ASSERT_NE(palette, nullptr);
    // Dropping on a side zone splits the target: the palette gets a new node, and the old centre
    // node becomes its parent.
    EXPECT_EQ(palette->ParentNode->ID, centre);
}

} // namespace
