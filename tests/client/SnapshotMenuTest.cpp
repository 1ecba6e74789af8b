#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/SnapshotCommands.h"
#include "api/UndoCommands.h"
#include "client/SampleClientFixture.h"
#include "panes/SnapshotsPane.h"
#include "shell/MainMenu.h"
#include "shell/StaticWindowPane.h"

namespace KS {
namespace {

// The Edit menu's snapshot items in the headless client: captures come back
// from the stage's screenshot a frame or so later, as in the window.
class SnapshotMenuTest : public SampleClientFixture {
protected:
    EditorUI& Editor() { return mClient.GetEditor(); }
    SnapshotsPane& Pane() { return *dynamic_cast<SnapshotsPane*>(Editor().GetStaticPane(kSnapshotsPane)); }
    bool Enabled(const char* title) { return MainMenu::IsEnabled(*MainMenu::Find("Edit", title), Editor()); }
    void Choose(const char* title)
    {
        const MainMenu::Item* item = MainMenu::Find("Edit", title);
        ASSERT_NE(item, nullptr) << title;
        ASSERT_TRUE(MainMenu::IsEnabled(*item, Editor())) << title;
        item->command(Editor());
    }
    // Frames until the condition holds; false when it did not within a bound.
    bool FramesUntil(const std::function<bool()>& condition)
    {
        for (int frame = 0; frame < 20 && !condition(); ++frame) {
            EXPECT_TRUE(mClient.Update());
        }
        return condition();
    }
    const uint8_t* Picture(int index)
    {
        const uint8_t* pixels = nullptr;
        int width = 0, height = 0;
        GetSnapshotImage(index, &pixels, &width, &height);
        return pixels;
    }
};

TEST_F(SnapshotMenuTest, UpdateAndDeleteWaitForASnapshotSelectedInTheOpenPaneAndActOnIt)
{
    // After the first start's layout, which leaves the pane closed.
    ASSERT_TRUE(mClient.Update());
    Editor().Window_Show(kSnapshotsPane);
    ASSERT_TRUE(mClient.Update());
    ASSERT_TRUE(Pane().IsOpen());
    EXPECT_TRUE(Enabled("Capture Snapshot"));
    // Two snapshots of a small picture: a capture through the stage is the
    // snapshot requests' own test, and each costs frames.
    const std::vector<uint8_t> picture(16 * 8 * 4, 0x80);
    RecordSnapshot(picture.data(), 16, 8, false, 4, -1);
    RecordSnapshot(picture.data(), 16, 8, false, 4, -1);
    ASSERT_TRUE(mClient.Update());
    ASSERT_EQ(Pane().GetThumbnails().size(), 2u);
    EXPECT_FALSE(Enabled("Update Snapshot")) << "none selected";
    EXPECT_FALSE(Enabled("Delete Snapshot"));

    Pane().ClickThumbnail(0);
    ASSERT_EQ(Pane().GetSelected(), 0);
    const uint8_t* before = Picture(0);
    Choose("Update Snapshot");
    ASSERT_TRUE(FramesUntil([&] { return Picture(0) != before; })) << "the selected snapshot was not updated";
    EXPECT_STREQ(GetLastUndoOperation(), "Update Snapshot");

    SetSnapshotName(1, "Night");
    Choose("Delete Snapshot");
    ASSERT_EQ(GetSnapshotCount(), 1);
    EXPECT_STREQ(GetSnapshotName(0), "Night");
    EXPECT_EQ(Pane().GetSelected(), 0) << "the one that moved into its place";
    Undo();
    EXPECT_EQ(GetSnapshotCount(), 2);

    // Closed, the pane's selection is no target for the menu.
    Pane().SetOpen(false);
    EXPECT_FALSE(Enabled("Update Snapshot"));
    EXPECT_FALSE(Enabled("Delete Snapshot"));
    Editor().Edit_DeleteSnapshot();
    EXPECT_EQ(GetSnapshotCount(), 2);
}

} // namespace
} // namespace KS
