/*
 * Checks the in-memory tree of a directory listing: finding an item by path, asking who is an
 * ancestor of whom, and freeing the tree. Folders own their children through unique pointers,
 * while each item points back to its parent with a plain pointer, so the fixture has to set both
 * directions by hand. The last test looks at file kinds alone and needs no tree.
 */
#include "platform/FolderDescription.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/FileDescription.h"

namespace {

using KS::DirectoryItem;
using KS::FileDescription;
using KS::FolderDescription;

// A listing root holding Scenes/Main.sne and Readme.txt.
class FolderDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto scenes = std::make_unique<FolderDescription>();
        scenes->name = "Scenes";
        scenes->parent = &mListing;
        auto main = std::make_unique<FileDescription>();
        main->name = "Main.sne";
        main->parent = scenes.get();
        // The plain pointers are taken before the unique pointers are moved away. Moving hands
        // over ownership without moving the item, so they and the parent links stay correct.
        mMain = main.get();
        scenes->children.push_back(std::move(main));
        mScenes = scenes.get();
        mListing.children.push_back(std::move(scenes));
        auto readme = std::make_unique<FileDescription>();
        readme->name = "Readme.txt";
        readme->parent = &mListing;
        mListing.children.push_back(std::move(readme));
    }

    FolderDescription mListing;
    FolderDescription* mScenes = nullptr;
    FileDescription* mMain = nullptr;
};

TEST_F(FolderDescriptionTest, FindItemWalksExactComponents)
{
    // An empty or null path means the listing itself. Otherwise each part between slashes must
    // equal a child's name exactly, so a leading, doubled or trailing slash makes an empty part
    // that matches nothing. "Scene" shows that a prefix isn't enough, and "Readme.txt/x" that a
    // file has nothing beneath it.
    const struct {
        const char* path;
        const DirectoryItem* expected;
    } cases[] = {
        {"", &mListing},          {nullptr, &mListing},     {"Scenes", mScenes},    {"Scenes/Main.sne", mMain},
        {"Main.sne/x", nullptr},  {"Scenes/", nullptr},     {"Scenes//Main.sne", nullptr},
        {"/Scenes", nullptr},     {"scenes", nullptr},      {"Scenes/Main.sne/x", nullptr},
        {"Readme.txt/x", nullptr}, {"Scene", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mListing.FindItem(c.path), c.expected) << (c.path ? c.path : "(null)");
}

TEST_F(FolderDescriptionTest, ARootHoldsEveryItemAndNothingHoldsItself)
{
    FolderDescription other;
    FileDescription stray;
    // The stray names another folder as its parent and is in no children list. mListing still
    // counts as its ancestor because it has no parent itself, while mScenes, which has one, does
    // not.
    stray.parent = &other;
    EXPECT_TRUE(mListing.IsParentOf(mMain));
    EXPECT_TRUE(mListing.IsParentOf(&stray)) << "a listing's root is an ancestor of every item";
    EXPECT_TRUE(mScenes->IsParentOf(mMain));
    EXPECT_FALSE(mScenes->IsParentOf(mScenes));
    EXPECT_FALSE(mScenes->IsParentOf(&stray));
    EXPECT_FALSE(mMain->IsParentOf(mMain));
    EXPECT_FALSE(mListing.IsParentOf(nullptr));
    FileDescription file;
    EXPECT_FALSE(file.IsParentOf(mMain)) << "a file is nobody's parent";
}

TEST_F(FolderDescriptionTest, ResetFreesTheWholeOldTree)
{
    // A weak pointer watches the object without keeping it alive. When the block ends, the file in
    // the sub-folder holds the last strong reference, so the pointer expires only if that file is
    // really destroyed.
    std::weak_ptr<int> canary;
    {
        auto guard = std::make_shared<int>(1);
        canary = guard;
        // The extra member belongs to a derived type but is freed through a base pointer in
        // children, so the check also depends on a virtual destructor.
        struct Watched : FileDescription {
            std::shared_ptr<int> held;
        };
        auto watched = std::make_unique<Watched>();
        watched->held = guard;
        mScenes->children.push_back(std::move(watched));
    }
    // From here on mScenes and mMain point to destroyed items and must not be used.
    mListing.Reset();
    EXPECT_TRUE(mListing.children.empty());
    EXPECT_TRUE(canary.expired()) << "a file inside a sub-folder outlived the reset";
}

TEST(FileDescriptionKind, KindsIgnoreCase)
{
    FileDescription file;
    file.extension = "CSV";
    EXPECT_EQ(file.GetFileType(), KS::GetFileType("csv"));
    file.extension = "PNG";
    EXPECT_EQ(file.GetFileType(), KS::FileType::IMAGE);
}

} // namespace
