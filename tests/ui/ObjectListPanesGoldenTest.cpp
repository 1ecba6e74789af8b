/*
 * Draws the object, layer, tool and snapshot panes over a loaded scene and compares them with
 * golden images in the light theme. A test changes the selection, layers or snapshots through the
 * editor commands, places one pane in mPane and calls Draw for a few frames before it reads the
 * target. SetUp gives the snapshot pane functions that make its textures on the test's device, and
 * TearDown takes them away before that device goes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "api/ObjectListCommands.h"
#include "api/ParentLayerCommands.h"
#include "api/SelectionCommands.h"
#include "api/SnapshotCommands.h"
#include "panes/LayersPane.h"
#include "panes/ObjectsPane.h"
#include "panes/SnapshotsPane.h"
#include "panes/ToolsPane.h"
#include "shell/EditorTheme.h"
#include "support/EditorTestRoot.h"
#include "support/LayerGroups.h"
#include "ui/UIRendererFixture.h"

namespace {

// The scene panes drawn by the UI renderer over the sample's Start scene,
// each alone in a window filling the target.
class ObjectListPanesGoldenTest : public UIRendererFixture {
protected:
    // The size is set here because the base SetUp runs after the constructor.
    ObjectListPanesGoldenTest()
    {
        mWidth = 320;
        mHeight = 400;
    }
    void SetUp() override
    {
        UIRendererFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mUI.AddIconsToFonts();
        KS::EditorTheme::Apply(false);
        mEditorRoot = std::make_unique<EditorTestRoot>();
        // Set before the project and scene are loaded.
        SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
        const std::string project = KS_SAMPLE_PROJECT;
        ASSERT_TRUE(mEditorRoot->LoadProject(project + "/Sample.ksp"));
        ASSERT_TRUE(mEditorRoot->LoadScene(project + "/Start.sne"));
        // The texture functions below capture nothing, so they reach the device through this
        // static pointer.
        sDevice = &mRender.GetDevice();
        KS::SnapshotsPane::SetTextureFunctions(
            {[](const uint8_t* rgba, int width, int height) {
                 // The size in bytes counts four per pixel, so rgba must hold width * height * 4
                 // bytes.
                 const gfx::TextureHandle texture =
                     sDevice->CreateTexture2D(uint16_t(width), uint16_t(height), false, 1, gfx::TextureFormat::RGBA8,
                                              gfx::kSamplerClamp, rgba, uint32_t(width * height * 4));
                 return KS::TextureRecord{texture.idx, width, height};
             },
             [](uint16_t handle) { sDevice->Destroy(gfx::TextureHandle{handle}); }});
    }
    void TearDown() override
    {
        // The pane goes first, while the texture functions, editor root and device still exist, so
        // whatever it releases can still reach them. The base TearDown comes last for the same
        // reason.
        mPane.reset();
        KS::SnapshotsPane::SetTextureFunctions({});
        mEditorRoot.reset();
        UIRendererFixture::TearDown();
    }
    // Frames of the pane in a window over the whole target.
    void Draw(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            UIFrame([&] {
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(float(mWidth), float(mHeight)));
                ImGui::Begin(mPane->GetTitle(), nullptr, ImGuiWindowFlags_NoCollapse);
                KS::EditorUIFrameParameters parameters;
                // Only a snapshot pane takes this branch, and only in the first frame after
                // mRefresh is set; for other panes the flag is left as it is.
                if (auto* snapshots = dynamic_cast<KS::SnapshotsPane*>(mPane.get()); snapshots && mRefresh) {
                    snapshots->UpdateSnapshots();
                    mRefresh = false;
                }
                mPane->UpdatePane(parameters);
                ImGui::End();
            });
        }
    }
    // Takes the first object of that name. The name must exist in the scene, because front on an
    // empty list is undefined.
    uint64_t IdOf(const char* name) const { return mEditorRoot->IdsOfObjectsNamed({name}).front(); }

    static gfx::GraphicsDevice* sDevice;
    std::unique_ptr<EditorTestRoot> mEditorRoot;
    std::unique_ptr<KS::Pane> mPane;
    bool mRefresh = true;
};

gfx::GraphicsDevice* ObjectListPanesGoldenTest::sDevice = nullptr;

TEST_F(ObjectListPanesGoldenTest, ObjectsWithAParentOpenAndARowSelected)
{
    mPane = std::make_unique<KS::ObjectsPane>("Objects", 0);
    // The three calls leave only Firefly selected, by way of replacing, adding and removing.
    SetSelected(IdOf("Moon"));
    AddSelected(IdOf("Firefly"));
    RemoveSelected(IdOf("Moon"));
    // A spline point selected opens "Flight Path"; then the point leaves the selection.
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    for (int i = 0; i < count; ++i) {
        // One child is enough to open its parent, so the search stops at the first.
        if (records[i].parentId == IdOf("Flight Path")) {
            AddSelected(records[i].id);
            break;
        }
    }
    // The pane has to draw while the point is selected in order to open its parent. The later
    // frames, with Firefly alone selected, then show the parent still open.
    Draw(3);
    SetSelected(IdOf("Firefly"));
    Draw(3);
    ExpectMatchesGolden(ReadTarget(), "objects-pane.png");
}

TEST_F(ObjectListPanesGoldenTest, LayersWithAGroupAndAnEmptyGroup)
{
    SetObjectLayerPath(IdOf("Moon"), "Sky");
    SetObjectLayerPath(IdOf("Gem"), "Sky");
    // Spare holds no object, so it is drawn from the list of empty groups, while Sky exists
    // through the two objects placed in it.
    AddEmptyLayerGroupsBelow({"Spare"});
    SetSelected(IdOf("Gem"));
    mPane = std::make_unique<KS::LayersPane>("Layers", 0);
    Draw(4);
    ExpectMatchesGolden(ReadTarget(), "layers-pane.png");
}

TEST_F(ObjectListPanesGoldenTest, ToolsWithTheTextBoxToolChosen)
{
    ResizeTarget(320, 120);
    // Chosen before drawing, so the picture shows this tool as the active one.
    SetTextboxTool();
    mPane = std::make_unique<KS::ToolsPane>("Tools", 0);
    Draw(3);
    ExpectMatchesGolden(ReadTarget(), "tools-pane.png");
}

// Two snapshots of the stage's colours, the second selected by a click.
void SnapshotPictures()
{
    for (int shot = 0; shot < 2; ++shot) {
        // 300 * 200 * 4 = 240000 bytes, row after row without padding.
        std::vector<uint8_t> pixels(300 * 200 * 4);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                uint8_t* pixel = &pixels[size_t(y * 300 + x) * 4];
                // The two pictures differ clearly: in the first, red runs from 40 to 139 down the
                // rows over a constant blue of 180; in the second, red stays at 200 and blue runs
                // from 60 to 159. Green rises from 0 to 254 across both.
                pixel[0] = uint8_t(shot == 0 ? 40 + y / 2 : 200);
                pixel[1] = uint8_t(x * 255 / 300);
                pixel[2] = uint8_t(shot == 0 ? 180 : 60 + y / 2);
                pixel[3] = 255;
            }
        }
        RecordSnapshot(pixels.data(), 300, 200, false, 4, -1);
    }
}

TEST_F(ObjectListPanesGoldenTest, SnapshotsWideAndNarrowWithOneOfTwoSelected)
{
    struct Case {
        int width;
        int height;
        const char* golden;
    };
    // Recorded once for both sizes; the second pass still expects two thumbnails after the first
    // has called ClearSnapshot.
    SnapshotPictures();
    for (const Case& test : {Case{820, 300, "snapshots-wide.png"}, Case{320, 400, "snapshots-narrow.png"}}) {
        SCOPED_TRACE(test.golden);
        ResizeTarget(test.width, test.height);
        auto* pane = new KS::SnapshotsPane("Snapshots", 0);
        mPane.reset(pane);
        // The previous pane's first frame cleared the flag. Without setting it again, the new pane
        // would never be told to update its snapshots.
        mRefresh = true;
        // The thumbnail rectangles are read, and the click made, only after the pane has been laid
        // out in a frame.
        Draw(2);
        ASSERT_EQ(pane->GetThumbnailRects().size(), 2u);
        pane->ClickThumbnail(1);
        EXPECT_EQ(pane->GetSelected(), 1);
        // Drawn again so that the picture includes the selection the click made.
        Draw(2);
        ExpectMatchesGolden(ReadTarget(), test.golden);
        ClearSnapshot();
    }
}

} // namespace
