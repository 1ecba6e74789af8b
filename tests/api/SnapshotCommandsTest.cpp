/*
 * Runs the snapshot commands on a scene of three objects and checks thumbnails, undo, selection
 * and membership. Commands that record a step are checked by serializing the scene before them and
 * comparing it after an undo and a redo. Snapshots are addressed by index; a new one goes to the
 * end and a deletion moves the later ones down. Pixel buffers follow two rules: a recording reads
 * a buffer that stays the caller's, while an update takes over a new[] array.
 */
#include "api/SnapshotCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "assets/ImageAsset.h"
#include "assets/ImageDecoder.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/Snapshot.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::Handle;

// A scene of three objects, the first two in a snapshot of their own.
class SnapshotCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mDoor = mRoot.AddObject("Door", 10, 20);
        mKey = mRoot.AddObject("Key", 30, 40);
        mLamp = mRoot.AddObject("Lamp", 50, 60);
    }
    // A new[] picture of one grey value.
    static uint8_t* Picture(int width, int height, int channels, uint8_t grey)
    {
        const size_t bytes = size_t(width) * size_t(height) * size_t(channels);
        uint8_t* pixels = new uint8_t[bytes];
        std::memset(pixels, grey, bytes);
        return pixels;
    }
    // Clears the results first, so that a command which writes nothing reads as "no thumbnail" and
    // not as values left from an earlier call.
    static void Thumbnail(int index, int& width, int& height, const uint8_t*& pixels)
    {
        width = height = 0;
        pixels = nullptr;
        GetSnapshotImage(index, &pixels, &width, &height);
    }
    // Fills the picture with 0x40, a value that later tests look for to recognise the old
    // thumbnail. An empty picture is passed as null, and a base of -1 means that no other snapshot
    // supplies the objects.
    void Record(int width, int height, int channels, int base = -1)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(channels), 0x40);
        RecordSnapshot(pixels.empty() ? nullptr : pixels.data(), width, height, false, channels, base);
    }
    // Undo then redo of the last step give back the scene's bytes before and after it.
    void ExpectExactUndo(const std::string& before) const
    {
        SCOPED_TRACE(GetLastUndoOperation());
        // Has to be read before the undo. The helper ends with a redo, so callers carry on with
        // the command's result in place.
        const std::string after = mRoot.SerializedScene();
        Undo();
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
        Redo();
        EXPECT_EQ(EditorTestRoot::Difference(after, mRoot.SerializedScene()), "");
    }

    EditorTestRoot mRoot;
    Handle<KS::GameObject> mDoor;
    Handle<KS::GameObject> mKey;
    Handle<KS::GameObject> mLamp;
};

TEST_F(SnapshotCommandsTest, ThumbnailsAre150WideAndAtLeastOneRowHigh)
{
    struct Case {
        int width;
        int height;
        int thumbnailHeight;  // 0: none
    };
    // The height is 150 * height / width rounded down: 150 * 720 / 1280 = 84.375 gives 84 and 150
    // * 600 / 800 = 112.5 gives 112. For 4000 x 1 the result of 0.0375 is raised to 1. A zero side
    // gives no thumbnail.
    const Case cases[] = {{1280, 720, 84}, {800, 600, 112}, {1366, 768, 84}, {4000, 1, 1}, {0, 0, 0}, {640, 0, 0}};
    int index = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height));
        Record(test.width, test.height, 4);
        ASSERT_EQ(GetSnapshotCount(), index + 1) << "recorded with or without a picture";
        int width = 0;
        int height = 0;
        const uint8_t* pixels = nullptr;
        Thumbnail(index, width, height, pixels);
        EXPECT_EQ(width, test.thumbnailHeight == 0 ? 0 : 150);
        EXPECT_EQ(height, test.thumbnailHeight);
        ++index;
    }
    for (int channels : {0, 5}) {
        // Holds 16,384 bytes, while five channels would need 20,480, so the channel count must be
        // refused before the pixels are read.
        uint8_t pixels[64 * 64 * 4] = {};
        RecordSnapshot(pixels, 64, 64, false, channels, -1);
        int width = 0;
        int height = 0;
        const uint8_t* out = nullptr;
        Thumbnail(GetSnapshotCount() - 1, width, height, out);
        EXPECT_EQ(out, nullptr) << channels << " channels";
    }
}

