#include <gtest/gtest.h>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "components/HitRegionComponent.h"
#include "components/PhysicsConstraintComponent.h"
#include "components/PhysicsShapeComponent.h"
#include "components/RenderBoundsComponent.h"
#include "core/Region.h"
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
        KS::Project& project = *mRoot.Root().Get<KS::Project>();
        project.mStageWidth = 200;
        project.mStageHeight = 150;
        UseRoot(mRoot.Pool(), kWidth, kHeight);
        RunFrames(1);
    }

    static KS::Region Box(float halfWidth, float halfHeight)
    {
        return KS::Region{{{-halfWidth, -halfHeight}, {-halfWidth, halfHeight}, {halfWidth, halfHeight},
                           {halfWidth, -halfHeight}}};
    }

    EditorTestRoot mRoot;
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
    StageInput input;
    input.MoveTo({60, 50});
    RunFrames(2);
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "editor_overlays.png")));
}

} // namespace
