#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panes/LayerTree.h"
#include "widgets/FolderPathHierarchy.h"

namespace {

using KS::LayerTree;

// What the Layers pane adds: objects (numbered in order) into their group,
// tagging the groups on the way, and empty groups as their tag.
struct Add {
    const char* path;
    bool emptyGroup = false;
};

std::string Build(LayerTree& tree, const std::vector<Add>& adds)
{
    int record = 0;
    for (const Add& add : adds) {
        if (add.emptyGroup) {
            const int tag = tree.MakeFolder(std::string(add.path) + "/" + LayerTree::kFolderTag);
            if (tag >= 0) {
                tree.AddItem(tag, LayerTree::kTagItem);
            }
            continue;
        }
        const int folder = tree.MakeFolder(add.path);
        if (folder >= 0) {
            tree.AddItem(folder, record);
            tree.TagUp(folder);
        }
        ++record;
    }
    KS::FolderPathHierarchy hierarchy;
    tree.Fill(hierarchy);
    std::string printed;
    KS::FolderPathHierarchy::PrintNode(hierarchy.GetRoot(), printed, 0);
    return printed;
}

struct Case {
    const char* name;
    std::vector<Add> adds;
    const char* tree; // the filled hierarchy, printed
};

class LayerTreeTable : public testing::TestWithParam<Case> {};

// The hierarchy the drops and group edits work on has every group, object
// and tag where the rows put them: a row's child index is its place there.
TEST_P(LayerTreeTable, FillsTheHierarchyInTheOrderTheRowsAreDrawn)
{
    LayerTree tree;
    EXPECT_EQ(Build(tree, GetParam().adds), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LayerTreeTable,
    testing::Values(
        Case{"GroupsWhereFirstMetTagsAfterTheFirstObject",
             {{"B"}, {"A/C"}, {""}, {"B"}, {"A"}},
             "\n B\n  (data: 0)\n  __FOLDER_TAG__\n   (data: -1)\n  (data: 3)\n A\n  C\n   (data: 1)\n   __FOLDER_TAG__\n"
             "    (data: -1)\n  __FOLDER_TAG__\n   (data: -1)\n  (data: 4)\n (data: 2)\n"},
        Case{"ALastSlashNamesTheSameGroupAndEmptySegmentsAreRefused",
             {{"A/"}, {"A//B"}, {"/A"}, {"/"}, {"A"}},
             "\n A\n  (data: 0)\n  __FOLDER_TAG__\n   (data: -1)\n  (data: 4)\n"},
        Case{"AnEmptyGroupKeepsOneTagAndTagsNoGroupAboveIt",
             {{"P/Q", true}, {"P/Q", true}, {"P/Q/R"}},
             "\n P\n  Q\n   __FOLDER_TAG__\n    (data: -1)\n   R\n    (data: 0)\n    __FOLDER_TAG__\n     (data: -1)\n"
             "  __FOLDER_TAG__\n   (data: -1)\n"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(LayerTreeTest, FindsGroupsByPathAndARefusedPathMakesNoGroup)
{
    LayerTree tree;
    const int inner = tree.MakeFolder("Back/Trees");
    ASSERT_GE(inner, 0);
    EXPECT_EQ(tree.FindFolder("Back/Trees"), inner);
    EXPECT_EQ(tree.FindFolder("Back/Trees/"), inner);
    EXPECT_EQ(tree.FindFolder(""), tree.Root());
    EXPECT_EQ(tree.FindFolder("Trees"), -1);
    EXPECT_EQ(tree.FindFolder("Back//Trees"), -1);
    const size_t folders = tree.FolderCount();
    EXPECT_EQ(tree.MakeFolder("Front//Rocks"), -1);
    EXPECT_EQ(tree.FolderCount(), folders);
    EXPECT_EQ(tree.FindFolder("Front"), -1);
}

} // namespace
