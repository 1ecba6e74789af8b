#include <gtest/gtest.h>

#include "docking/DockTestShell.h"

namespace {

using namespace KS;

TEST(DockBuilderTest, SplitKeepsTheCentralNodeOnTheSideThatStays)
{
    UITestDriver driver;
    DockTestShell shell(driver);
    shell.AddPane("Stage");
    shell.AddPane("Project");
    driver.Frame();
    const ImGuiID root = shell.DockSpaceId();
    Dock::DockBuilderRemoveNode(root);
    Dock::DockBuilderAddNode(root, Dock::DockNodeFlags_DockSpace);
    Dock::DockBuilderSetNodeSize(root, ImVec2(1280, 720));
    Dock::DockBuilderDockWindow("Stage", root);
    ImGuiID left = 0;
    ImGuiID rest = 0;
    Dock::DockBuilderSplitNode(root, ImGuiDir_Left, 0.2f, &left, &rest);
    Dock::DockBuilderDockWindow("Project", left);
    Dock::DockBuilderFinish(root);
    driver.Frames(2);

    const Dock::DockNode* central = Dock::DockBuilderGetCentralNode(root);
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(central->ID, rest);
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Stage")), rest);
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Project")), left);
    const Dock::DockNode* leftNode = Dock::DockBuilderGetNode(left);
    EXPECT_FLOAT_EQ(leftNode->Size.x, std::floor((1280.0f - 1.0f) * 0.2f + 0.5f));
    EXPECT_TRUE(shell.FindPane("Stage")->Docked);
    EXPECT_TRUE(shell.FindPane("Project")->Visible);
}

TEST(DockBuilderTest, AWindowInANodeSmallerThanImGuisLeastWindowStaysInsideIt)
{
    UITestDriver driver;
    DockTestShell shell(driver);
    shell.AddPane("Stage");
    shell.AddPane("Strip");
    driver.Frame();
    const ImGuiID root = shell.DockSpaceId();
    Dock::DockBuilderRemoveNode(root);
    Dock::DockBuilderAddNode(root, Dock::DockNodeFlags_DockSpace);
    Dock::DockBuilderSetNodeSize(root, ImVec2(1280, 720));
    Dock::DockBuilderDockWindow("Stage", root);
    ImGuiID strip = 0;
    Dock::DockBuilderSplitNode(root, ImGuiDir_Left, 20.0f / 1279.0f, &strip, nullptr);
    Dock::DockBuilderDockWindow("Strip", strip);
    Dock::DockBuilderFinish(root);
    driver.Frames(2);
    const ImRect window = driver.WindowRect("Strip");
    EXPECT_FLOAT_EQ(window.GetWidth(), 20.0f);
    EXPECT_LE(window.Max.x, driver.WindowRect("Stage").Min.x);
}

} // namespace
