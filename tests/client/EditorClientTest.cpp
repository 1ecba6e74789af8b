/*
 * Runs the editor client on an open project and checks that its view of the project folder keeps
 * up with the disk. The tests change files behind the client's back, call Update so that it can
 * notice, then look at the listing, the listing's generation number and the thumbnail cache.
 * Others open a scene or a project that cannot be read and check what is left: the listing, the
 * project directory, the alert's text and the drawn editor.
 */
#include "client/EditorClient_Linux.h"
#include "client/SampleClientFixture.h"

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

// Listed searches the top level only, so a file inside Images has to be found through that
// folder's children. The pointer is borrowed from the listing: after an Update that lists the
// project again, call Listed again instead of keeping it.
class EditorClientTest : public SampleClientFixture {
protected:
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
    // The title follows with the first Update, so it is still empty right after opening.
    EXPECT_EQ(mClient.GetWindowTitle(), "");
    ASSERT_TRUE(mClient.Update());
    EXPECT_EQ(mClient.GetWindowTitle(), "Kestrine - Title.sne");
    EXPECT_FALSE(mClient.IsSceneEdited());
}

TEST_F(EditorClientTest, AFileWrittenByAnotherProgramIsListedOnceByTheNextFrames)
{
    // This frame takes in the refresh that opening the project leaves behind; the generation read
    // next then counts only what the new file causes.
    ASSERT_TRUE(mClient.Update());
    const uint64_t before = mClient.GetListingGeneration();
    ASSERT_EQ(Listed("Notes.txt"), nullptr);
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // Update looks.
    std::ofstream(mProject / "Notes.txt") << "written elsewhere\n";
    ASSERT_TRUE(mClient.Update());
    EXPECT_NE(Listed("Notes.txt"), nullptr);
    EXPECT_EQ(mClient.GetListingGeneration(), before + 1) << "one listing for the batch";
    // A frame with nothing new on disk must not list again, so the generation stays at before + 1.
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
    // The order matters: the request is asynchronous, WaitIdle lets the loader finish it, and the
    // texture is looked at only after the Update that follows.
    mClient.GetEditor().LoadThumbnailAsync(*backdrop, 128, 128);
    const_cast<ThumbnailLoader&>(mClient.GetThumbnails()->Loader()).WaitIdle();
    ASSERT_TRUE(mClient.Update());
    ASSERT_NE(backdrop->thumbnail.texture, ThumbnailRecord::kNoTexture);
    ASSERT_EQ(mClient.GetThumbnails()->CachedCount(), 1u);

    const uint64_t before = mClient.GetListingGeneration();
    // Both steps happen between two frames, so the new name and the replaced file count as one
    // batch and raise the generation by one. The backdrop pointer is not used from here on, as the
    // new listing may have dropped its record.
    std::filesystem::copy_file(mProject / "Images" / "Bag.png", mProject / "Images" / "new.tmp");
    std::filesystem::rename(mProject / "Images" / "new.tmp", mProject / "Images" / "Backdrop.png");
    ASSERT_TRUE(mClient.Update());
    EXPECT_EQ(mClient.GetListingGeneration(), before + 1);
    EXPECT_EQ(mClient.GetThumbnails()->CachedCount(), 0u);
}

TEST_F(EditorClientTest, AProjectThatDoesNotLoadLeavesNoListingBehind)
{
    ASSERT_NE(Listed("Title.sne"), nullptr);
    // A folder without its project file changes nothing.
    EXPECT_FALSE(mClient.LoadProjectWithPath((mFolder / "nowhere").string()));
    EXPECT_TRUE(mClient.IsProjectOpen());
    ASSERT_NE(Listed("Title.sne"), nullptr);
    // Here the project file exists but cannot be read. Unlike the missing folder above, this
    // attempt costs the project that was open: its listing and directory are both gone afterwards.
    std::filesystem::create_directory(mFolder / "Broken");
    std::ofstream(mFolder / "Broken" / "Broken.ksp") << "damaged";
    EXPECT_FALSE(mClient.LoadProjectWithPath((mFolder / "Broken").string()));
    EXPECT_FALSE(mClient.IsProjectOpen());
    EXPECT_TRUE(mClient.GetEditor().GetProjectListing().children.empty());
    EXPECT_EQ(gFileSystem->GetProjectDirectory(), "");
}

// A damaged project and an empty scene: each alert says why, as the log
// did; and the stage of the project that went shows nothing once the alert is gone.
TEST_F(EditorClientTest, AFailedOpenSaysWhyAndLeavesTheStageClear)
{
    // Opening the stream creates the file, and nothing is written, so the scene has zero bytes.
    std::ofstream(mProject / "Empty.sne", std::ios::binary).flush();
    EXPECT_FALSE(mClient.OpenSceneFile((mProject / "Empty.sne").string()));
    const std::string scene = mClient.GetEditor().GetModalDialog().GetMessage();
    EXPECT_EQ(scene, "The scene \u201cEmpty.sne\u201d could not be opened: Scene file Empty.sne is empty and was "
                     "not loaded.");
    // Dismissed so that the next message read belongs to the project's failure; the scene's text
    // was already copied into a string.
    mClient.GetEditor().GetModalDialog().Answer(0);

    std::filesystem::create_directory(mFolder / "Broken");
    std::ofstream(mFolder / "Broken" / "Broken.ksp") << "damaged";
    EXPECT_FALSE(mClient.LoadProjectWithPath((mFolder / "Broken").string()));
    const std::string project = mClient.GetEditor().GetModalDialog().GetMessage();
    // Only the file name and the fixed wording are matched, which leaves the reason after the
    // colon free; the whole message is printed if this fails.
    EXPECT_NE(project.find("Broken.ksp\u201d could not be opened: "), std::string::npos) << project;
    mClient.GetEditor().GetModalDialog().Answer(0);
    // The alert has been answered, so this frame draws the editor without it before the picture is
    // compared.
    ASSERT_TRUE(mClient.Update());
    EXPECT_TRUE(ShotMatches("editor_after_failed_open.png"));
}

} // namespace
} // namespace KS
