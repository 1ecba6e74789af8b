#include "client/EditorClient_Linux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "KSBuildPaths.h"
#include "core/TempFolder.h"
#include "platform/FileDescription.h"
#include "platform/FileSystem_Base.h"
#include "platform/ThumbnailLoader.h"
#include "platform/FolderDescription.h"

namespace KS {
namespace {

// The editor client in this process, headless, on a copy of the sample with a
// settings folder of the test's own and its watch acting at once.
class EditorClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy(KS_SAMPLE_PROJECT, mProject, std::filesystem::copy_options::recursive);
        setenv("XDG_CONFIG_HOME", (mFolder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (mFolder / "data").c_str(), 1);
        EditorClientOptions options;
        options.projectFolder = mProject.string();
        options.screenshot = (mFolder / "shot.png").string();
        options.frames = 1;
        options.theme = 0;
        options.watchLatencySeconds = 0.0;
        ASSERT_TRUE(mClient.Initialize(options));
    }

    void TearDown() override
    {
        mClient.Shutdown();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }

    // The record of a name directly in the project folder; null for none.
    const DirectoryItem* Listed(const std::string& name)
    {
        for (const auto& child : mClient.GetEditor().GetProjectListing().children) {
            if (child->name == name) {
                return child.get();
            }
        }
        return nullptr;
    }

    TempFolder mTemp;
    std::filesystem::path mFolder{mTemp.Path()};
    std::filesystem::path mProject{mFolder / "Sample"};
    EditorClient_Linux mClient;
};

TEST_F(EditorClientTest, AnOpenedProjectIsListedAndTheFileSystemLooksInIt)
{
    ASSERT_TRUE(mClient.IsProjectOpen());
    EXPECT_EQ(gFileSystem->GetProjectDirectory(), mProject.string());
    const DirectoryItem* title = Listed("Title.sne");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->relativePath, "Title.sne");
    const DirectoryItem* images = Listed("Images");
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->kind, DirectoryItem::kFolder);
    EXPECT_EQ(mClient.GetWindowTitle(), "");
    ASSERT_TRUE(mClient.Update());
    EXPECT_EQ(mClient.GetWindowTitle(), "Kestrine - Title.sne");
    EXPECT_FALSE(mClient.IsSceneEdited());
}

TEST_F(EditorClientTest, AFileWrittenByAnotherProgramIsListedOnceByTheNextFrames)
{
    ASSERT_TRUE(mClient.Update());
    const uint64_t before = mClient.GetListingGeneration();
    ASSERT_EQ(Listed("Notes.txt"), nullptr);
    std::ofstream(mProject / "Notes.txt") << "written elsewhere\n";
    ASSERT_TRUE(mClient.Update());
    EXPECT_NE(Listed("Notes.txt"), nullptr);
    EXPECT_EQ(mClient.GetListingGeneration(), before + 1) << "one listing for the batch";
    ASSERT_TRUE(mClient.Update());
    EXPECT_EQ(mClient.GetListingGeneration(), before + 1);
}

// An image saved elsewhere by renaming a new file over it: one listing, and
// its thumbnail goes, to be made again from the new file.
TEST_F(EditorClientTest, AnImageReplacedByAnotherProgramLosesItsThumbnail)
{
    // The opening's own refresh comes first: records found before it would go with it.
    ASSERT_TRUE(mClient.Update());
    const auto* images = static_cast<const FolderDescription*>(Listed("Images"));
    ASSERT_NE(images, nullptr);
    FileDescription* backdrop = nullptr;
    for (const auto& child : images->children) {
        if (child->name == "Backdrop.png") {
            backdrop = static_cast<FileDescription*>(child.get());
        }
    }
    ASSERT_NE(backdrop, nullptr);
    mClient.GetEditor().LoadThumbnailAsync(*backdrop, 128, 128);
    const_cast<ThumbnailLoader&>(mClient.GetThumbnails()->Loader()).WaitIdle();
    ASSERT_TRUE(mClient.Update());
    ASSERT_NE(backdrop->thumbnail.texture, ThumbnailRecord::kNoTexture);
    ASSERT_EQ(mClient.GetThumbnails()->CachedCount(), 1u);

    const uint64_t before = mClient.GetListingGeneration();
    std::filesystem::copy_file(mProject / "Images" / "Bag.png", mProject / "Images" / "new.tmp");
    std::filesystem::rename(mProject / "Images" / "new.tmp", mProject / "Images" / "Backdrop.png");
    ASSERT_TRUE(mClient.Update());
    EXPECT_EQ(mClient.GetListingGeneration(), before + 1);
    EXPECT_EQ(mClient.GetThumbnails()->CachedCount(), 0u);
}

TEST_F(EditorClientTest, AProjectThatDoesNotLoadLeavesNoListingBehind)
{
    ASSERT_NE(Listed("Title.sne"), nullptr);
    EXPECT_FALSE(mClient.LoadProjectWithPath((mFolder / "nowhere").string()));
    EXPECT_TRUE(mClient.GetEditor().GetProjectListing().children.empty());
    EXPECT_EQ(gFileSystem->GetProjectDirectory(), "");
}

} // namespace
} // namespace KS
