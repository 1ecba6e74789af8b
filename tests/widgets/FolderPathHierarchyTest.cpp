/*
 * Checks a tree of folders and numbered entries addressed by slash-separated paths. A table of
 * edits runs each case on a new tree and compares its printed outline, its changed flag and its
 * internal links; further tests cover lookups, path splitting, collecting, folders of the same
 * name and very deep or large trees. Folders come into being when an entry is added or moved below
 * them and vanish with their last entry, so an edit can change more of the tree than the path it
 * names.
 */
#include "widgets/FolderPathHierarchy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace KS {
namespace {

// The root has no name and prints as a bare line break, so an outline begins with one and an empty
// tree gives nothing else. Each level adds one space of indent.
std::string Outline(const FolderPathHierarchy& tree)
{
    std::string out;
    FolderPathHierarchy::PrintNode(tree.GetRoot(), out, 0);
    return out;
}

// Every folder reached from the root holds at least one entry, each node's
// parent holds it, and the tree owns exactly the nodes it reaches.
void ExpectSound(const FolderPathHierarchy& tree)
{
    size_t reached = 1;
    std::vector<const FolderPathHierarchy::Node*> stack{tree.GetRoot()};
    while (!stack.empty()) {
        const FolderPathHierarchy::Node* node = stack.back();
        stack.pop_back();
        for (const FolderPathHierarchy::Node* child : node->children) {
            // Child lists can contain null slots; liveChildren, not the list's length, tells
            // whether a folder is empty.
            if (child == nullptr)
                continue;
            ++reached;
            EXPECT_EQ(child->parent, node);
            if (child->isFolder)
                EXPECT_GT(child->liveChildren, 0u) << child->name;
            else
                EXPECT_EQ(child->liveChildren, 0u);
            stack.push_back(child);
        }
    }
    EXPECT_EQ(reached, tree.GetNodeCount());
}

// One edit run on a new tree, with the outline and the IsChanged() value expected afterwards. A
// case that builds its own starting tree clears the flag first if the expected value is false.
struct EditCase {
    const char* name;
    std::function<void(FolderPathHierarchy&)> edit;
    const char* outline;
    bool changed;
};

// A root holding A {1, 2, 3, 4} and C {9}.
void TwoFolders(FolderPathHierarchy& tree)
{
    for (int id : {1, 2, 3, 4})
        tree.Add("A", id);
    tree.Add("C", 9);
    // Clears the flag set by the adds above, so a case reports its own edit alone.
    tree.ClearChanged();
}

const EditCase kEdits[] = {
    {"add creates the folders", [](FolderPathHierarchy& t) { t.Add("Enemies/Boss", 7); },
     "\n Enemies\n  Boss\n   (data: 7)\n", true},
    {"second add of an id is refused",
     [](FolderPathHierarchy& t) {
         t.Add("Enemies/Boss", 7);
         t.ClearChanged();
         EXPECT_EQ(t.Add("Enemies/Boss", 7), nullptr);
     },
     "\n Enemies\n  Boss\n   (data: 7)\n", false},
    {"another id appends",
     [](FolderPathHierarchy& t) {
         t.Add("Enemies/Boss", 7);
         EXPECT_NE(t.Add("Enemies/Boss", 8), nullptr);
     },
     "\n Enemies\n  Boss\n   (data: 7)\n   (data: 8)\n", true},
    {"position 0 inserts first",
     [](FolderPathHierarchy& t) {
         TwoFolders(t);
         t.AddToPosition("C", 5, 0);
     },
     "\n A\n  (data: 1)\n  (data: 2)\n  (data: 3)\n  (data: 4)\n C\n  (data: 5)\n  (data: 9)\n", true},
    {"position at or past the count appends",
     [](FolderPathHierarchy& t) {
         TwoFolders(t);
         // C holds one entry, so position 1 is its count; position 40 is past the two it holds
         // then. Both append.
         t.AddToPosition("C", 5, 1);
         t.AddToPosition("C", 6, 40);
     },
     "\n A\n  (data: 1)\n  (data: 2)\n  (data: 3)\n  (data: 4)\n C\n  (data: 9)\n  (data: 5)\n  (data: 6)\n", true},
    {"removing the last item prunes its folders",
     [](FolderPathHierarchy& t) {
         t.Add("Enemies/Boss", 7);
         // Boss loses its last entry and goes, which empties Enemies, so that goes too and just
         // the root is left.
         t.Remove(7, "Enemies/Boss");
     },
     "\n", true},
    {"removing a missing id changes nothing", [](FolderPathHierarchy& t) {
         TwoFolders(t);
         t.Remove(7, "A");
         t.Remove(1, "Nowhere");
     },
     "\n A\n  (data: 1)\n  (data: 2)\n  (data: 3)\n  (data: 4)\n C\n  (data: 9)\n", false},
    {"move within a folder lands before the entry at the position",
     [](FolderPathHierarchy& t) {
         TwoFolders(t);
         // The position counts the entries as they are before the move: index 3 of 1, 2, 3, 4 is
         // 4, so 2 lands between 3 and 4. Move returns true here for a move within one folder.
         EXPECT_TRUE(t.Move(2, "A", "A", 3));
     },
     "\n A\n  (data: 1)\n  (data: 3)\n  (data: 2)\n  (data: 4)\n C\n  (data: 9)\n", true},
    {"move across folders",
     [](FolderPathHierarchy& t) {
         TwoFolders(t);
         // The item has moved although the result is false, so false does not mean that nothing
         // happened.
         EXPECT_FALSE(t.Move(2, "A", "C", 0));
     },
     "\n A\n  (data: 1)\n  (data: 3)\n  (data: 4)\n C\n  (data: 2)\n  (data: 9)\n", true},
    {"move of the last item prunes the source and creates the target",
     [](FolderPathHierarchy& t) {
         TwoFolders(t);
         EXPECT_FALSE(t.Move(9, "C", "D/E", 0));
     },
     "\n A\n  (data: 1)\n  (data: 2)\n  (data: 3)\n  (data: 4)\n D\n  E\n   (data: 9)\n", true},
    {"move onto an id the target holds leaves the item",
     [](FolderPathHierarchy& t) {
         TwoFolders(t);
         // An id is unique within a folder, not in the whole tree. C gets its own 2 here, so the
         // move from A is refused and both stay.
         t.Add("C", 2);
         t.ClearChanged();
         EXPECT_FALSE(t.Move(2, "A", "C", 0));
     },
     "\n A\n  (data: 1)\n  (data: 2)\n  (data: 3)\n  (data: 4)\n C\n  (data: 9)\n  (data: 2)\n", false},
    {"move of a missing id does nothing",
     [](FolderPathHierarchy& t) {
         TwoFolders(t);
         EXPECT_FALSE(t.Move(9, "A", "C", 0));
         EXPECT_FALSE(t.Move(1, "Nowhere", "C", 0));
     },
     "\n A\n  (data: 1)\n  (data: 2)\n  (data: 3)\n  (data: 4)\n C\n  (data: 9)\n", false},
    {"move folder into itself does nothing",
     [](FolderPathHierarchy& t) {
         TwoFolders(t);
         // A folder cannot go below itself or onto itself, a trailing slash does not hide that,
         // and the root cannot be moved at all.
         t.MoveFolder("A", "A/B", -1);
         t.MoveFolder("A", "A", -1);
         t.MoveFolder("A/", "A/B", -1);
         t.MoveFolder("", "C", -1);
     },
     "\n A\n  (data: 1)\n  (data: 2)\n  (data: 3)\n  (data: 4)\n C\n  (data: 9)\n", false},
    {"move folder to the root end prunes the emptied parent",
     [](FolderPathHierarchy& t) {
         t.Add("A/B", 1);
         t.Add("Z", 2);
         // Position -1 appends. A held nothing but B, so it goes once B has left, and B ends up
         // behind Z.
         t.MoveFolder("A/B", "", -1);
     },
     "\n Z\n  (data: 2)\n B\n  (data: 1)\n", true},
    {"move folder beside a namesake keeps both",
     [](FolderPathHierarchy& t) {
         t.Add("X/B", 1);
         t.Add("B", 2);
         t.MoveFolder("X/B", "", 0);
     },
     "\n B\n  (data: 1)\n B\n  (data: 2)\n", true},
    {"rename puts the entries after the target's and takes the old place",
     [](FolderPathHierarchy& t) {
         TwoFolders(t);
         // C exists already, so the two folders become one: 9 stays first and 1 to 4 follow it.
         t.Rename("A", "C");
     },
     "\n C\n  (data: 9)\n  (data: 1)\n  (data: 2)\n  (data: 3)\n  (data: 4)\n", true},
    {"rename to a new folder",
     [](FolderPathHierarchy& t) {
         TwoFolders(t);
         t.Rename("A", "B");
     },
     "\n B\n  (data: 1)\n  (data: 2)\n  (data: 3)\n  (data: 4)\n C\n  (data: 9)\n", true},
    {"rename into its own sub-folder is refused",
     [](FolderPathHierarchy& t) {
         TwoFolders(t);
         t.Rename("A", "A/B");
         t.Rename("A/", "A/B/C");
         t.Rename("", "C");
     },
     "\n A\n  (data: 1)\n  (data: 2)\n  (data: 3)\n  (data: 4)\n C\n  (data: 9)\n", false},
    {"swap children",
     [](FolderPathHierarchy& t) {
         TwoFolders(t);
         // Indices 0 and 3 exchange 1 and 4. A has four entries, so index 4 is out of range and
         // the second call does nothing.
         t.SwapChildren("A", 0, 3);
         t.SwapChildren("A", 0, 4);
     },
     "\n A\n  (data: 4)\n  (data: 2)\n  (data: 3)\n  (data: 1)\n C\n  (data: 9)\n", true},
    {"a path with an empty segment names no folder",
     [](FolderPathHierarchy& t) {
         TwoFolders(t);
         // One trailing slash is dropped when a path is split, but A// still leaves an empty
         // segment, so each of these calls is refused.
         EXPECT_EQ(t.Add("A//B", 5), nullptr);
         EXPECT_EQ(t.Add("/B", 5), nullptr);
         EXPECT_EQ(t.Add("A//", 5), nullptr);
         EXPECT_FALSE(t.Move(1, "A", "A//B", 0));
         t.MoveFolder("C", "A//B", 0);
         t.Rename("C", "/D");
     },
     "\n A\n  (data: 1)\n  (data: 2)\n  (data: 3)\n  (data: 4)\n C\n  (data: 9)\n", false},
    {"swap exchanges whole trees",
     [](FolderPathHierarchy& t) {
         FolderPathHierarchy other;
         other.Add("Q", 3);
         t.Add("P", 1);
         t.ClearChanged();
         t.Swap(other);
         EXPECT_EQ(Outline(other), "\n P\n  (data: 1)\n");
     },
     "\n Q\n  (data: 3)\n", true},
};

TEST(FolderPathHierarchyTest, EditsGiveTheOutlineAndChangedFlag)
{
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.name);
        FolderPathHierarchy tree;
        EXPECT_FALSE(tree.IsChanged());
        c.edit(tree);
        EXPECT_EQ(Outline(tree), c.outline);
        EXPECT_EQ(tree.IsChanged(), c.changed);
        ExpectSound(tree);
    }
}

