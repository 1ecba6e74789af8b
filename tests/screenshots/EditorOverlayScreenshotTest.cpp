#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/ConstructionCommands.h"
#include "api/HostInterface.h"
#include "api/ProjectSettingsCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "components/HitRegionComponent.h"
#include "components/PhysicsConstraintComponent.h"
#include "components/PhysicsShapeComponent.h"
#include "components/PathComponent.h"
#include "components/RenderBoundsComponent.h"
#include "components/RenderImageComponent.h"
#include "core/Region.h"
#include "input/CameraManager.h"
#include "input/Device.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"
#include "support/SceneScreenshotFixture.h"
#include "support/StageInput.h"

namespace {

using KS::GameObject;
using KS::Handle;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// An editor root's stage drawn headless: the overlays of a selection.
class EditorOverlayScreenshotTest : public SceneScreenshotFixture {
protected:
    void SetUp() override
    {
        SceneScreenshotFixture::SetUp();
        SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        SetViewportSize(200, 150);
        UseRoot(mRoot.Pool(), kWidth, kHeight);
        RunFrames(1);
    }

    KS::CameraManager& Camera() const { return *mRoot.Root().Get<KS::CameraManager>(); }

    // A 48 by 32 image object: a pale card with a dark stripe down its left third.
    Handle<GameObject> AddCard(float x, float y) const
    {
        KS::AssetDatabase& assets = *mRoot.Root().Get<KS::AssetDatabase>();
        Handle<KS::ImageAsset> image = assets.CreateAsset<KS::ImageAsset>("Images/card.png");
        constexpr int kCardWidth = 48;
        constexpr int kCardHeight = 32;
        uint8_t* pixels = new uint8_t[kCardWidth * kCardHeight * 4];
        for (int i = 0; i < kCardWidth * kCardHeight; ++i) {
            const bool stripe = i % kCardWidth < kCardWidth / 3;
            const uint8_t colour[4] = {uint8_t(stripe ? 60 : 220), uint8_t(stripe ? 90 : 200), 150, 255};
            std::memcpy(pixels + i * 4, colour, 4);
        }
        image->SetRawData(pixels, kCardWidth, kCardHeight, 4);
        Handle<GameObject> card = mRoot.AddObject("Card", x, y);
        card->AddComponent<KS::RenderImageComponent>()->SetImage(image);
        card->SetBounds(Box(kCardWidth / 2.0f, kCardHeight / 2.0f));
        card->AddComponent<KS::RenderBoundsComponent>()->SetEditMode(KS::RenderBoundsComponent::kImage);
        return card;
    }

    // Drags a handle from one stage point to another, a frame per step, as the select tool does.
    void DragHandle(KS::Vector2 from, KS::Vector2 to)
    {
        mInput.Press(from);
        RunFrames(1);
        for (int step = 1; step <= 4; ++step) {
            mInput.DragTo(from + (to - from) * (float(step) / 4.0f));
            RunFrames(1);
        }
        mInput.Release(to);
        RunFrames(1);
    }

    static KS::Region Box(float halfWidth, float halfHeight)
    {
        return KS::Region{{{-halfWidth, -halfHeight}, {-halfWidth, halfHeight}, {halfWidth, halfHeight},
                           {halfWidth, -halfHeight}}};
    }

    EditorTestRoot mRoot;
    StageInput mInput;
};

TEST_F(EditorOverlayScreenshotTest, TheSelectionsOutlineHandlesHitRegionShapeJointAndMouseMarker)
{
    Handle<GameObject> box = mRoot.AddObject("Box", -40, 20);
    box->SetBounds(Box(30, 20));
    box->AddComponent<KS::RenderBoundsComponent>()->SetEditMode(KS::RenderBoundsComponent::kFreePolygon);
    box->AddComponent<KS::HitRegionComponent>();
    box->AddComponent<KS::PhysicsShapeComponent>();
    Handle<GameObject> other = mRoot.AddObject("Other", 50, -30);
    Handle<KS::PhysicsConstraintComponent> joint = box->AddComponent<KS::PhysicsConstraintComponent>();
    joint->GetBodyA()->SetValue(KS::GameObjectReference::kThisObject);
    joint->GetBodyB()->SetValue(other->GetIdentifier());
    SetSelectionTool();
    SetSelected(box->GetUniqueID());
    EnableDebugTools(true);
    mInput.MoveTo({60, 50});
    RunFrames(2);
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "editor_overlays.png")));
}

