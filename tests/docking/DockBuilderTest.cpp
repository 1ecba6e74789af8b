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

TEST(DockBuilderTest, ALayoutBuiltBeforeThePanesFirstShowKeepsThemWhereItPutThem)
{
    UITestDriver driver;
    DockTestShell shell(driver);
    shell.AddPane("Stage");
    shell.AddPane("Project");
    ImGuiID left = 0;
    ImGuiID rest = 0;
    bool built = false;
    shell.SetBeforeDockSpace([&] {
        if (built) {
            return;
        }
        built = true;
        const ImGuiID root = shell.DockSpaceId();
        Dock::DockBuilderRemoveNode(root);
        Dock::DockBuilderAddNode(root, Dock::DockNodeFlags_DockSpace);
        Dock::DockBuilderSetNodeSize(root, ImVec2(1280, 720));
        Dock::DockBuilderDockWindow("Stage", root);
        Dock::DockBuilderSplitNode(root, ImGuiDir_Left, 0.2f, &left, &rest);
        Dock::DockBuilderDockWindow("Project", left);
        Dock::DockBuilderFinish(root);
    });
    // The panes ask to dock into the dock space on first use, as the editor's do.
    driver.Frames(3);
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Project")), left);
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Stage")), rest);
    EXPECT_TRUE(shell.FindPane("Project")->Visible);
}

TEST(DockBuilderTest, MovingALeafsOnlyWindowIntoItsSiblingFoldsTheLeafAway)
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
    driver.Frames(2);

    // The sibling the window goes to is folded into the root as the leaf goes.
    Dock::DockBuilderDockWindow("Project", rest);
    EXPECT_EQ(Dock::DockBuilderGetNode(left), nullptr);
    EXPECT_EQ(Dock::DockBuilderGetNode(rest), nullptr);
    const Dock::DockNode* node = Dock::DockBuilderGetNode(root);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->IsLeafNode());
    EXPECT_TRUE(node->IsCentralNode());
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Project")), root);
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Stage")), root);
    driver.Frames(2);
    EXPECT_EQ(node->TabBar->Tabs.size(), 2u);
}

} // namespace
