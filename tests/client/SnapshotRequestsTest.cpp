/*
 * The tests queue captures and updates on a SnapshotRequests, then play the render system by
 * handing Complete a flat grey picture. Each finished screenshot answers the oldest waiting
 * request: a capture adds a snapshot, an update replaces a picture, and a request with a receiver
 * passes the pixels on and leaves the scene alone. Grey levels differ between screenshots, so a
 * pixel shows which one ended up where. The outcome is read from the scene, from mChanged and from
 * the shared sReceived.
 */
#include "client/SnapshotRequests.h"

#include <gtest/gtest.h>

#include <vector>

#include "assets/ImageAsset.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace KS {
namespace {

struct Received {
    int calls = 0;
    int width = 0;
    int height = 0;
    int channels = 0;
    uint8_t first = 0;
};
// Receive is passed as a plain function and can carry no state, so its results go here. The
// fixture's constructor resets them for each test.
Received sReceived;

void Receive(const uint8_t* pixels, int width, int height, int channels)
{
    // The count carries over while the other fields are overwritten, so a second call would be
    // noticed.
    sReceived = Received{sReceived.calls + 1, width, height, channels, pixels[0]};
}

// Requests answered as the render system answers them, on a scene of two objects.
class SnapshotRequestsTest : public ::testing::Test {
protected:
    SnapshotRequestsTest()
    {
        sReceived = Received();
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(mRoot.SelectEmptyScene());
        mRoot.AddObject("Hero", 0.0f, 0.0f);
        mRoot.AddObject("Door", 100.0f, 0.0f);
    }

    // A screenshot of one grey level.
    void Finish(uint8_t grey, int width = 300, int height = 200)
    {
        const std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, grey);
        mChanged = mRequests.Complete(pixels.data(), width, height);
    }

    Scene& TheScene() const { return *mRoot.Scene(); }
    // The first pixel of snapshot index's picture, and its size.
    const ImageAsset::Image& Picture(int index) const
    {
        // Static, so that a reference to it can be returned when the snapshot has no picture; its
        // pixels then read as null.
        static const ImageAsset::Image none;
        Handle<ImageAsset> image = TheScene().GetSnapshotImage(TheScene().GetSnapshotIdentifier(index));
        return image.Valid() ? image->GetImage() : none;
    }

    EditorTestRoot mRoot;
    SnapshotRequests mRequests;
    // Stands for a renderer that agrees to take the screenshot; a request whose ask returns false
    // is not queued.
    const SnapshotRequests::Ask mAccept = [] { return true; };
    bool mChanged = false;
};

TEST_F(SnapshotRequestsTest, ACaptureRecordsASnapshotWithAThumbnail150Wide)
{
    mRequests.Capture(-1, nullptr, mAccept);
    Finish(0x40);
    EXPECT_TRUE(mChanged);
    ASSERT_EQ(TheScene().GetSnapshotCount(), 1);
    // The width is fixed and the height keeps the proportions: 300 by 200 is halved to 150 by 100.
    EXPECT_EQ(Picture(0).width, 150);
    EXPECT_EQ(Picture(0).height, 100);
    ASSERT_NE(Picture(0).pixels, nullptr);
    EXPECT_EQ(Picture(0).pixels[0], 0x40);
}

TEST_F(SnapshotRequestsTest, AnUpdateReplacesThePictureOfItsSnapshotAndAddsNone)
{
    mRequests.Capture(-1, nullptr, mAccept);
    Finish(0x40);
    mRequests.Update(0, mAccept);
    Finish(0xC0, 600, 300);
    EXPECT_TRUE(mChanged);
    ASSERT_EQ(TheScene().GetSnapshotCount(), 1);
    EXPECT_EQ(Picture(0).width, 150);
    // 600 by 300 is reduced to a quarter, giving 150 by 75, so the height follows the new
    // screenshot and not the old thumbnail.
    EXPECT_EQ(Picture(0).height, 75);
    EXPECT_EQ(Picture(0).pixels[0], 0xC0);
}

// The thumbnail would adopt the copy; with no snapshot to take it the copy is freed, not lost.
TEST_F(SnapshotRequestsTest, AnUpdateOfASnapshotThatIsGoneChangesNothingAndKeepsNoPixels)
{
    // The scene has no snapshots, so index 3 finds nothing by the time the screenshot arrives.
    mRequests.Update(3, mAccept);
    Finish(0x50);
    EXPECT_EQ(TheScene().GetSnapshotCount(), 0);
}

TEST_F(SnapshotRequestsTest, APendingScreenshotTakesThePixelsAloneAndRecordsNothing)
{
    mRequests.Capture(-1, &Receive, mAccept);
    Finish(0x77, 64, 32);
    EXPECT_FALSE(mChanged);
    EXPECT_EQ(sReceived.calls, 1);
    // The receiver gets the full 64 by 32 picture and not a thumbnail.
    EXPECT_EQ(sReceived.width, 64);
    EXPECT_EQ(sReceived.height, 32);
    EXPECT_EQ(sReceived.channels, 4);
    EXPECT_EQ(sReceived.first, 0x77);
    EXPECT_EQ(TheScene().GetSnapshotCount(), 0);
}

TEST_F(SnapshotRequestsTest, TwoRequestsCompleteEachToItsOwnAndARefusedOneIsDropped)
{
    mRequests.Capture(-1, nullptr, mAccept);
    Finish(0x10);
    // An update and a capture wait together with a refused request between them. If the refusal
    // left an entry behind, the next screenshots would reach the wrong requests.
    EXPECT_TRUE(mRequests.Update(0, mAccept));
    EXPECT_FALSE(mRequests.Capture(-1, &Receive, [] { return false; })) << "the refusal is told";
    EXPECT_TRUE(mRequests.Capture(0, nullptr, mAccept));
    EXPECT_EQ(mRequests.Pending(), 2u);
    // This answers the update, the older of the two, so the count stays at one and the first
    // picture changes.
    Finish(0x20);
    EXPECT_EQ(TheScene().GetSnapshotCount(), 1) << "the update stayed an update";
    EXPECT_EQ(Picture(0).pixels[0], 0x20);
    // This answers the capture, which adds the second snapshot.
    Finish(0x30);
    ASSERT_EQ(TheScene().GetSnapshotCount(), 2);
    EXPECT_EQ(Picture(1).pixels[0], 0x30);
    EXPECT_EQ(sReceived.calls, 0);
    // With the queue empty, a screenshot is ignored and reported as no change.
    Finish(0x40);
    EXPECT_FALSE(mChanged) << "nothing was waiting";
    EXPECT_EQ(TheScene().GetSnapshotCount(), 2);
}

} // namespace
} // namespace KS
