/*
 * Drives the snapshots pane with clicks and typing in a running editor, then checks the snapshot
 * list, the scene and the undo history behind it. The fixture stands in for the client: its hooks
 * log the indices they receive, store a plain picture and refresh the pane, and its texture
 * functions count what is made and freed. Those callbacks reach the running test through the
 * static sTest, so it must be set while they can fire. Tests usually record snapshots, click a
 * thumbnail to select one, then press a button and compare the pane with the snapshot commands.
 */
#include "panes/SnapshotsPane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EditorPaneFixture.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/SelectionCommands.h"
#include "api/SnapshotCommands.h"
#include "api/UndoCommands.h"
#include "scene/GameObject.h"
#include "shell/MainMenu.h"
#include "shell/StaticWindowPane.h"
#include "support/UndoRoundTrip.h"

namespace {

using KS::SnapshotsPane;

// The client's part, as it does it: captures record from a small picture
// of the stage and refresh the pane; thumbnails become numbered textures.
class SnapshotsPaneTest : public EditorPaneFixture {
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp and the hooks, because the capture-free lambdas below
        // dereference it.
        sTest = this;
        EditorPaneFixture::SetUp();
        mEditor.Hooks().captureSnapshot = [](int base) {
            sTest->mCaptures.push_back(base);
            const std::vector<uint8_t> pixels(16 * 8 * 4, 0x80);
            // The base index goes on to RecordSnapshot unchanged; the log lets a test check which
            // snapshot the pane named.
            RecordSnapshot(pixels.data(), 16, 8, false, 4, base);
            sTest->Pane().Refresh();
            return true;
        };
        mEditor.Hooks().updateSnapshot = [](int index) {
            sTest->mUpdates.push_back(index);
            auto* pixels = new uint8_t[16 * 8 * 4];
            std::memset(pixels, 0x40, 16 * 8 * 4);
            UpdateSnapshot(index, pixels, 16, 8);
            sTest->Pane().Refresh();
        };
        SnapshotsPane::SetTextureFunctions({[](const uint8_t*, int width, int height) {
                                                // Handles count up from 1 and are not reused within
                                                // a test, so mFreed identifies which textures went.
                                                return KS::TextureRecord{uint16_t(++sTest->mMade), width, height};
                                            },
                                            [](uint16_t handle) { sTest->mFreed.push_back(handle); }});
        Show(KS::kSnapshotsPane);
    }
    void TearDown() override
    {
        // The texture functions go before sTest is cleared; in the other order a late free would
        // call through a null pointer.
        SnapshotsPane::SetTextureFunctions({});
        sTest = nullptr;
    }
    SnapshotsPane& Pane() { return PaneOf<SnapshotsPane>(KS::kSnapshotsPane); }
    // Records directly, bypassing the capture hook, so mCaptures holds only what the pane asked
    // for. The pane is refreshed once at the end, and the two frames give it time to lay out the
    // thumbnail rectangles that ClickThumbnail reads.
    void Record(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Each picture gets its own grey: 0, 40, 80 and so on. The cast wraps from the eighth
            // picture on.
            const std::vector<uint8_t> pixels(16 * 8 * 4, uint8_t(i * 40));
            RecordSnapshot(pixels.data(), 16, 8, false, 4, -1);
        }
        Pane().Refresh();
        mDriver.Frames(2);
    }
    void ClickThumbnail(int index)
    {
        // The rectangles come from the pane's own layout, so an index is good only after a frame
        // has shown that snapshot.
        ASSERT_LT(size_t(index), Pane().GetThumbnailRects().size());
        mDriver.Click(UITestDriver::Centre(Pane().GetThumbnailRects()[size_t(index)]));
        mDriver.Frames(2);
    }
    void ClickButton(const char* label)
    {
        ImRect rect;
        ASSERT_TRUE(mDriver.FindItemRect(Pane().GetTitle(), label, &rect)) << label;
        mDriver.Click(UITestDriver::Centre(rect));
        mDriver.Frames(2);
    }
    // Moves an object every snapshot holds, so the selected one is dirty.
    void EditTheScene()
    {
        ObjectInfo info;
        const uint64_t moon = IdOf("Moon");
        // The object is described first so that the update changes x alone and writes the other
        // fields back as they were.
        DescribeObject(&info, moon);
        info.x += 5.0f;
        UpdateObjectInfo(moon, info);
        mDriver.Frames(2);
    }

    static SnapshotsPaneTest* sTest;
    std::vector<int> mCaptures;
    std::vector<int> mUpdates;
    int mMade = 0;
    std::vector<uint16_t> mFreed;
};