// One query by path and index with the answers expected. A miss gives a null name, data -1 and an
// empty full path; a folder also has data -1, so that value alone does not tell a miss from a
// folder.
struct LookupCase {
    const char* path;
    int index;
    int childCount; // of the path
    bool folder;    // entry index
    const char* name;
    int data;
    const char* fullPath;
};

TEST(FolderPathHierarchyTest, ReadsByPathAndIndex)
{
    FolderPathHierarchy tree;
    tree.Add("Enemies/Boss", 7);
    tree.Add("Enemies", 3);
    tree.Add("", 1);
    // The root holds Enemies and then 1; Enemies holds Boss and then 3. An entry's full path is
    // its folder's path plus a slash and its empty name, hence Enemies/, while at the root no
    // slash is added.
    const LookupCase cases[] = {
        {"", 0, 2, true, "Enemies", -1, "Enemies"},
        {"", 1, 2, false, "", 1, ""},
        {nullptr, 0, 2, true, "Enemies", -1, "Enemies"},
        {"Enemies", 0, 2, true, "Boss", -1, "Enemies/Boss"},
        {"Enemies", 1, 2, false, "", 3, "Enemies/"},
        {"Enemies/", 1, 2, false, "", 3, "Enemies/"},
        {"Enemies/Boss", 0, 1, false, "", 7, "Enemies/Boss/"},
        {"Enemies/Boss", 1, 1, false, nullptr, -1, ""},
        {"Enemies/Boss", -1, 1, false, nullptr, -1, ""},
        {"Enemies//Boss", 0, 0, false, nullptr, -1, ""},
        {"Nowhere", 0, 0, false, nullptr, -1, ""},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(std::string(c.path ? c.path : "(null)") + " #" + std::to_string(c.index));
        EXPECT_EQ(tree.GetChildCount(c.path), c.childCount);
        EXPECT_EQ(tree.IsChildAFolder(c.path, c.index), c.folder);
        const char* name = tree.GetChildFolderName(c.path, c.index);
        if (c.name == nullptr)
            EXPECT_EQ(name, nullptr);
        else
            EXPECT_STREQ(name, c.name);
        EXPECT_EQ(tree.GetChildData(c.path, c.index), c.data);
        std::string full = "stale";
        tree.ComputeChildFullPath(c.path, c.index, full);
        EXPECT_EQ(full, c.fullPath);
    }
}

