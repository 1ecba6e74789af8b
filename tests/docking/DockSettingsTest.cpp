/*
 * Takes dock layouts through ImGui's ini text and checks the tree that comes out. One test
 * arranges panes, saves them and reads the text into a second context, then compares written
 * descriptions of the two trees. The other reads a sound text and damaged ones and checks how much
 * of each loads. In both, the panes are added and the text is read before the reading context
 * draws a frame, and three frames then run before the result is inspected.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>

#include "support/DockTestShell.h"

namespace {

using namespace KS;

const char* const kTitles[] = {"Stage", "Project", "Inspector", "Objects"};

// The tree as text: every node with its split and selection, every window's node and order.
std::string DescribeNode(const Dock::DockNode* node)
{
    std::ostringstream out;
    // std::hex stays set on a stream, so it is switched back before the fields that follow.
    out << std::hex << node->ID << std::dec << " axis=" << node->SplitAxis << " flags=" << node->LocalFlags
        << " selected=" << node->SelectedTabId;
    if (node->IsSplitNode()) {
        char ratio[32];
        // Five decimals, so that finer rounding in the saved text does not count as a difference.
        std::snprintf(ratio, sizeof(ratio), "%.5f", double(node->SplitRatio));
        out << " ratio=" << ratio << " (" << DescribeNode(node->ChildNodes[0]) << ") (" << DescribeNode(node->ChildNodes[1]) << ")";
    }
    return out.str();
}

std::string DescribeDocking(ImGuiID root)
{
    std::ostringstream out;
    // A missing root leaves the first line empty instead of failing, so a mismatch still shows
    // where the windows went.
    if (const Dock::DockNode* node = Dock::DockBuilderGetNode(root)) {
        out << DescribeNode(node);
    }
    for (const char* title : kTitles) {
        out << "\n" << title << " " << Dock::GetWindowDockIDByID(ImHashStr(title)) << " "
            << Dock::GetWindowDockOrder(ImHashStr(title));
    }
    return out.str();
}

void AddPanes(DockTestShell& shell)
{
    for (const char* title : kTitles) {
        shell.AddPane(title);
    }
}

TEST(DockSettingsTest, LayoutReadIntoAFreshContextGivesTheSameTree)
{
    // Only these three values pass from the first context to the second, which is built after the
    // block has destroyed the first driver and shell.
    std::string ini;
    std::string before;
    ImGuiID left = 0;
    {
        UITestDriver driver;
        DockTestShell shell(driver);
        AddPanes(shell);
        driver.Frame();
        const ImGuiID root = shell.DockSpaceId();
        const DockTestShell::Columns columns = shell.BuildColumns();
        left = columns.Left;
        const ImGuiID right = columns.Right;
        // The next line uses the right node's TabBar without a check, so the node must have one by
        // then.
        driver.Frames(2);
        Dock::DockBuilderGetNode(right)->TabBar->NextSelectedTabId = ImHashStr("Objects");
        // Objects goes before Inspector, the reverse of the order they were added in, so a reader
        // that ignored the saved order would be noticed.
        Dock::SetWindowDockOrder(ImHashStr("Objects"), 0);
        Dock::SetWindowDockOrder(ImHashStr("Inspector"), 1);
        Dock::DockBuilderGetCentralNode(root)->LocalFlags |= Dock::DockNodeFlags_HiddenTabBar;
        // NextSelectedTabId is only a request until the tab bar is laid out again. The description
        // and the saved text are then taken with no frame between them, so they show the same
        // state.
        driver.Frames(2);
        before = DescribeDocking(root);
        ini = ImGui::SaveIniSettingsToMemory();
    }
    ASSERT_NE(ini.find("[Docking][Data]"), std::string::npos);

    UITestDriver driver;
    DockTestShell shell(driver);
    AddPanes(shell);
    // Read before the first frame, since a pane with no saved place docks into the dock space on
    // first use.
    ImGui::LoadIniSettingsFromMemory(ini.c_str(), ini.size());
    driver.Frames(3);
    EXPECT_EQ(DescribeDocking(shell.DockSpaceId()), before);
    // The windows came back where they were, the selected tab in front.
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Project")), left);
    EXPECT_TRUE(shell.FindPane("Objects")->Visible);
    EXPECT_FALSE(shell.FindPane("Inspector")->Visible);
    EXPECT_TRUE(shell.FindPane("Project")->Docked);
    ImRect tab;
    // Stage has no tab to find because the hidden tab bar flag came back with the layout.
    EXPECT_FALSE(driver.FindTabRect("Stage", &tab));
    ASSERT_TRUE(driver.FindTabRect("Objects", &tab));
    ImRect inspector;
    ASSERT_TRUE(driver.FindTabRect("Inspector", &inspector));
    EXPECT_LT(tab.Min.x, inspector.Min.x);
}

struct DamagedCase {
    const char* name;
    // Lines that follow the root's own line; each %R stands for the root's ID, filled in by
    // WithRoot.
    const char* body;
    // What loads: the dock space's split count, and whether Project docks at 0x20.
    int splits;
    bool projectDocked;
};

// A leaf or a missing node counts 0, so a root split into the leaves 0x20 and 0x21 gives 1 + 0 + 0
// = 1.
int CountSplits(const Dock::DockNode* node)
{
    return node == nullptr || node->IsLeafNode() ? 0 : 1 + CountSplits(node->ChildNodes[0]) + CountSplits(node->ChildNodes[1]);
}

const char* const kRoot = "Node ID=0x%08X Parent=0x00000000 Index=0 Split=X Ratio=0.2 Flags=3072 Size=1280,720\n";

std::string WithRoot(const char* body, ImGuiID root)
{
    std::string text(body);
    char id[16];
    std::snprintf(id, sizeof(id), "%08X", unsigned(root));
    // The ID is eight hex digits without "0x", which the bodies write themselves. Searching from
    // the start again comes to an end because the digits never contain "%R".
    for (size_t at = text.find("%R"); at != std::string::npos; at = text.find("%R")) {
        text.replace(at, 2, id);
    }
    return text;
}

class DamagedLayoutTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedLayoutTest, LoadsWhatIsSound)
{
    const DamagedCase& test = GetParam();
    UITestDriver driver;
    DockTestShell shell(driver);
    AddPanes(shell);
    char root[256];
    std::snprintf(root, sizeof(root), kRoot, unsigned(shell.DockSpaceId()));
    const std::string ini = std::string("[Docking][Data]\n") + root + WithRoot(test.body, shell.DockSpaceId());
    ImGui::LoadIniSettingsFromMemory(ini.c_str(), ini.size());
    driver.Frames(3);

    const Dock::DockNode* node = Dock::DockBuilderGetNode(shell.DockSpaceId());
    ASSERT_NE(node, nullptr) << test.name;
    EXPECT_EQ(CountSplits(node), test.splits) << test.name;
    // A root that lost its split has no ratio to check. A NaN would fail both comparisons, so the
    // "nan ratio" case must come back as a real fraction.
    if (node->IsSplitNode()) {
        EXPECT_GT(node->SplitRatio, 0.0f) << test.name;
        EXPECT_LT(node->SplitRatio, 1.0f) << test.name;
    }
    // False means only that Project is not at 0x20; it may float or be docked elsewhere.
    EXPECT_EQ(Dock::GetWindowDockIDByID(ImHashStr("Project")) == 0x20, test.projectDocked) << test.name;
    // Every pane shows, docked or floating, and the dock space still works.
    for (const char* title : kTitles) {
        EXPECT_NE(driver.FindWindow(title), nullptr) << test.name << " " << title;
    }
    EXPECT_NE(Dock::DockBuilderGetCentralNode(shell.DockSpaceId()), nullptr) << test.name;
}

// A chain in which each node names the next as its parent: 0x1000 under 0x1001, up to 0x2387 under
// 0x2388, which no line defines. It never reaches the root, so no split is expected.
const std::string kManyNodes = [] {
    std::string lines;
    for (int index = 0; index < 5000; ++index) {
        char line[128];
        std::snprintf(line, sizeof(line), "Node ID=0x%08X Parent=0x%08X Index=0 Split=Y\n", 0x1000 + index, 0x1000 + index + 1);
        lines += line;
    }
    return lines;
}();

const std::string kManyWindows = [] {
    std::string lines = "Node ID=0x20 Parent=0x%R Index=0\nNode ID=0x21 Parent=0x%R Index=1 Flags=2048\n";
    for (int index = 0; index < 10000; ++index) {
        lines += "Window Node=0x21 Order=1 Title=Pane " + std::to_string(index) + "\n";
    }
    return lines + "Window Node=0x20 Order=0 Title=Project\n";
}();

// Must stay below the two strings above, whose c_str() pointers it stores: they are initialized in
// order of definition. The root splits only if both its slots are filled, so a lone 0x21 gives 0
// splits. Where 0x20 and 0x22 both claim slot 0, the first is kept, as Project still docks at
// 0x20.
const DamagedCase kDamaged[] = {
    {"sound", "Node ID=0x20 Parent=0x%R Index=0\nNode ID=0x21 Parent=0x%R Index=1 Flags=2048\nWindow Node=0x20 Order=0 Title=Project\n", 1, true},
    {"unknown parent", "Node ID=0x20 Parent=0x77 Index=0\nNode ID=0x21 Parent=0x%R Index=1 Flags=2048\nWindow Node=0x20 Order=0 Title=Project\n", 0, false},
    {"cycle", "Node ID=0x20 Parent=0x21 Index=0 Split=X\nNode ID=0x21 Parent=0x20 Index=1 Split=X\nWindow Node=0x20 Order=0 Title=Project\n", 0, false},
    {"self parent", "Node ID=0x20 Parent=0x20 Index=0\nWindow Node=0x20 Order=0 Title=Project\n", 0, false},
    {"nan ratio", "Node ID=0x20 Parent=0x%R Index=0 Ratio=nan\nNode ID=0x21 Parent=0x%R Index=1 Flags=2048\nWindow Node=0x20 Order=0 Title=Project\n", 1, true},
    {"two in one slot", "Node ID=0x20 Parent=0x%R Index=0\nNode ID=0x22 Parent=0x%R Index=0\nNode ID=0x21 Parent=0x%R Index=1 Flags=2048\nWindow Node=0x20 Order=0 Title=Project\n", 1, true},
    {"bad index", "Node ID=0x20 Parent=0x%R Index=7\nWindow Node=0x20 Order=0 Title=Project\n", 0, false},
    {"huge order", "Node ID=0x20 Parent=0x%R Index=0\nNode ID=0x21 Parent=0x%R Index=1 Flags=2048\nWindow Node=0x20 Order=99999999999 Title=Project\n", 1, true},
    {"window on a split node", "Node ID=0x20 Parent=0x%R Index=0\nNode ID=0x21 Parent=0x%R Index=1 Flags=2048\nWindow Node=0x%R Order=0 Title=Project\n", 1, false},
    {"garbage", "Node\nNode ID=\nNode ID=zz Parent=-1\n\x01\x02\xff\nWindow Title=\nWindow Node=0x20\n=====\n", 0, false},
    {"huge counts", kManyNodes.c_str(), 0, false},
    // Past the bound, window lines are ignored: the tree still loads, Project's line is left out.
    {"huge window counts", kManyWindows.c_str(), 1, false},
};

INSTANTIATE_TEST_SUITE_P(Files, DamagedLayoutTest, ::testing::ValuesIn(kDamaged),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // Test names may hold only letters, digits and underscores, so
                                 // "nan ratio" becomes "nan_ratio"; two names must not become
                                 // equal this way. The cast is there because isalnum is undefined
                                 // for negative char values.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

} // namespace
