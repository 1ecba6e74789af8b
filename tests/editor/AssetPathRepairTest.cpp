/*
 * Checks the repair that points an asset whose file is gone at a file of the same name elsewhere
 * in the project. Candidates are ranked by the longest run of characters they share with the old
 * path. A test writes files to disk, registers assets at paths where nothing lies, runs the
 * command and reads the paths back, along with the undo stack or the debug log. The scoring and
 * the file listing are also called directly.
 */
#include "editor/AssetPathRepair.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../core/TempFolder.h"
#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "core/DebugManager.h"
#include "editor/UndoManager.h"
#include "support/EditorTestRoot.h"

// The broken-path repair through its command, in an editor root whose
// project folder is a temporary one.
namespace {

using KS::AssetPathRepair;
using KS::Handle;

class AssetPathRepairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        // Set before any asset is loaded, since the asset paths in these tests are relative to it.
        // The closing slash belongs to the value: the listing test expects full paths made of this
        // prefix and the relative path.
        mRoot.Root().Get<KS::AssetDatabase>()->mRootFolder = mFolder.Path() + "/";
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        // The log is pointed into the project folder too, yet the exact list in the listing test
        // leaves no room for it.
        ASSERT_TRUE(SetDebugLogFile((mFolder / "debug").c_str()));
    }

    KS::AssetDatabase& Database() const { return *mRoot.Root().Get<KS::AssetDatabase>(); }

    void WriteFile(const std::string& relative) const
    {
        // An output stream does not create missing folders, so they are made first.
        std::filesystem::create_directories(std::filesystem::path(mFolder / relative).parent_path());
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete on return. Its content is no image, because the repair goes by paths and names.
        std::ofstream(mFolder / relative) << "not an image";
    }

    // An image asset registered at the path whose load found no file.
    Handle<KS::ImageAsset> Broken(const char* path) const
    {
        Handle<KS::ImageAsset> asset = Database().LoadAsset<KS::ImageAsset>(path, true);
        // An expectation and not an assertion, since a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(asset.Valid() && asset->IsLoadFailed()) << path;
        return asset;
    }

    std::vector<std::string> DebugLines() const
    {
        std::vector<std::string> lines;
        KS::DebugManager& debug = *mRoot.Root().Get<KS::DebugManager>();
        for (int32_t i = 0; i < debug.GetTotalLogCount(); ++i) {
            // Copies the text into a string, so the lines do not depend on the log's own storage.
            // The newest line comes last.
            lines.emplace_back(debug.GetLogTextAbsolute(i));
        }
        return lines;
    }

    // Declared before the root, so the folder object outlives the root that works in it.
    TempFolder mFolder;
    EditorTestRoot mRoot;
};

TEST(AssetPathRepairParts, LongestCommonSubstringCountsTheLongestSharedRun)
{
    // The count is of adjacent characters, with case respected: the second row shares /hero.png, 9
    // characters, and the third xabcde, 6, not the earlier abc. Hero.png and hero.png share the 7
    // after the first letter. Null counts as empty and gives 0.
    const struct {
        const char* a;
        const char* b;
        int32_t length;
    } cases[] = {
        {"Images/hero.png", "/p/Art/Images/hero.png", 15},
        {"Images/hero.png", "/p/Other/hero.png", 9},
        {"abcxabcde", "yyxabcdey", 6},
        {"Hero.png", "hero.png", 7},
        {"abc", "xyz", 0},
        {"", "abc", 0},
        {nullptr, "abc", 0},
        {"aaaa", "aa", 2},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(AssetPathRepair::LongestCommonSubstring(test.a, test.b), test.length)
            << (test.a != nullptr ? test.a : "null") << " / " << test.b;
    }
    // Both kinds of slash separate folders and the last one counts; a path with neither is
    // returned whole.
    EXPECT_STREQ(AssetPathRepair::GetFilenameFromPath("a/b\\c.png"), "c.png");
    EXPECT_STREQ(AssetPathRepair::GetFilenameFromPath("c.png"), "c.png");
    EXPECT_EQ(AssetPathRepair::GetFilenameFromPath(nullptr), nullptr);
}

