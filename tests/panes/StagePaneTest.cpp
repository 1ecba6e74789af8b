#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EditorPanesFixture.h"
#include "StageHost.h"
#include "api/CommandConventions.h"
#include "api/FlipbookCommands.h"
#include "api/HostInterface.h"
#include "api/ObjectCommands.h"
#include "api/SelectionCommands.h"
#include "api/SnapshotCommands.h"
#include "api/SnippetCommands.h"
#include "api/UndoCommands.h"
#include "api/CommandContext.h"
#include "assets/FlipbookAsset.h"
#include "components/FlipbookComponent.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "panes/InspectorPane.h"
#include "panes/StagePane.h"
#include "core/RootServices.h"
#include "input/CameraManager.h"
#include "panes/SnapshotsPane.h"
#include "platform/FolderDescription.h"
#include "scene/GameObject.h"
#include "shell/Dock.h"
#include "shell/EditorColors.h"
#include "support/UndoRoundTrip.h"
#include "support/PictureFile.h"
#include "widgets/DragPayloads.h"

namespace KS {
namespace {

uint64_t sNow = 0;
uint64_t sStep = 0;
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
    void TearDown() override { StagePane::SetClock(nullptr); }

    ImVec2 StageCentre() { return mDriver.WindowRect("Stage").GetCenter(); }
    // A floating window in front of the panes whose button carries the file as the Project pane's rows do.
    void OfferFile(const std::string& path, bool folder)
    {
        mOverlay = [path, folder] {
            ImGui::SetNextWindowPos(ImVec2(1100, 600));
            ImGui::SetNextWindowSize(ImVec2(150, 80));
            ImGui::Begin("Source");
            ImGui::Button("file");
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

// The stage with the client's input: the pointer reaches the scene through
// the stage's rectangle and a panned, zoomed camera.
class StageHostTest : public StagePaneTest {
protected:
    void SetUp() override
    {
        StagePaneTest::SetUp();
        mBeforeRootFrame = [this] { mHost.BeforeEngineFrame(); };
        mCamera = RootServices::Current().Get<CameraManager>();
        ASSERT_TRUE(mCamera.Valid());
        mCamera->SetZoom(2.0f);
        mCamera->SetPan({140.0f, -60.0f});
        mDriver.Frames(2);
    }
    // Where a scene point is shown, in UI points: the camera's view of it, in
    // the viewport's pixels from the bottom left of the stage's rectangle.
    ImVec2 ScreenPointOf(const Vector2& scene)
    {
        const Vector2 viewport = mCamera->StageSpaceToWindowSpace(scene);
        float scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
        GetViewportScaleAndOffset(&scaleX, &scaleY, &offsetX, &offsetY);
        const float* stage = Stage().GetWindowRect();
        return ImVec2(stage[0] + viewport.x * scaleX + offsetX, stage[1] + stage[3] - (viewport.y * scaleY + offsetY));
    }
    void PressAt(ImVec2 at)
    {
        mHost.MoveTo(at);
        mDriver.Frame();
        mHost.Button(true);
        mDriver.Frame();
    }
    void MoveInSteps(ImVec2 from, ImVec2 to)
    {
        constexpr int kSteps = 8;
        for (int step = 1; step <= kSteps; ++step) {
            const float t = float(step) / kSteps;
            mHost.MoveTo(ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
            mDriver.Frame();
        }
    }
    void Release()
    {
        mHost.Button(false);
        mDriver.Frames(2);
    }
    void HoldKey(SDL_Scancode key, int frames)
    {
        mHost.Key(key, true);
        mDriver.Frames(frames);
        mHost.Key(key, false);
        mDriver.Frames(2);
    }
    ::ObjectInfo Describe(uint64_t id)
    {
        ::ObjectInfo info = {};
        DescribeObject(&info, id);
        return info;
    }

    StageHost mHost{mEditor};
    Handle<CameraManager> mCamera;
};

// A drop builds what the file makes where the pointer is in the scene, each
// coordinate truncated; other kinds, and a folder without images, build nothing.
TEST_F(StageHostTest, DroppedFilesBecomeObjectsAtThePointersScenePoint)
{
    CopySample();
    Open("Start.sne");
    mCamera = RootServices::Current().Get<CameraManager>();
    mCamera->SetZoom(2.0f);
    mCamera->SetPan({140.0f, -60.0f});
    ASSERT_TRUE(SaveObjectToSnippet(mRoot.IdsOfObjectsNamed({"Moon"})[0], "Moon.snip"));
    ListSample();
    struct Case {
        const char* path;
        bool folder;
        bool builds;
    };
    const Case cases[] = {
        {"Images/Crate.png", false, true}, {"Sounds/Click.wav", false, true}, {"Fonts/DejaVuSans.ttf", false, true},
        {"Moon.snip", false, true},        {"Title.sne", false, false},       {"Talk.txt", false, false},
        {"Sample.ksp", false, false},      {"Images/Gone.png", false, false}, {"Flipbooks/Spinner.flip", false, true},
        {"Fonts", true, false},
    };
    // Near the pan, so that every point is on the stage.
    Vector2 target{170.25f, -40.75f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        OfferFile(c.path, c.folder);
        const std::string before = mRoot.SerializedScene();
        ClearSelected();
        PressAt(SourceButton());
        MoveInSteps(SourceButton(), ScreenPointOf(target));
        Release();
        if (!c.builds) {
            EXPECT_EQ(GetSelectedCount(), 0);
            EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
            continue;
        }
        ASSERT_EQ(GetSelectedCount(), 1);
        const ::ObjectInfo info = Describe(GetSelectedID(0));
        // Half a scene unit a pixel: the pointer's point is found within one.
        EXPECT_NEAR(info.x, std::trunc(target.x), 1.0f);
        EXPECT_NEAR(info.y, std::trunc(target.y), 1.0f);
        EXPECT_EQ(info.x, std::trunc(info.x));
        EXPECT_EQ(info.y, std::trunc(info.y));
        // One step: undone, the scene is as it was.
        Undo();
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
        target.x -= 15.0f;
        target.y += 10.0f;
    }
}

TEST_F(StageHostTest, AClickDragMovesTheObjectAsOneStep)
{
    const uint64_t walker = mRoot.IdsOfObjectsNamed({"Walker"})[0];
    const ::ObjectInfo start = Describe(walker);
    mCamera->SetPan({start.x + 20.0f, start.y - 10.0f});
    const std::string before = mRoot.SerializedScene();
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    const ImVec2 from = ScreenPointOf({start.x, start.y});
    // The object follows the pointer: it is shown where the drag ended.
    const ImVec2 to(from.x + 60.0f, from.y - 40.0f);
    PressAt(from);
    MoveInSteps(from, to);
    Release();
    const ::ObjectInfo moved = Describe(walker);
    EXPECT_EQ(GetSelectedID(0), walker);
    const ImVec2 shown = ScreenPointOf({moved.x, moved.y});
    EXPECT_NEAR(shown.x, to.x, 1.0f);
    EXPECT_NEAR(shown.y, to.y, 1.0f);
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps + 1);
    ExpectUndoRedoRoundTrip(mRoot, before);
}

// Arrows move the selection only while the stage has the focus.
TEST_F(StageHostTest, ArrowsNudgeTheSelectionOnlyWhileTheStageIsFocused)
{
    const uint64_t walker = mRoot.IdsOfObjectsNamed({"Walker"})[0];
    const ::ObjectInfo start = Describe(walker);
    mCamera->SetPan({start.x + 20.0f, start.y - 10.0f});
    const ImVec2 at = ScreenPointOf({start.x, start.y});
    PressAt(at);
    Release();
    ASSERT_EQ(GetSelectedID(0), walker);
    ASSERT_TRUE(Stage().IsFocused());
    const std::string before = mRoot.SerializedScene();
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    HoldKey(SDL_SCANCODE_RIGHT, 20);
    const float nudged = Describe(walker).x;
    EXPECT_GT(nudged, start.x + 5.0f);
    EXPECT_FLOAT_EQ(Describe(walker).y, start.y);
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps + 1) << "the whole hold, one step";
    ExpectUndoRedoRoundTrip(mRoot, before);

    // The Inspector focused, on none of its fields: the keys stay in the UI.
    const ImRect inspector = mDriver.WindowRect("Inspector");
    PressAt(ImVec2(inspector.GetCenter().x, inspector.Max.y - 20.0f));
    Release();
    ASSERT_FALSE(Stage().IsFocused());
    ASSERT_EQ(GetSelectedID(0), walker);
    HoldKey(SDL_SCANCODE_RIGHT, 20);
    EXPECT_FLOAT_EQ(Describe(walker).x, nudged);
}

// A copy of the sample with a folder of walk frames, a text file and a sub-folder sorted before them.
class StageFolderDropTest : public StagePaneTest {
protected:
    void SetUp() override
    {
        CopySample();
        const std::filesystem::path walk = std::filesystem::path(mProject) / "Walk";
        std::filesystem::create_directories(walk / "sub");
        std::ofstream(walk / "notes.txt") << "not a frame";
        for (int i = 0; i < 4; ++i) {
            WritePictureFile(walk / ("walk_0" + std::to_string(i) + ".png"), 12 + i, 10, mRoot.Pool());
        }
        StagePaneTest::SetUp();
    }
};

TEST_F(StageFolderDropTest, ADroppedFolderOfFramesBecomesOneFlipbookAtTheStagesCompression)
{
    OfferFile("Walk", true);
    const std::string before = mRoot.SerializedScene();
    ClearSelected();
    mEditor.SetMouseScenePosition(40.0f, -20.0f);
    mDriver.DragAndHold(SourceButton(), StageCentre());
    mDriver.MouseUp();
    mDriver.Frames(2);
    ASSERT_EQ(GetSelectedCount(), 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Add Flipbook");
    ::ObjectInfo info = {};
    DescribeObject(&info, GetSelectedID(0));
    EXPECT_STREQ(info.name, "walk_00") << "named after the first image, not the text file or the sub-folder";
    EXPECT_FLOAT_EQ(info.x, 40.0f);
    Handle<FlipbookAsset> flipbook =
        Command::Resolve<GameObject>(GetSelectedID(0))->GetComponent<FlipbookComponent>()->GetAsset();
    ASSERT_TRUE(flipbook.Valid());
    for (int frame = 0; frame < 2000 && !flipbook->Loaded(); ++frame) {
        mDriver.Frame();
    }
    ASSERT_TRUE(flipbook->Loaded());
    EXPECT_EQ(flipbook->GetFrameCount(), 4u);
    EXPECT_STREQ(flipbook->GetPath(), "Walk.flip");
    EXPECT_FLOAT_EQ(GetFlipbookCompression("Walk.flip"), 0.7f);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(mProject) / "Walk.flip"));
    Undo();
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
}

// The new size is reported on its third frame in a row, once; a size that keeps changing never.
TEST_F(StagePaneTest, TheRenderSizeIsAskedForOnceItHeldThreeFrames)
{
    ImGuiWindow* stage = WindowOf("Stage");
    ASSERT_NE(stage, nullptr);
    Dock::DockContextProcessUndockWindow(stage, true);
    mDriver.Frames(2);
    struct Case {
        const char* what;
        std::vector<ImVec2> sizes;
        std::vector<int> raisedOn;  // frames, from 0
    };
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
            if (mParameters.playerResized[0]) {
                raised.push_back(int(frame));
            }
        }
        EXPECT_EQ(raised, c.raisedOn);
    }
    // Collapsed, the pane still asks for a target of at least one pixel each way.
    ImGui::SetWindowCollapsed("Stage", true);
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
    mDriver.PressAndMove(SourceButton(), StageCentre(), 6);
    EXPECT_FALSE(GetMouseInStage());
    mDriver.MouseUp();
    mDriver.Frames(2);
    ClearSelected();
    mDriver.MouseMove(StageCentre());
    mDriver.Frames(2);
    EXPECT_TRUE(GetMouseInStage());
}