TEST_F(SnapshotCommandsTest, RecordDeleteUpdateAndRenameUndoExactly)
{
    std::string before = mRoot.SerializedScene();
    Record(64, 32, 4);
    EXPECT_STREQ(GetSnapshotName(0), "Untitled Snapshot");
    EXPECT_STREQ(GetLastUndoOperation(), "Record Snapshot");
    ExpectExactUndo(before);

    mDoor->SetLocalPosition(KS::Vector2(99, 99));
    // Taken again after the move, because the move is not part of the update's step and an undo
    // leaves it in place.
    before = mRoot.SerializedScene();
    // The array passes to the command, so nothing is deleted here. A square picture gives 150 rows
    // where the recorded 64 x 32 gave 75, so the height shows which picture is in use.
    UpdateSnapshot(0, Picture(64, 64, 4, 0xFF), 64, 64);
    EXPECT_STREQ(GetLastUndoOperation(), "Update Snapshot");
    int width = 0;
    int height = 0;
    const uint8_t* pixels = nullptr;
    Thumbnail(0, width, height, pixels);
    EXPECT_EQ(height, 150);
    ExpectExactUndo(before);  // the thumbnail too
    // The helper left the update redone, so the record holds the position the door was moved to
    // and not the recorded 10.
    EXPECT_EQ(mRoot.Scene()->GetSnapshot(0)->GetRecords().at(0).position.x, 99.0f);

    before = mRoot.SerializedScene();
    SetSnapshotName(0, "Open");
    EXPECT_STREQ(GetSnapshotName(0), "Open");
    EXPECT_STREQ(GetLastUndoOperation(), "Rename Snapshot");
    ExpectExactUndo(before);
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    SetSnapshotName(0, "Open");
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps + 1) << "the same name is still a step";
    // A null name is ignored, unlike the repeated name above, which counts as a change.
    SetSnapshotName(0, nullptr);
    EXPECT_STREQ(GetSnapshotName(0), "Open");

    Record(64, 32, 4);
    Record(64, 32, 4);
    // Names the middle one of three, so that finding "Second" at index 0 after the deletion shows
    // that the later snapshots moved down.
    SetSnapshotName(1, "Second");
    before = mRoot.SerializedScene();
    DeleteSnapshot(0);
    EXPECT_EQ(GetSnapshotCount(), 2);
    EXPECT_STREQ(GetSnapshotName(0), "Second");
    EXPECT_STREQ(GetLastUndoOperation(), "Delete Snapshot");
    ExpectExactUndo(before);
}

TEST_F(SnapshotCommandsTest, AnUpdateWithoutAPictureKeepsTheOldThumbnail)
{
    Record(64, 32, 4);
    // A buffer comes along, but its size describes no picture. The old thumbnail must remain: 150
    // * 32 / 64 = 75 rows of 0x40, not 0x11.
    for (int size : {0, -5}) {
        UpdateSnapshot(0, Picture(4, 4, 4, 0x11), size, size);  // ASan: the buffer is freed on this path
        int width = 0;
        int height = 0;
        const uint8_t* pixels = nullptr;
        Thumbnail(0, width, height, pixels);
        EXPECT_EQ(height, 75);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels[0], 0x40);
    }
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    // With a single snapshot, 7 and -1 name none, and a refused update leaves no step behind.
    UpdateSnapshot(7, Picture(4, 4, 4, 0x11), 4, 4);
    UpdateSnapshot(-1, nullptr, 4, 4);
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps);
}