TEST(FolderPathHierarchyTest, FindsNodesAndParents)
{
    FolderPathHierarchy tree;
    tree.Add("A/B", 1);
    EXPECT_EQ(tree.FindNode(""), tree.GetRoot());
    EXPECT_EQ(tree.FindNode(nullptr), tree.GetRoot());
    EXPECT_EQ(tree.FindNode("A/"), tree.FindNode("A"));
    EXPECT_EQ(tree.FindNode("A//B"), nullptr);
    EXPECT_EQ(tree.FindNode("A/B/C"), nullptr);
    const struct {
        const char* path;
        const char* parent;
    } parents[] = {{"A/B", "A"}, {"A", ""}, {"", ""}, {"Nowhere", ""}};
    for (const auto& c : parents) {
        std::string out = "stale";
        tree.ComputeParentPath(c.path, out);
        EXPECT_EQ(out, c.parent) << c.path;
    }
}

TEST(FolderPathHierarchyTest, SplitsPathsAsALineReader)
{
    // A separator ends a segment as a line break ends a line: a/b/ has no empty last segment, /
    // has one empty segment, and an empty path has none.
    const struct {
        const char* path;
        std::vector<std::string> segments;
    } cases[] = {
        {"a//b", {"a", "", "b"}}, {"/a", {"", "a"}}, {"a/b/", {"a", "b"}},
        {"", {}},                 {"/", {""}},       {"abc", {"abc"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> segments{"stale"};
        FolderPathHierarchy::ExplodePath(c.path, segments);
        EXPECT_EQ(segments, c.segments) << c.path;
    }
    EXPECT_TRUE(FolderPathHierarchy::IsAncestorOf("A/B", "A"));
    // Sharing leading letters is not enough; the prefix has to end at a separator.
    EXPECT_FALSE(FolderPathHierarchy::IsAncestorOf("AB", "A"));
    EXPECT_FALSE(FolderPathHierarchy::IsAncestorOf("A", "A"));
    EXPECT_FALSE(FolderPathHierarchy::IsAncestorOf("", ""));
}

TEST(FolderPathHierarchyTest, CollectsDataDepthFirstInChildOrder)
{
    FolderPathHierarchy tree;
    tree.Add("", 1);
    tree.Add("A/B", 2);
    tree.Add("A", 3);
    std::vector<int> ids{42};
    std::vector<std::string> paths{"kept"};
    tree.CollectAllData(ids, paths, "");
    EXPECT_EQ(ids, (std::vector<int>{42, 1, 2, 3}));
    EXPECT_EQ(paths, (std::vector<std::string>{"kept", "", "A/B", "A"}));

    ids.clear();
    paths.clear();
    tree.CollectAllDataAndFolders(ids, paths, "A");
    // The starting folder is added as -1 with its own path, while its sub-folder B gets no entry
    // of its own. Starting at the root adds no such entry, as the next check shows.
    EXPECT_EQ(ids, (std::vector<int>{-1, 2, 3}));
    EXPECT_EQ(paths, (std::vector<std::string>{"A", "A/B", "A"}));

    ids.clear();
    paths.clear();
    tree.CollectAllDataAndFolders(ids, paths, "");
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    tree.CollectAllData(ids, paths, "Nowhere");
    EXPECT_EQ(ids.size(), 3u);
}

TEST(FolderPathHierarchyTest, PrintsAnIndentedOutline)
{
    FolderPathHierarchy tree;
    tree.Add("A", 5);
    std::string out = "> ";
    FolderPathHierarchy::PrintNode(tree.GetRoot(), out, 0);
    EXPECT_EQ(out, "> \n A\n  (data: 5)\n");
}

// Folders of one name come only from moves: lookups follow the last of them
// (and search no other), creating follows the first.
TEST(FolderPathHierarchyTest, NamesakeFoldersLookUpLastCreateFirst)
{
    FolderPathHierarchy tree;
    tree.Add("X/B/deep", 1);
    tree.Add("B", 2);
    tree.MoveFolder("X/B", "", 0);
    EXPECT_EQ(Outline(tree), "\n B\n  deep\n   (data: 1)\n B\n  (data: 2)\n");
    // The lookup takes the last B, which holds just 2, and does not turn back to the first one for
    // deep.
    EXPECT_EQ(tree.FindNode("B/deep"), nullptr);
    EXPECT_EQ(tree.GetChildData("B", 0), 2);
    EXPECT_NE(tree.Add("B/deep", 3), nullptr);
    std::vector<int> ids;
    std::vector<std::string> paths;
    tree.CollectAllData(ids, paths, "");
    // 3 follows 1, so the add went into the deep folder of the first B.
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(paths, (std::vector<std::string>{"B/deep", "B/deep", "B"}));
    ExpectSound(tree);
}

// Removals in any order keep the order and indices of what stays.
TEST(FolderPathHierarchyTest, ManyRemovalsKeepOrder)
{
    FolderPathHierarchy tree;
    constexpr int kCount = 1000;
    for (int id = 0; id < kCount; ++id)
        tree.Add("F", id);
    for (int id = 0; id < kCount; id += 3)
        tree.Remove(id, "F");
    std::vector<int> expected;
    for (int id = 0; id < kCount; ++id)
        if (id % 3 != 0)
            expected.push_back(id);
    // Of 1000 ids 334 are multiples of 3, which leaves 666. Indices close up over the gaps: index
    // 0 is id 1, index 1 is 2 and index 2 is 4.
    ASSERT_EQ(tree.GetChildCount("F"), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(tree.GetChildData("F", static_cast<int>(i)), expected[i]);
    for (int id : expected)
        tree.Remove(id, "F");
    EXPECT_EQ(Outline(tree), "\n");
    EXPECT_EQ(tree.GetNodeCount(), 1u);
}

TEST(FolderPathHierarchyTest, DeepPathsNeedNoDeepStack)
{
    FolderPathHierarchy tree;
    std::string path = "a";
    // The path gets 100001 segments, so adding, collecting or removing with one recursive call per
    // level could exhaust the stack.
    for (int i = 0; i < 100000; ++i)
        path += "/a";
    ASSERT_NE(tree.Add(path.c_str(), 1), nullptr);
    std::vector<int> ids;
    std::vector<std::string> paths;
    tree.CollectAllData(ids, paths, "");
    EXPECT_EQ(ids, std::vector<int>{1});
    EXPECT_EQ(paths, std::vector<std::string>{path});
    tree.Remove(1, path.c_str());
    EXPECT_EQ(tree.GetNodeCount(), 1u);
}

} // namespace
} // namespace KS