TEST_F(StagePaneTest, AFocusedStageLeavesTheKeysToTheSceneAndAFocusedFieldKeepsThem)
{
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
    mDriver.Frames(51);
    EXPECT_EQ(Stage().GetFPS(), 0.0f) << "50 intervals make one second, not more";
    mDriver.Frames(1);
    EXPECT_NEAR(Stage().GetFPS(), 50.0f, 1.0f);
    mEditor.SetPlaying(false);
    mDriver.Frame();
    EXPECT_EQ(Stage().GetFPS(), 0.0f) << "hidden, the counter starts afresh";
}

// Vertices of that colour in the window's drawing of the last frame.
int VerticesOfColour(ImGuiWindow* window, ImU32 colour)
{
    int count = 0;
    for (const ImDrawVert& vertex : window->DrawList->VtxBuffer) {
        count += vertex.col == colour ? 1 : 0;
    }
    return count;
}

// The main stage is framed while a snapshot is selected and the scene is edited, not played.
TEST_F(StagePaneTest, TheSnapshotFrameShowsOnlyOverTheEditedMainStage)
{
    const uint8_t pixels[16 * 8 * 4] = {};
    RecordSnapshot(pixels, 16, 8, false, 4, -1);
    mEditor.Window_Show(kSnapshotsPane);
    mDriver.Frames(2);
    auto& snapshots = *dynamic_cast<SnapshotsPane*>(mEditor.GetStaticPane(kSnapshotsPane));
    auto* second = new StagePane(1);
    mEditor.NewPopupPane(second);
    mDriver.Frames(2);
    const ImU32 frame = ImGui::GetColorU32(EditorColors::Get(EditorColors::SnapshotFrame));
    struct Case {
        const char* what;
        bool selected;
        bool playing;
        bool paneOpen;
        bool framed;
    };
    const Case cases[] = {
        {"a snapshot selected", true, false, true, true},
        {"none selected", false, false, true, false},
        {"while a game runs", true, true, true, false},
        {"the Snapshots pane closed", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if ((snapshots.GetSelected() >= 0) != c.selected) {
            snapshots.ClickThumbnail(0);
        }
        mEditor.SetPlaying(c.playing);
        snapshots.SetOpen(c.paneOpen);
        mDriver.Frames(2);
        EXPECT_EQ(VerticesOfColour(WindowOf("Stage"), frame) > 0, c.framed);
        EXPECT_EQ(VerticesOfColour(WindowOf("Player 2"), frame), 0) << "never on an extra player's pane";
    }
    mEditor.SetPlaying(false);
}

TEST_F(StagePaneTest, AnExtraPlayerPaneOpensAtItsPlaceAndGoesWhenClosed)
{
    int width = 0, height = 0;
    GetViewportSize(&width, &height);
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
    second->SetOpen(false);
    mDriver.Frames(2);
    EXPECT_TRUE(mEditor.GetPopupPanes().empty());
}

} // namespace
} // namespace KS