SnapshotsPaneTest* SnapshotsPaneTest::sTest = nullptr;

TEST_F(SnapshotsPaneTest, PlusWithTheLastOfThreeSelectedSelectsTheNewFourth)
{
    Record(3);
    ClickThumbnail(2);
    ASSERT_EQ(Pane().GetSelected(), 2);
    ClearSnapshot();
    const std::string before = mRoot.SerializedScene();
    ClickButton("+");
    // The pane passes the selected index, 2, as the base, while the new snapshot is added at the
    // end, as index 3.
    EXPECT_EQ(mCaptures, std::vector<int>{2});
    ASSERT_EQ(GetSnapshotCount(), 4);
    EXPECT_EQ(Pane().GetSelected(), 3);
    EXPECT_STREQ(GetSnapshotName(3), "Untitled Snapshot");
    EXPECT_EQ(Pane().GetThumbnails().size(), 4u);
    ClearSnapshot();
    mDriver.Frame();
    ExpectUndoRedoRoundTrip(mRoot, before);
}

// The dialog opens when another thumbnail is clicked while the selected snapshot is dirty. Apply
// updates snapshot 0 and moves to 1, Discard moves without an update, and Cancel stays on 0
// without one.
TEST_F(SnapshotsPaneTest, TheDirtyDialogAppliesDiscardsOrCancels)
{
    struct Case {
        int button;
        int selectedAfter;
        std::vector<int> updates;
    };
    for (const Case& test : {Case{0, 1, {0}}, Case{1, 1, {}}, Case{2, 0, {}}}) {
        SCOPED_TRACE(test.button);
        // The cases share one fixture, so each starts by emptying the list. Deleting index 0 works
        // at any length because the rest move down.
        while (GetSnapshotCount() > 0) {
            DeleteSnapshot(0);
        }
        mUpdates.clear();
        Record(2);
        ClickThumbnail(0);
        ASSERT_EQ(Pane().GetSelected(), 0);
        EditTheScene();
        ASSERT_TRUE(IsSnapshotDirty(0));
        ClickThumbnail(1);
        KS::ModalDialog& dialog = mEditor.GetModalDialog();
        ASSERT_TRUE(dialog.IsOpen());
        EXPECT_EQ(dialog.GetMessage(), "Apply changes to this snapshot?");
        EXPECT_EQ(dialog.GetButtons(), (std::vector<std::string>{"Apply", "Discard", "Cancel"}));
        dialog.Answer(test.button);
        mDriver.Frames(2);
        EXPECT_EQ(Pane().GetSelected(), test.selectedAfter);
        EXPECT_EQ(mUpdates, test.updates);
        // Whatever the answer, the pane must not keep the postponed click, or it could act on it
        // later.
        EXPECT_FALSE(Pane().IsPending());
        mDriver.Frames(2);
    }
}

TEST_F(SnapshotsPaneTest, ClickingTheSelectedOrTheSpaceBelowDeselects)
{
    Record(2);
    ClickThumbnail(1);
    // The first click selects index 1 and the second, on the same thumbnail, takes the selection
    // away.
    ClickThumbnail(1);
    EXPECT_EQ(Pane().GetSelected(), -1);
    ClickThumbnail(0);
    const ImRect last = Pane().GetThumbnailRects().back();
    // Sixty points below the last thumbnail also clears its name field, which other tests hit 10
    // points below the picture.
    mDriver.Click(ImVec2(last.GetCenter().x, last.Max.y + 60.0f));
    mDriver.Frames(2);
    EXPECT_EQ(Pane().GetSelected(), -1);
}