// The rulers along the window's top and left and the grid over the
// viewport, at both origins and two zooms, and panned far from the origin.
TEST_F(EditorOverlayScreenshotTest, RulersAndGridAtBothOriginsTwoZoomsAndFarFromTheOrigin)
{
    struct Case {
        const char* golden;
        int32_t origin;
        float zoom;
        KS::Vector2 pan;  // from the viewport's centre
    };
    const Case cases[] = {
        {"editor_rulers_center.png", KS::Project::kOriginCenter, 1.0f, {0, 0}},
        {"editor_rulers_center_zoomed.png", KS::Project::kOriginCenter, 2.0f, {0, 0}},
        {"editor_rulers_bottom_left.png", KS::Project::kOriginBottomLeft, 1.0f, {0, 0}},
        {"editor_rulers_bottom_left_zoomed_out.png", KS::Project::kOriginBottomLeft, 0.5f, {0, 0}},
        {"editor_rulers_far.png", KS::Project::kOriginCenter, 1.0f, {1.0e6f, -1.0e6f}},
    };
    KS::Project& project = *mRoot.Root().Get<KS::Project>();
    project.mGridUnits = 25;
    SetRulersVisible(1);
    SetGridVisible(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        project.SetOriginLocation(c.origin);
        Camera().SetZoom(c.zoom);
        Camera().SetPan(mRoot.Root().Get<KS::Device>()->GetViewportCenter() + c.pan);
        RunFrames(1);
        EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", c.golden)));
    }
}

// A selected image's handles, then scaled uniformly by a Shift corner drag
// about the opposite corner; Undo gives the first picture back.
TEST_F(EditorOverlayScreenshotTest, AnImagesHandlesBeforeAndAfterAShiftCornerDragAndAfterUndo)
{
    Handle<GameObject> card = AddCard(-20, 0);
    SetSelectionTool();
    SetSelected(card->GetUniqueID());
    RunFrames(2);
    const std::vector<uint8_t> first = Image();
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "editor_image_handles.png")));
    StageInput::Hold(KS::kKeyShift);
    DragHandle({4, 16}, {40, 26});
    StageInput::Let(KS::kKeyShift);
    RunFrames(1);
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "editor_image_scaled.png")));
    Undo();
    RunFrames(1);
    EXPECT_TRUE(Image() == first) << "undone, the stage looks as it first did";
}

// A text box whose corner was dragged in: its box smaller, its handles on the new corners.
TEST_F(EditorOverlayScreenshotTest, AResizedTextBox)
{
    Camera().SetZoom(0.25f);
    AddFontToScene(nullptr, 0, 0);
    SetSelectionTool();
    RunFrames(2);
    // The box is 700 by 300 about the origin: its top right corner is vertex 2.
    DragHandle({350, 150}, {150, 50});
    RunFrames(1);
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "editor_text_box_resized.png")));
}

// A selected path's point handles on its control points, inside its fitted bounds.
TEST_F(EditorOverlayScreenshotTest, APathsPointHandles)
{
    Handle<GameObject> path = mRoot.AddObject("Path", 0, 0);
    path->AddComponent<KS::PathComponent>()->SetPoints(path, {{-70, -40}, {-20, 40}, {30, -30}, {70, 30}});
    path->AddComponent<KS::RenderBoundsComponent>()->SetEditMode(KS::RenderBoundsComponent::kFreePolygon);
    SetSelectionTool();
    SetSelected(path->GetUniqueID());
    RunFrames(2);
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "editor_path_points.png")));
}

} // namespace
