/*
 * Drives the stage pane with simulated mouse input and drawn frames, then checks the scene, the
 * selection and the host parameters that result. The fixture opens a scene and lists the sample
 * project before each test. A test then acts through mDriver, runs frames so that the pane takes
 * the input in, and reads the outcome afterwards. Files to drop come from a small overlay window
 * that publishes the drag payload. The frame rate test replaces the pane's clock with a counter
 * that moves a fixed step per reading, so real time plays no part in it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EditorPanesFixture.h"
#include "api/CommandConventions.h"
#include "api/HostInterface.h"
#include "api/ObjectCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "editor/UndoManager.h"
#include "panes/InspectorPane.h"
#include "panes/StagePane.h"
#include "platform/FolderDescription.h"
#include "shell/Dock.h"
#include "widgets/DragPayloads.h"

namespace KS {
namespace {

// The fake clock's reading and step, in nanoseconds. A test sets both before it installs the
// clock.
uint64_t sNow = 0;
uint64_t sStep = 0;
// Steps first and returns the new reading: with sNow at 1 and sStep at 20'000'000 the first call
// gives 20'000'001.
uint64_t FakeClock()
{
    sNow += sStep;
    return sNow;
}

class StagePaneTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        Open("Start.sne");
        ListSample();
    }
    // SetClock acts on the class and not on one pane, so a fake clock left in place would carry
    // over into the next test.
    void TearDown() override { StagePane::SetClock(nullptr); }

    ImVec2 StageCentre() { return mDriver.WindowRect("Stage").GetCenter(); }
    // A floating window in front of the panes whose button carries the file as the Project pane's rows do.
    void OfferFile(const std::string& path, bool folder)
    {
        // Both values are captured by copy, because the overlay is drawn in later frames, when the
        // caller's arguments may be gone.
        mOverlay = [path, folder] {
            ImGui::SetNextWindowPos(ImVec2(1100, 600));
            ImGui::SetNextWindowSize(ImVec2(150, 80));
            ImGui::Begin("Source");
            ImGui::Button("file");
            // A drag source attaches to the item submitted just before it, so nothing may come
            // between the button and this call.
            if (ImGui::BeginDragDropSource()) {
                DragPayloads::Publish(DragPayloads::kFile, DragPayloads::FileRef{path, folder}.Encode());
                ImGui::EndDragDropSource();
            }
            ImGui::End();
        };
        mDriver.Frames(2);
    }
    ImVec2 SourceButton()
    {
        ImRect button;
        EXPECT_TRUE(mDriver.FindItemRect("Source", "file", &button));
        return button.GetCenter();
    }
};

// A drop builds what the file makes where the pointer is in the scene; other kinds build nothing.
TEST_F(StagePaneTest, DroppedFilesBecomeObjectsAtThePointersScenePoint)
{
    struct Case {
        const char* path;
        bool folder;
        bool builds;
    };
    const Case cases[] = {
        {"Images/Crate.png", false, true}, {"Sounds/Click.wav", false, true}, {"Fonts/DejaVuSans.ttf", false, true},
        {"Title.sne", false, false},       {"Talk.txt", false, false},        {"Sample.ksp", false, false},
        {"Images/Gone.png", false, false}, {"Images", true, false},
    };
    float x = -210.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        OfferFile(c.path, c.folder);
        const std::string before = mRoot.SerializedScene();
        // With nothing selected beforehand, a count of one after the release can only come from
        // the drop.
        ClearSelected();
        // The fractions tell truncating from rounding down: -210 + 0.75 is -209.25, which
        // truncates to -209, while rounding down would give -210. The y of 64.4 becomes 64.
        mEditor.SetMouseScenePosition(x + 0.75f, 64.4f);
        mDriver.DragAndHold(SourceButton(), StageCentre());
        mDriver.MouseUp();
        mDriver.Frames(2);
        if (!c.builds) {
            EXPECT_EQ(GetSelectedCount(), 0);
            EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
            continue;
        }
        ASSERT_EQ(GetSelectedCount(), 1);
        ::ObjectInfo info = {};
        DescribeObject(&info, GetSelectedID(0));
        // The pointer's point, each coordinate truncated.
        EXPECT_FLOAT_EQ(info.x, std::trunc(x + 0.75f));
        EXPECT_FLOAT_EQ(info.y, 64.0f);
        // One step: undone, the scene is as it was.
        Undo();
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
        // Refused files continue above and never get here, so the three objects are built from x
        // values of -210, -110 and -10, all on the negative side where truncating matters.
        x += 100.0f;
    }
}

// The new size is reported on its third frame in a row, once; a size that keeps changing never.
TEST_F(StagePaneTest, TheRenderSizeIsAskedForOnceItHeldThreeFrames)
{
    ImGuiWindow* stage = WindowOf("Stage");
    ASSERT_NE(stage, nullptr);
    // A docked window takes its size from its dock node. Undocked, the stage follows the
    // SetWindowSize calls below.
    Dock::DockContextProcessUndockWindow(stage, true);
    mDriver.Frames(2);
    struct Case {
        const char* what;
        std::vector<ImVec2> sizes;
        std::vector<int> raisedOn;  // frames, from 0
    };
    // Frames count from 0, so a size held from the start is reported on frame 2. In the last case
    // 610 first appears on frame 1 and reaches its third frame on frame 3.
    const Case cases[] = {
        {"held", {{500, 300}, {500, 300}, {500, 300}, {500, 300}, {500, 300}}, {2}},
        {"alternating", {{520, 300}, {540, 300}, {520, 300}, {540, 300}, {520, 300}, {540, 300}}, {}},
        {"changed, then held", {{600, 310}, {610, 310}, {610, 310}, {610, 310}, {610, 310}}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> raised;
        for (size_t frame = 0; frame < c.sizes.size(); ++frame) {
            ImGui::SetWindowSize("Stage", c.sizes[frame]);
            mDriver.Frame();
            // Looked at after every frame, so a repeated report of a size already reported would
            // add an entry and fail the comparison.
            if (mParameters.playerResized[0]) {
                raised.push_back(int(frame));
            }
        }
        EXPECT_EQ(raised, c.raisedOn);
    }
    // Collapsed, the pane still asks for a target of at least one pixel each way.
    ImGui::SetWindowCollapsed("Stage", true);
    // Four frames, one more than a new size has to hold before it is reported.
    mDriver.Frames(4);
    EXPECT_GE(mParameters.playerWidth[0], 1);
    EXPECT_GE(mParameters.playerHeight[0], 1);
}

TEST_F(StagePaneTest, TheMouseIsInTheStageOnlyWhereNoUIItemHasIt)
{
    mDriver.MouseMove(StageCentre());
    mDriver.Frames(2);
    EXPECT_TRUE(GetMouseInStage());
    mDriver.MouseMove(mDriver.WindowRect("Inspector").GetCenter());
    mDriver.Frames(2);
    EXPECT_FALSE(GetMouseInStage());
    // A drag that began on a UI item keeps the stage out while it passes over it.
    OfferFile("Images/Crate.png", false);
    // The button is still held when the next check runs, so the stage is tested in the middle of
    // the drag.
    mDriver.PressAndMove(SourceButton(), StageCentre(), 6);
    EXPECT_FALSE(GetMouseInStage());
    mDriver.MouseUp();
    mDriver.Frames(2);
    // The release dropped the picture on the stage, which builds an object and selects it. The
    // last check is to start without that selection.
    ClearSelected();
    mDriver.MouseMove(StageCentre());
    mDriver.Frames(2);
    EXPECT_TRUE(GetMouseInStage());
}

TEST_F(StagePaneTest, AFocusedStageLeavesTheKeysToTheSceneAndAFocusedFieldKeepsThem)
{
    // A selected object gives the Inspector the name field that is clicked further down.
    SetSelected(mRoot.IdsOfObjectsNamed({"Walker"})[0]);
    mDriver.Click(StageCentre());
    mDriver.Frame();
    EXPECT_TRUE(Stage().IsFocused());
    EXPECT_FALSE(ImGui::GetIO().WantCaptureKeyboard);
    ImRect name;
    ASSERT_TRUE(FindItem("Inspector", IdIn("Inspector", {"##_Name"}), &name));
    mDriver.Click(name.GetCenter());
    mDriver.Frame();
    EXPECT_TRUE(ImGui::GetIO().WantCaptureKeyboard);
}

TEST_F(StagePaneTest, AClickInTheStageShowsTheObjectInTheInspectorAgain)
{
    const int before = Inspector().GetObjectSelectionFrame();
    mDriver.Click(StageCentre());
    EXPECT_GT(Inspector().GetObjectSelectionFrame(), before);
    const int clicked = Inspector().GetObjectSelectionFrame();
    mDriver.Click(mDriver.WindowRect("Inspector").GetCenter());
    EXPECT_EQ(Inspector().GetObjectSelectionFrame(), clicked) << "a click elsewhere stamps nothing";
}

TEST_F(StagePaneTest, TheFrameRateShowsZeroUntilADrivenSecondHasPassed)
{
    sNow = 1;
    sStep = 20'000'000;  // 50 frames a second
    StagePane::SetClock(FakeClock);
    const bool on = true;
    mEditor.Run_ShowFPS(&on);
    mEditor.SetPlaying(true);
    // The first frame only supplies the starting reading, so 51 frames span 50 intervals of 20 ms,
    // exactly one second.
    mDriver.Frames(51);
    EXPECT_EQ(Stage().GetFPS(), 0.0f) << "50 intervals make one second, not more";
    mDriver.Frames(1);
    EXPECT_NEAR(Stage().GetFPS(), 50.0f, 1.0f);
    mEditor.SetPlaying(false);
    mDriver.Frame();
    EXPECT_EQ(Stage().GetFPS(), 0.0f) << "hidden, the counter starts afresh";
}

TEST_F(StagePaneTest, AnExtraPlayerPaneOpensAtItsPlaceAndGoesWhenClosed)
{
    int width = 0, height = 0;
    GetViewportSize(&width, &height);
    // Players count from 0 here and from 1 in the title, so index 2 gives the identifier STG2 and
    // the window "Player 3".
    auto* second = new StagePane(2);
    mEditor.NewPopupPane(second);
    mDriver.Frames(2);
    EXPECT_EQ(second->GetIdentifier(), uint32_t('STG2'));
    const ImRect rect = mDriver.WindowRect("Player 3");
    EXPECT_EQ(rect.Min.x, 160.0f);
    EXPECT_EQ(rect.Min.y, 160.0f);
    EXPECT_EQ(rect.GetWidth(), float(width) / 2.0f);
    EXPECT_EQ(rect.GetHeight(), float(height) / 2.0f);
    // Moved by the user, it stays where it was put.
    ImGui::SetWindowPos("Player 3", ImVec2(300, 200));
    mDriver.Frames(2);
    EXPECT_EQ(mDriver.WindowRect("Player 3").Min.x, 300.0f);
    EXPECT_EQ(mDriver.WindowRect("Player 3").Min.y, 200.0f);
    // The test doesn't delete the pane and doesn't touch it again once the following frames have
    // run.
    second->SetOpen(false);
    mDriver.Frames(2);
    EXPECT_TRUE(mEditor.GetPopupPanes().empty());
}

} // namespace
} // namespace KS
