/*
 * Checks the places where the editor shell meets its surroundings: the list of popup panes and the
 * hooks through which statistics, thumbnails and textures are fetched. The hook tests first call
 * without a hook, to see that nothing happens, then install a small lambda and look at what it was
 * asked and what came back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/FileDescription.h"
#include "platform/FolderDescription.h"
#include "render/PerfStats.h"
#include "shell/EditorShellFixture.h"
#include "shell/PlayerStage.h"

namespace KS {
namespace {

class EditorUITest : public EditorShellFixture {};

// The panes of one identifier in list order, the list emptied first.
TEST_F(EditorUITest, PopupPanesAreFoundByTheirIdentifierInListOrder)
{
    StartEditor(true);
    mDriver.Frames(2);
    auto* first = new PlayerStage("Player 2", 'STG1', 1);
    auto* other = new PlayerStage("Player 3", 'STG2', 2);
    auto* second = new PlayerStage("Player 2 again", 'STG1', 1);
    // The casts give the three elements one type, which the braced list needs.
    for (Pane* pane : {static_cast<Pane*>(first), static_cast<Pane*>(other), static_cast<Pane*>(second)}) {
        mEditor.NewPopupPane(pane);
    }
    // Starts with a pane that does not match, so the result also shows that the look-up empties
    // the list before filling it.
    std::vector<Pane*> found = {other};
    mEditor.FindPopupPaneByIdentifier('STG1', found);
    EXPECT_EQ(found, (std::vector<Pane*>{first, second}));
    mEditor.FindPopupPaneByIdentifier('ACTN', found);
    EXPECT_TRUE(found.empty());
}

TEST_F(EditorUITest, PerformanceStatisticsComeFromTheHookAlone)
{
    PerfStats stats;
    EXPECT_FALSE(mEditor.QueryPerfStats(&stats));
    mEditor.Hooks().queryPerformanceStats = [](PerfStats* out) { out->cpuFrameTime = 4.5; };
    // The hook writes through its pointer, so a null one has to be turned away before the hook is
    // called.
    EXPECT_FALSE(mEditor.QueryPerfStats(nullptr));
    ASSERT_TRUE(mEditor.QueryPerfStats(&stats));
    EXPECT_EQ(stats.cpuFrameTime, 4.5);
}

} // namespace
} // namespace KS

namespace KS {
namespace {

// Kept outside the test so that the hook's lambda can reach it without a capture; the test clears
// it before use.
std::vector<std::string> sThumbnailsAsked;

// A folder holding an image, a sound, an image that has its thumbnail and a sub-folder with another image.
std::unique_ptr<FolderDescription> SmallListing()
{
    auto root = std::make_unique<FolderDescription>();
    auto add = [](FolderDescription& folder, const char* name, const char* extension) -> FileDescription& {
        auto file = std::make_unique<FileDescription>();
        file->name = name;
        file->relativePath = folder.relativePath + name;
        file->extension = extension;
        // A plain pointer back to the folder, valid only while the listing is alive.
        file->parent = &folder;
        folder.children.push_back(std::move(file));
        // The local pointer is empty after the move, so the reference is taken from the list. It
        // refers to the file itself, which stays put when the list grows.
        return static_cast<FileDescription&>(*folder.children.back());
    };
    add(*root, "a.png", "png");
    add(*root, "b.wav", "wav");
    // A texture other than none marks this image as already having its thumbnail.
    add(*root, "c.png", "png").thumbnail.texture = 7;
    auto art = std::make_unique<FolderDescription>();
    art->name = "Art";
    art->relativePath = "Art/";
    art->parent = root.get();
    add(*art, "d.jpg", "jpg");
    // Moving the pointer does not move the folder, so the parent stored in d.jpg stays right.
    root->children.push_back(std::move(art));
    return root;
}

TEST_F(EditorUITest, AFoldersThumbnailRefreshAsksTheHookForItsImagesWithoutOne)
{
    StartEditor(true);
    sThumbnailsAsked.clear();
    std::unique_ptr<FolderDescription> listing = SmallListing();
    // The refresh without a hook must not mark the images as asked for, or the second refresh
    // below would find nothing to do.
    listing->RefreshThumbnail();
    EXPECT_TRUE(sThumbnailsAsked.empty()) << "no hook, nothing asked";
    mEditor.Hooks().loadThumbnailAsync = [](FileDescription& file, int width, int height) {
        sThumbnailsAsked.push_back(file.relativePath + " " + std::to_string(width) + "x" + std::to_string(height));
    };
    listing->RefreshThumbnail();
    // The sound and the image with a thumbnail are passed over, the sub-folder is entered, and the
    // order is that of the listing.
    EXPECT_EQ(sThumbnailsAsked, (std::vector<std::string>{"a.png 128x128", "Art/d.jpg 128x128"}));
}

TEST_F(EditorUITest, AFilesTextureComesFromTheHookAtTheSizeAsked)
{
    FileDescription file;
    file.relativePath = "Images/Crate.png";
    EXPECT_EQ(mEditor.LoadTexture(file, -1, -1).handle, kNoTexture);
    mEditor.Hooks().loadFileTexture = [](const FileDescription& asked, int width, int height) {
        TextureRecord texture;
        // The handle is 3 only if the file's path reaches the hook unchanged.
        texture.handle = asked.relativePath == "Images/Crate.png" ? 3 : kNoTexture;
        texture.width = width, texture.height = height;
        return texture;
    };
    const TextureRecord texture = mEditor.LoadTexture(file, -1, -1);
    EXPECT_EQ(texture.handle, 3);
    // The shell passes the -1 on as it is and does not put a size of its own in its place.
    EXPECT_EQ(texture.width, -1);
}

} // namespace
} // namespace KS
