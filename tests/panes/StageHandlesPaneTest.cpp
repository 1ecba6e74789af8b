#include <gtest/gtest.h>

#include <string>

#include "EditorPanesFixture.h"
#include "api/HostInterface.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "client/EditorStageRouting.h"
#include "components/RenderBoundsComponent.h"
#include "core/RootServices.h"
#include "editor/UndoManager.h"
#include "input/CameraManager.h"
#include "platform/InputSystem_Base.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "shell/Pane.h"
#include "support/UndoRoundTrip.h"

namespace KS {
namespace {

// The platform layer's input system with no keyboard of its own.
class MouseOnly : public InputSystem_Base {
public:
    int VirtualKeyToKeyCode(int) const override { return kKeycodeCount; }
};

// The whole editor with the mouse going where the client sends it: the
// driver's pointer reaches the engine through the input system and the
// editor's stage routing, in stage coordinates, before each root frame.
class StageHandlesPaneTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        mInput.SetRouting(&mRouting);
        mOverlay = [this] {
            const ImGuiIO& io = ImGui::GetIO();
            mRouting.SetWindowHeight(io.DisplaySize.y);
            mInput.MouseMoved(io.MousePos.x, io.DisplaySize.y - io.MousePos.y);
            if (io.MouseClicked[0]) {
                mInput.MouseButton(0, true, 1);
            }
            if (io.MouseReleased[0]) {
                mInput.MouseButton(0, false, 1);
            }
            mInput.Update();
        };
        Open("Start.sne");
        SetSelectionTool();
        mDriver.Frame();
    }

    // Where the driver's pointer must be for the stage to show this stage point under it.
    ImVec2 OnScreen(Vector2 stage) const
    {
        const Vector2 window = RootServices::Current().Get<CameraManager>()->StageSpaceToWindowSpace(stage);
        float scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
        GetViewportScaleAndOffset(&scaleX, &scaleY, &offsetX, &offsetY);
        const InputStageRouting::Rect rect = mRouting.GetActiveStageRect();
        return {rect.left + window.x * scaleX + offsetX, rect.top + rect.height - (window.y * scaleY + offsetY)};
    }

    // Press, a move a frame at a time, release: a user's drag on the stage.
    void DragOnStage(Vector2 from, Vector2 to)
    {
        mDriver.MouseMove(OnScreen(from));
        mDriver.Frame();
        mDriver.MouseDown();
        mDriver.Frames(2);
        for (int step = 1; step <= 6; ++step) {
            const Vector2 at = from + (to - from) * (float(step) / 6.0f);
            mDriver.MouseMove(OnScreen(at));
            mDriver.Frame();
        }
        mDriver.MouseUp();
        mDriver.Frames(3);
    }

    static Vector2 WorldPosition(const Handle<GameObject>& object)
    {
        return object->LocalToWorldSpace(Vector2::ZERO);
    }

    MouseOnly mInput;
    EditorStageRouting mRouting{mEditor};
};

TEST_F(StageHandlesPaneTest, AClickDragMovesAnObjectAndAHandleDragScalesItOneStepEach)
{
    Handle<GameObject> gem;
    for (const Handle<GameObject>& object : mRoot.Scene()->GetObjects()) {
        if (object->GetName()->Compare("Gem") == 0) {
            gem = object;
        }
    }
    ASSERT_TRUE(gem.Valid());
    ASSERT_EQ(gem->GetComponent<RenderBoundsComponent>()->GetEditMode(), RenderBoundsComponent::kImage);
    const Vector2 start = WorldPosition(gem);
    const Vector2 scale = gem->GetLocalScale();
    ASSERT_GE(gem->GetBounds().points.size(), 4u);
    UndoManager& undo = mRoot.Undo();

    std::string before = mRoot.SerializedScene();
    int32_t steps = undo.GetCheckpointCount();
    DragOnStage(start, start + Vector2{-100.0f, 80.0f});
    EXPECT_EQ(GetSelectedCount(), 1);
    EXPECT_EQ(GetSelectedID(0), gem->GetUniqueID());
    EXPECT_NEAR(WorldPosition(gem).x, start.x - 100.0f, 0.5f);
    EXPECT_NEAR(WorldPosition(gem).y, start.y + 80.0f, 0.5f);
    EXPECT_EQ(undo.GetCheckpointCount(), steps + 1) << "one step for the whole drag";
    EXPECT_STREQ(GetLastUndoOperation(), "Drag");
    {
        SCOPED_TRACE("the move");
        ExpectUndoRedoRoundTrip(mRoot, before);
    }
    mDriver.Frames(2);

    // Vertex 2 is the top right corner; dragged out, the image grows about the opposite corner.
    const Region corners = gem->LocalToWorldSpace(gem->GetBounds());
    const Vector2 corner = corners.points[2];
    const Vector2 opposite = corners.points[0];
    before = mRoot.SerializedScene();
    steps = undo.GetCheckpointCount();
    DragOnStage(corner, corner + Vector2{20.0f, 20.0f});
    EXPECT_GT(gem->GetLocalScale().x, scale.x * 1.1f);
    EXPECT_GT(gem->GetLocalScale().y, scale.y * 1.1f);
    const Region scaled = gem->LocalToWorldSpace(gem->GetBounds());
    EXPECT_NEAR(scaled.points[0].x, opposite.x, 0.5f) << "the opposite corner stays";
    EXPECT_NEAR(scaled.points[0].y, opposite.y, 0.5f);
    EXPECT_EQ(undo.GetCheckpointCount(), steps + 1) << "one step for the whole drag";
    EXPECT_STREQ(GetLastUndoOperation(), "Drag Control");
    {
        SCOPED_TRACE("the scale");
        ExpectUndoRedoRoundTrip(mRoot, before);
    }
}

} // namespace
} // namespace KS