TEST_F(SnapshotsPaneTest, DeletingTheLastClearsTheSelectionAndAMiddleOneSelectsItsSuccessor)
{
    Record(3);
    ClickThumbnail(1);
    ClearSnapshot();
    const std::string shown = mRoot.SerializedScene();
    ClickButton("-");
    ASSERT_EQ(GetSnapshotCount(), 2);
    ClearSnapshot();
    ExpectUndoRedoRoundTrip(mRoot, shown);
    // Selects through the command, not a click, so the next check also shows that the pane follows
    // a selection made outside it.
    SelectSnapshot(1);
    EXPECT_EQ(Pane().GetSelected(), 1);
    EXPECT_EQ(Pane().GetThumbnails().size(), 2u);
    // Index 1 is now the last of two, so no successor can take its place and the selection becomes
    // -1.
    ClickButton("-");
    EXPECT_EQ(GetSnapshotCount(), 1);
    EXPECT_EQ(Pane().GetSelected(), -1);
    // The textures go only once the frames that drew them are past.
    EXPECT_EQ(mFreed.size(), 2u);
}

// Which objects a snapshot holds is no undo step: the buttons change only that.
// Undo brings a deleted snapshot back in front of the one shown: the pane follows the one shown,
// and "Update Snapshot" records that one, leaving the returned one as it was.
TEST_F(SnapshotsPaneTest, AfterUndoOfADeletionTheSelectionAndItsUpdateStayOnTheSnapshotShown)
{
    const uint64_t moon = IdOf("Moon");
    const auto moonX = [moon] {
        ObjectInfo info;
        DescribeObject(&info, moon);
        return info.x;
    };
    // Snapshot A is recorded with the object at its first x and B after it has moved by 5, so the
    // object's x tells which snapshot the scene shows.
    const float xOfA = moonX();
    Record(1);
    EditTheScene();
    const float xOfB = moonX();
    Record(1);
    ASSERT_NE(xOfA, xOfB);
    // B's index goes from 1 to 0 and back to 1 in this test, so it is tracked by its identifier.
    const uint64_t b = GetSnapshotIdentifier(1);
    ClickThumbnail(0);
    ClickButton("-");
    ASSERT_EQ(GetSnapshotCount(), 1);
    ASSERT_EQ(Pane().GetSelected(), 0) << "the next one, B, takes the deleted one's place";
    ASSERT_EQ(moonX(), xOfB);

    // The client maps the shortcut's key as its UI starts.
    mDriver.KeyDown(ImGuiKey_Z);
    mDriver.KeyUp(ImGuiKey_Z);
    mDriver.PressChord(KS::MainMenu::KeyIndexOf('Z'), true, false);
    mDriver.Frames(2);
    ASSERT_EQ(GetSnapshotCount(), 2);
    EXPECT_EQ(FindSnapshotIndex(b), 1) << "A is back in front";
    EXPECT_EQ(Pane().GetSelected(), 1) << "the outline is on B, which the scene shows";

    ClickButton("Update Snapshot");
    EXPECT_EQ(mUpdates, std::vector<int>{1});
    // Had the update gone to index 0, A would now hold B's position, since the scene was showing B
    // at that moment.
    SelectSnapshot(0);
    EXPECT_EQ(moonX(), xOfA) << "A's recorded state is its own";
    ClearSnapshot();
}

TEST_F(SnapshotsPaneTest, TheObjectButtonsChangeWhatTheSelectedSnapshotHoldsWithNoStep)
{
    Record(2);
    ClickThumbnail(1);
    const uint64_t moon = IdOf("Moon");
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    uint64_t identifier = 0;
    for (int i = 0; i < count; ++i) {
        // Snapshots are asked about an object by its persistentId, while selection uses the id, so
        // the list is searched for the record that links the two.
        identifier = records[i].id == moon ? records[i].persistentId : identifier;
    }
    ASSERT_NE(identifier, 0u);
    ASSERT_TRUE(IsObjectInSnapshot(identifier, 1));
    SetSelected(moon);
    mDriver.Frames(2);
    // The checkpoint is closed before the depth is read and again after each press, so that a step
    // still being gathered would be counted.
    CloseUndoCheckpoint();
    const int depth = UndoDepth();
    struct Case {
        const char* button;
        bool held;
    };
    // The object starts out held and each press reverses that: out, in, out. A button that did
    // nothing would therefore fail its check.
    for (const Case& press : {Case{"Remove Selected Objects", false}, Case{"Add Selected Objects", true},
                              Case{"Remove All", false}}) {
        ClickButton(press.button);
        CloseUndoCheckpoint();
        EXPECT_EQ(IsObjectInSnapshot(identifier, 1), press.held) << press.button;
        EXPECT_TRUE(IsObjectInSnapshot(identifier, 0)) << press.button << ": only the selected snapshot changes";
        EXPECT_EQ(UndoDepth(), depth) << press.button;
    }
}