// The longer shared run wins, the debug log says what moved, and undo and
// redo move the asset back and forth as one step.
TEST_F(AssetPathRepairTest, AMovedFileIsFoundByTheLongestSharedRunAndTheStepUndoes)
{
    // This path contains all 15 characters of Images/hero.png, while the one in Other shares just
    // the 9 of /hero.png.
    WriteFile("Art/Images/hero.png");
    WriteFile("Other/hero.png");
    Handle<KS::ImageAsset> hero = Broken("Images/hero.png");

    ASSERT_TRUE(FixBrokenAssetPaths());
    EXPECT_STREQ(hero->GetPath(), "Art/Images/hero.png");
    // The database must find the asset under its new path as well; changing the path in the asset
    // alone would leave the lookup behind.
    EXPECT_TRUE(Database().GetAsset("Art/Images/hero.png").Equal(hero));
    EXPECT_STREQ(GetLastUndoOperation(), "Fix Broken Asset Paths");
    const std::vector<std::string> lines = DebugLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Info: Updated Asset Path: Images/hero.png -> Art/Images/hero.png"), std::string::npos)
        << lines.back();

    Undo();
    EXPECT_STREQ(hero->GetPath(), "Images/hero.png");
    EXPECT_TRUE(Database().GetAsset("Images/hero.png").Equal(hero));
    Redo();
    EXPECT_STREQ(hero->GetPath(), "Art/Images/hero.png");
}

// Equal scores go to the file listed first, by path on every machine;
// names differing in case, a renamed file, loaded and internal assets are left.
TEST_F(AssetPathRepairTest, TiesGoToTheFirstPathAndOnlyExactNamesOfBrokenAssetsCount)
{
    // Written before a/tie.png, so that the order of creation does not favour the expected winner.
    // Both share the 7 characters of tie.png with the old path.
    WriteFile("b/tie.png");
    WriteFile("a/tie.png");
    WriteFile("Art/Case.png");
    WriteFile("Art/renamed-on-disk.png");
    Handle<KS::ImageAsset> tie = Broken("tie.png");
    Handle<KS::ImageAsset> lower = Broken("case.png");
    Handle<KS::ImageAsset> renamed = Broken("Old/original.png");
    // Its file name matches two files on disk, so nothing but the internal prefix keeps it from
    // being moved.
    Handle<KS::ImageAsset> internal = Broken("__Internal/tie.png");
    // No file lies at this path either, but the asset is created without a failed load and so does
    // not count as broken.
    Handle<KS::ImageAsset> loaded = Database().GetOrCreateAsset<KS::ImageAsset>("Loaded/tie.png");
    ASSERT_FALSE(loaded->IsLoadFailed());

    ASSERT_TRUE(FixBrokenAssetPaths());
    EXPECT_STREQ(tie->GetPath(), "a/tie.png");
    EXPECT_STREQ(lower->GetPath(), "case.png");
    EXPECT_STREQ(renamed->GetPath(), "Old/original.png");
    EXPECT_STREQ(internal->GetPath(), "__Internal/tie.png");
    EXPECT_STREQ(loaded->GetPath(), "Loaded/tie.png");
}

TEST_F(AssetPathRepairTest, ARepairWithNothingToDoPushesNoStep)
{
    WriteFile("Art/other.png");
    // The one file on disk has another name, so the command answers false and the stack keeps its
    // length.
    Broken("Images/hero.png");
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    EXPECT_FALSE(FixBrokenAssetPaths());
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps);
}

// A link loop ends the walk instead of listing for ever, and a link out of
// the project offers no file from outside.
TEST_F(AssetPathRepairTest, TheListingFollowsNoLinkOutOfTheProjectAndNoLoop)
{
    TempFolder outside;
    std::ofstream(outside / "hero.png") << "outside";
    std::ofstream(outside / "villain.png") << "outside";
    std::filesystem::create_directories(mFolder / "Deep/Inner");
    // Points back at its own grandparent, so following it would lead to Deep/Inner/loop/Inner/loop
    // and on without end.
    std::filesystem::create_directory_symlink(mFolder / "Deep", mFolder / "Deep/Inner/loop");
    std::filesystem::create_directory_symlink(outside.Path(), mFolder / "Escape");
    std::filesystem::create_symlink(outside / "villain.png", mFolder / "villain.png");
    WriteFile("Deep/Inner/hero.png");
    // A link to a file inside the project is listed, under the link's own name.
    std::filesystem::create_symlink(mFolder / "Deep/Inner/hero.png", mFolder / "Deep/alias.png");
    // A named pipe is no regular file and must be left out, although its name ends like an
    // image's.
    ASSERT_EQ(mkfifo((mFolder / "pipe.png").c_str(), 0600), 0);

    std::vector<std::string> files;
    AssetPathRepair::GetAllFilePaths(Database(), files);
    const std::string root = mFolder.Path() + "/";
    EXPECT_EQ(files, (std::vector<std::string>{root + "Deep/Inner/hero.png", root + "Deep/alias.png"}));

    Handle<KS::ImageAsset> hero = Broken("Images/hero.png");
    Handle<KS::ImageAsset> villain = Broken("Images/villain.png");
    ASSERT_TRUE(FixBrokenAssetPaths());
    EXPECT_STREQ(hero->GetPath(), "Deep/Inner/hero.png");
    // The files of this name are reachable only through links that leave the project, so the path
    // stays broken.
    EXPECT_STREQ(villain->GetPath(), "Images/villain.png");
}

} // namespace