TEST_F(SnapshotCommandsTest, SelectingShowsTheSnapshotAndClearingPutsTheSceneBack)
{
    Record(64, 32, 4);
    mDoor->SetLocalPosition(KS::Vector2(1, 2));
    const std::string moved = mRoot.SerializedScene();
    EXPECT_TRUE(IsSnapshotDirty(0));
    // The snapshot was recorded with the door at x = 10 and the door then moved to 1. Selecting
    // shows 10 while the arrangement with 1 is kept aside, and clearing brings the 1 back.
    SelectSnapshot(0);
    EXPECT_EQ(mDoor->GetLocalPosition().x, 10.0f);
    EXPECT_FALSE(IsSnapshotDirty(0));
    ClearSnapshot();
    EXPECT_EQ(mDoor->GetLocalPosition().x, 1.0f);
    // Selecting -1 shows no snapshot but still keeps the present arrangement, so the move to 5
    // below is undone by the clearing.
    SelectSnapshot(-1);
    mDoor->SetLocalPosition(KS::Vector2(5, 5));
    ClearSnapshot();
    EXPECT_EQ(mDoor->GetLocalPosition().x, 1.0f) << "-1 only kept the arrangement";
    EXPECT_FALSE(IsSnapshotDirty(3));
}

TEST_F(SnapshotCommandsTest, MembershipFollowsTheSelection)
{
    Record(64, 32, 4);
    // Recording without a base took in the scene's objects, so the snapshot is emptied to let
    // membership start from nothing.
    RemoveAllObjectsFromSnapshot(0);
    EXPECT_FALSE(IsObjectInSnapshot(mDoor->GetIdentifier(), 0));
    ClearSelected();
    AddSelectedGameObjectsToSnapshot(0);
    EXPECT_FALSE(IsObjectInSnapshot(mDoor->GetIdentifier(), 0));
    SetSelected(mDoor->GetUniqueID());
    AddSelected(mKey->GetUniqueID());
    AddSelectedGameObjectsToSnapshot(0);
    // Adding the same selection again must not double the members; the snapshot recorded from this
    // one below has two records.
    AddSelectedGameObjectsToSnapshot(0);
    EXPECT_TRUE(IsObjectInSnapshot(mDoor->GetIdentifier(), 0));
    EXPECT_TRUE(IsObjectInSnapshot(mKey->GetIdentifier(), 0));
    EXPECT_FALSE(IsObjectInSnapshot(mLamp->GetIdentifier(), 0));
    EXPECT_FALSE(IsObjectInSnapshot(mDoor->GetIdentifier(), -1));
    Record(64, 32, 4, 0);
    EXPECT_EQ(mRoot.Scene()->GetSnapshot(1)->GetRecords().size(), 2u) << "recorded from the base's objects";
    // Replaces the selection of two objects by the key alone, so the door has to survive the
    // removal.
    SetSelected(mKey->GetUniqueID());
    RemoveSelectedGameObjectsFromSnapshot(0);
    EXPECT_TRUE(IsObjectInSnapshot(mDoor->GetIdentifier(), 0));
    EXPECT_FALSE(IsObjectInSnapshot(mKey->GetIdentifier(), 0));
}

TEST_F(SnapshotCommandsTest, AScreenshotPNGDecodesToItsInput)
{
    std::vector<uint8_t> pixels(5 * 3 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Steps of 7 give 60 different byte values, wrapping past 255 on the way, so a swapped
        // channel, row or column would show in the comparison.
        pixels[i] = uint8_t(i * 7);
    }
    uint8_t* png = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(CompressScreenshotPNG(pixels.data(), 5, 3, 4, &png, &size));
    KS::ImageDecoder::Result decoded = KS::ImageDecoder::Decode(png, size_t(size));
    // The two buffers are released differently: the PNG is a new[] array, while the decoded pixels
    // go back through free(), as the result's release field states.
    delete[] png;
    ASSERT_EQ(decoded.width, 5);
    ASSERT_EQ(decoded.height, 3);
    EXPECT_EQ(std::vector<uint8_t>(decoded.pixels, decoded.pixels + pixels.size()), pixels);
    ASSERT_EQ(decoded.release, KS::ImageDecoder::Release::kFree);
    std::free(decoded.pixels);
    for (int side : {0, KS::ImageDecoder::kMaxDimension + 1}) {
        // Any non-null address will do. It is never read, and finding null afterwards proves that
        // the failing call reset the output itself.
        png = reinterpret_cast<uint8_t*>(&size);
        EXPECT_FALSE(CompressScreenshotPNG(pixels.data(), side, 1, 4, &png, &size));
        EXPECT_EQ(png, nullptr);
        EXPECT_EQ(size, 0);
    }
}

} // namespace