TEST_F(SnapshotsPaneTest, ThumbnailsFillRowsByTheFirstOnesWidth)
{
    // Two thumbnails need 2 * 150 + 8 = 308 of the 400 points, while three would need 466. The
    // other two calls show that a row holds at least one, even when the thumbnail is too wide or
    // has no width to divide by.
    EXPECT_EQ(SnapshotsPane::ThumbnailsPerRow(400.0f, 150.0f, 8.0f), 2);
    EXPECT_EQ(SnapshotsPane::ThumbnailsPerRow(100.0f, 150.0f, 8.0f), 1);
    EXPECT_EQ(SnapshotsPane::ThumbnailsPerRow(400.0f, 0.0f, 0.0f), 1);
}

TEST_F(SnapshotsPaneTest, ASnapshotWithoutAPictureOrTexturesShowsThePlaceholder)
{
    // The first snapshot has no picture. The second has one but no function to make a texture from
    // it, so both ways of lacking a texture are covered.
    RecordSnapshot(nullptr, 0, 0, false, 4, -1);
    SnapshotsPane::SetTextureFunctions({});
    Record(1);
    ASSERT_EQ(Pane().GetThumbnails().size(), 2u);
    for (const SnapshotsPane::SnapshotData& thumbnail : Pane().GetThumbnails()) {
        EXPECT_EQ(thumbnail.handle, KS::kNoTexture);
        EXPECT_EQ(thumbnail.width, SnapshotsPane::kPlaceholderWidth);
        EXPECT_EQ(thumbnail.height, SnapshotsPane::kPlaceholderHeight);
    }
    ASSERT_EQ(Pane().GetThumbnailRects().size(), 2u);
    EXPECT_EQ(Pane().GetThumbnailRects()[0].GetWidth(), 150.0f);
}

TEST_F(SnapshotsPaneTest, ANameTypedInTheFieldIsOneStepOnEnter)
{
    Record(1);
    const std::string before = mRoot.SerializedScene();
    const ImRect thumbnail = Pane().GetThumbnailRects()[0];
    // The name field lies just under the picture, so the click lands 10 points below its bottom
    // edge.
    mDriver.Click(ImVec2(thumbnail.GetCenter().x, thumbnail.Max.y + 10.0f));
    TypeOver("Night");
    EXPECT_STREQ(GetSnapshotName(0), "Night");
    EXPECT_EQ(Pane().GetThumbnails()[0].name, "Night");
    ExpectUndoRedoRoundTrip(mRoot, before);
}

// Undo and redo change the snapshots without refreshing the pane: the next
// frame shows them as they are, and a selection past the list goes.
TEST_F(SnapshotsPaneTest, UndoAndRedoOfANameAndARecordReachTheThumbnails)
{
    Record(2);
    ClickThumbnail(1);
    const ImRect second = Pane().GetThumbnailRects()[1];
    mDriver.Click(ImVec2(second.GetCenter().x, second.Max.y + 10.0f));
    TypeOver("Night");
    ASSERT_EQ(Pane().GetThumbnails()[1].name, "Night");
    // The steps come off in reverse: this Undo takes back the name, and the next one takes back
    // the second recording, which leaves selected index 1 past the end.
    Undo();
    mDriver.Frame();
    EXPECT_EQ(Pane().GetThumbnails()[1].name, "Untitled Snapshot");
    Undo();
    mDriver.Frame();
    EXPECT_EQ(Pane().GetThumbnails().size(), 1u);
    EXPECT_EQ(Pane().GetSelected(), -1);
    Redo();
    Redo();
    mDriver.Frame();
    ASSERT_EQ(Pane().GetThumbnails().size(), 2u);
    EXPECT_EQ(Pane().GetThumbnails()[1].name, "Night");
    // The thumbnail was dropped with the undone recording, so after the redo it must have a
    // texture again and not the placeholder.
    EXPECT_NE(Pane().GetThumbnails()[1].handle, KS::kNoTexture);
}

} // namespace
