/*
 * Checks clipped views: a polygon on the stage that shows the surroundings of a focal object
 * elsewhere. The fixture adds pairs of view and focal object and runs the processors of one phase
 * at a time, so mouse remapping and drawing are tested apart. Pointer plays one input frame and
 * returns the remapped position; Draw plays one drawing frame and returns its records. Both rely
 * on the scene keeping its state between calls, such as a held press or a mesh already built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "components/ClipViewComponent.h"
#include "components/ClipViewInputProcessor.h"
#include "components/ClipViewProcessor.h"
#include "components/ComponentScene.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "core/Region.h"
#include "input/InputManager.h"
#include "render/Mesh.h"

namespace {

using KS::ClipViewComponent;
using KS::GameObject;
using KS::Handle;
using KS::Vector2;

// Corners are relative to the object's position, and the full width is twice half: 100 gives a
// square 200 wide.
KS::Region Square(float half)
{
    return KS::Region{{{-half, -half}, {-half, half}, {half, half}, {half, -half}}};
}

class ClipViewTest : public ::testing::Test {
protected:
    explicit ClipViewTest(int32_t mode = KS::AppRoot::kModePlayer) : mScene(mode) {}

    // A view of the given half size at position, looking at a focal object at focus.
    Handle<GameObject> AddView(Vector2 position, float half, Vector2 focus, Handle<ClipViewComponent>* view = nullptr)
    {
        Handle<ClipViewComponent> component;
        Handle<GameObject> object = mScene.AddObjectWith<ClipViewComponent>(position, &component);
        object->SetBounds(Square(half));
        // The focal object carries a clipped view only because AddObjectWith needs a component
        // type. It gets no bounds, focal point or click setting here.
        Handle<GameObject> focal = mScene.AddObjectWith<ClipViewComponent>(focus);
        // The view refers to its focal object by identifier, not by handle, so the scene has to
        // resolve it; FocalOf does the same lookup.
        component->GetFocalPoint()->SetValue(focal->GetIdentifier());
        // Without this the view is no candidate for remapping, and Pointer would return the plain
        // position.
        component->SetPassClicksThrough(true);
        if (view != nullptr) {
            *view = component;
        }
        return object;
    }
    Handle<GameObject> FocalOf(const Handle<GameObject>& object) const
    {
        return KS::ResolveFocalPoint(object->GetComponent<ClipViewComponent>(), Handle<KS::Scene>(&mScene.Scene()));
    }
    KS::InputManager& Input() const { return *KS::RootServices::Of<KS::InputManager>(mScene.Pool()); }
    // One input frame with the mouse at window point, the button pressed,
    // held or released as asked; the remapped stage position.
    Vector2 Pointer(Vector2 at, bool down, bool up = false)
    {
        // The order matters: position and button events go in first, the logic phase then remaps
        // the position, and the result is read before the frame is closed.
        KS::InputManager& input = Input();
        input.SetWindowSpaceMousePosition(at.x, at.y);
        if (down) {
            input.MouseDownEvent(at.x, at.y, 0);
        }
        if (up) {
            input.MouseUpEvent(at.x, at.y, false, 0);
        }
        RunProcessors(KS::ComponentProcessor::kPhaseLogic);
        const Vector2 result = input.GetMousePosition();
        input.EndFrame();
        return result;
    }
    // One drawing frame; the clip records drawn.
    std::vector<Mesh> Draw()
    {
        // Tests recognise a rebuilt mesh by a larger built frame, so the frame has to advance
        // between two draws even though no time passes.
        mScene.Time().AdvanceFrameButNotTime();
        mScene.Context().StartFrame();
        RunProcessors(KS::ComponentProcessor::kPhaseDraw);
        // The records are returned by value, so a test can keep them while the next frame fills
        // the draw list again.
        return mScene.Context().GetDrawList();
    }
    // The clipped-view processors of the phase: input remapping or drawing.
    void RunProcessors(KS::ComponentProcessor::ProcessPhase phase) const
    {
        // The remapping and the drawing processor are registered under the same type; the phase
        // tells them apart.
        for (const Handle<KS::ComponentProcessor>& processor : *mScene.Scene().GetProcessorsForType('CLPV')) {
            if (processor->GetProcessPhase() == phase) {
                processor->Process();
            }
        }
    }

    ComponentScene mScene;
};

class ClipViewEditorTest : public ClipViewTest {
protected:
    ClipViewEditorTest() : ClipViewTest(KS::AppRoot::kModeEditor) {}
};

// The view's polygon maps onto a rectangle of its world size centred on the focal object.
TEST_F(ClipViewTest, PointsOverTheViewMapAroundTheFocalObject)
{
    Handle<GameObject> view = AddView({512.0f, 342.0f}, 200.0f, {100.0f, 100.0f});
    Handle<GameObject> focal = FocalOf(view);
    ASSERT_TRUE(focal.Valid());
    struct Case {
        Vector2 point, expected;
    };
    for (const Case& c : {Case{{612, 442}, {200, 200}}, Case{{512, 342}, {100, 100}}, Case{{312, 142}, {-100, -100}},
                          Case{{712, 342}, {300, 100}}}) {
        // The offset from the view's centre is carried over to the focal object: (612, 442) is
        // (100, 100) away from (512, 342), which gives (200, 200).
        const Vector2 mapped = KS::RemapWorldPointToFocal(view, focal, c.point);
        EXPECT_NEAR(mapped.x, c.expected.x, 1e-3f) << c.point.x << ", " << c.point.y;
        EXPECT_NEAR(mapped.y, c.expected.y, 1e-3f) << c.point.x << ", " << c.point.y;
    }
}

TEST_F(ClipViewTest, TurnedScaledAndDegenerateViewsMapSoundly)
{
    Handle<GameObject> view = AddView({0.0f, 0.0f}, 100.0f, {1000.0f, 0.0f});
    Handle<GameObject> focal = FocalOf(view);
    const Vector2 straight = KS::RemapWorldPointToFocal(view, focal, {50.0f, 20.0f});
    view->SetLocalRotation(360.0f);
    const Vector2 full = KS::RemapWorldPointToFocal(view, focal, {50.0f, 20.0f});
    EXPECT_NEAR(full.x, straight.x, 1e-3f) << "a full turn is no turn";
    EXPECT_NEAR(full.y, straight.y, 1e-3f);

    // Turned 90 degrees clockwise, the view's +x points down the stage.
    view->SetLocalRotation(90.0f);
    // The point (0, -50) lies 50 along the turned view's own +x, so it maps to 1000 + 50 and stays
    // at the focal y of 0.
    const Vector2 turned = KS::RemapWorldPointToFocal(view, focal, {0.0f, -50.0f});
    EXPECT_NEAR(turned.x, 1050.0f, 1e-2f);
    EXPECT_NEAR(turned.y, 0.0f, 1e-2f);

    // A zero scale on an axis divides nothing; a flat polygon maps to the focal coordinate.
    view->SetLocalRotation(0.0f);
    // Only a finite result is required for the collapsed axis; no particular coordinate is
    // promised.
    view->SetLocalScale({0.0f, 1.0f});
    const Vector2 collapsed = KS::RemapWorldPointToFocal(view, focal, {10.0f, 10.0f});
    EXPECT_TRUE(std::isfinite(collapsed.x));
    view->SetLocalScale({1.0f, 1.0f});
    // The polygon keeps three points but has no height. Its width still maps x 10 to 1010, while y
    // 30 falls back to the focal y of 0.
    view->SetBounds(KS::Region{{{-100, 0}, {100, 0}, {100, 0}}});
    const Vector2 flat = KS::RemapWorldPointToFocal(view, focal, {10.0f, 30.0f});
    EXPECT_NEAR(flat.y, 0.0f, 1e-4f);
    EXPECT_NEAR(flat.x, 1010.0f, 1e-3f);
}

TEST_F(ClipViewTest, TheHighestLayerWinsAndEqualLayersTheFirstRegistered)
{
    // Both views cover the same place and differ in focal x, so the result names the winner: x 10
    // becomes 1010 through low and -990 through high.
    Handle<GameObject> low = AddView({0.0f, 0.0f}, 100.0f, {1000.0f, 0.0f});
    Handle<GameObject> high = AddView({0.0f, 0.0f}, 100.0f, {-1000.0f, 0.0f});
    // Despite its name, low starts on the higher layer and wins with 8 against 3.
    low->SetLayer(8);
    high->SetLayer(3);
    EXPECT_NEAR(Pointer({10.0f, 0.0f}, false).x, 1010.0f, 1e-3f);
    low->SetLayer(3);
    EXPECT_NEAR(Pointer({10.0f, 0.0f}, false).x, 1010.0f, 1e-3f) << "equal layers: the first one";
    high->SetLayer(9);
    EXPECT_NEAR(Pointer({10.0f, 0.0f}, false).x, -990.0f, 1e-3f);

    // A view the exclusive mouse receivers leave out is no candidate.
    Input().AddExclusiveMouseReceiver(low->GetIdentifier());
    // High has layer 9 but is not a listed receiver, so low wins with 3.
    EXPECT_NEAR(Pointer({10.0f, 0.0f}, false).x, 1010.0f, 1e-3f);
    // Cleared so that the next check depends on the click setting alone.
    Input().ClearAllExclusiveReceivers();
    high->GetComponent<ClipViewComponent>()->SetPassClicksThrough(false);
    EXPECT_NEAR(Pointer({10.0f, 0.0f}, false).x, 1010.0f, 1e-3f);
    // High still refuses clicks, so disabling low leaves no candidate and the plain x of 10 comes
    // back.
    low->SetEnabledFlag(false);
    EXPECT_NEAR(Pointer({10.0f, 0.0f}, false).x, 10.0f, 1e-3f) << "no view, no remapping";
}

TEST_F(ClipViewTest, APressKeepsTheViewItStartedOn)
{
    AddView({0.0f, 0.0f}, 100.0f, {1000.0f, 0.0f});
    // Pressed inside and dragged out: still remapped through the view until release.
    EXPECT_NEAR(Pointer({10.0f, 0.0f}, true).x, 1010.0f, 1e-3f);
    // The mapping goes on past the view's edge at 100: 300 becomes 1300, so a drag does not jump
    // when it leaves the view.
    EXPECT_NEAR(Pointer({300.0f, 0.0f}, false).x, 1300.0f, 1e-3f);
    // The release frame still belongs to the press; the capture ends only for the frame after it.
    EXPECT_NEAR(Pointer({300.0f, 0.0f}, false, true).x, 1300.0f, 1e-3f);
    EXPECT_NEAR(Pointer({300.0f, 0.0f}, false).x, 300.0f, 1e-3f) << "released: no capture";

    // Pressed outside and dragged in: no remapping until release.
    EXPECT_NEAR(Pointer({300.0f, 0.0f}, true).x, 300.0f, 1e-3f);
    // This point maps to 1010 when free, but a press that began outside every view holds that
    // choice too.
    EXPECT_NEAR(Pointer({10.0f, 0.0f}, false).x, 10.0f, 1e-3f);
    EXPECT_NEAR(Pointer({10.0f, 0.0f}, false, true).x, 10.0f, 1e-3f);
    EXPECT_NEAR(Pointer({10.0f, 0.0f}, false).x, 1010.0f, 1e-3f);
}

TEST_F(ClipViewTest, EachFrameDrawsACaptureAroundTheFocalPointAndTheView)
{
    Handle<ClipViewComponent> component;
    Handle<GameObject> view = AddView({50.0f, 60.0f}, 100.0f, {-300.0f, 40.0f}, &component);
    view->SetLayer(4);
    view->SetFlags(GameObject::kFlagIgnoreCameraZoom | GameObject::kFlagIgnoreCameraPan);
    FocalOf(view)->SetLayer(2);
    std::vector<Mesh> records = Draw();
    ASSERT_EQ(records.size(), 2u);
    const Mesh& capture = records[0];
    // In these records vertexOffset is a marker for the kind of step, not a place in the vertex
    // array.
    EXPECT_EQ(capture.vertexOffset, CLIP_CAPTURE);
    EXPECT_EQ(capture.x, -300.0f);
    EXPECT_EQ(capture.y, 40.0f);
    // The capture's scale is the view's world width, 2 * 100.
    EXPECT_EQ(capture.scaleX, 200.0f);
    EXPECT_EQ(capture.layer, 2);
    EXPECT_FALSE(capture.ignoreCameraZoom) << "the capture carries no camera flags";
    const Mesh& draw = records[1];
    EXPECT_EQ(draw.vertexOffset, CLIP_DRAW);
    // As vertexOffset holds the marker, textureId carries where the component's mesh starts in the
    // vertex array.
    EXPECT_EQ(draw.textureId, mScene.Context().GetVertexOffsetForMesh(component->GetUniqueID()));
    // Two triangles cover the square when there is no feather.
    EXPECT_EQ(draw.vertexCount, 6);
    EXPECT_EQ(draw.x, 50.0f);
    EXPECT_EQ(draw.layer, 4);
    EXPECT_TRUE(draw.ignoreCameraZoom);
    EXPECT_TRUE(draw.ignoreCameraPan);
    EXPECT_EQ(draw.blendMode, 1);

    // Without a focal object the capture is taken around the view itself.
    component->GetFocalPoint()->SetValue(0);
    records = Draw();
    EXPECT_EQ(records[0].x, 50.0f);
    EXPECT_EQ(records[0].layer, 4);
}

// The mesh is rebuilt only when the feather or the bounds change.
TEST_F(ClipViewTest, TheMeshIsRebuiltOnlyWhenFeatherOrBoundsChange)
{
    Handle<ClipViewComponent> component;
    Handle<GameObject> view = AddView({}, 100.0f, {}, &component);
    Draw();
    const int32_t built = component->GetBuiltFrame();
    Draw();
    EXPECT_EQ(component->GetBuiltFrame(), built);

    component->SetFeather(5.0f);
    std::vector<Mesh> records = Draw();
    EXPECT_GT(component->GetBuiltFrame(), built);
    // Each side of the square adds a quad of two triangles, so 6 + 24 makes 30 vertices.
    EXPECT_EQ(records[1].vertexCount, 6 + 6 * 4) << "the fading band along four sides";
    // Skips the six vertices of the plain square to reach the first one of the fading band. Its
    // alpha is one of the two ends of the fade.
    const KS::RenderContext::Vertex& edge = mScene.Context().GetVertexArray()[size_t(records[1].textureId + 6)];
    EXPECT_TRUE(edge.a == 0.0f || edge.a == 1.0f);

    const int32_t feathered = component->GetBuiltFrame();
    // Going back to zero is a change as well; otherwise the old band would stay in the mesh.
    component->SetFeather(0.0f);
    Draw();
    EXPECT_GT(component->GetBuiltFrame(), feathered);

    const int32_t plain = component->GetBuiltFrame();
    view->SetBounds(Square(50.0f));
    records = Draw();
    EXPECT_GT(component->GetBuiltFrame(), plain);
    EXPECT_EQ(records[0].scaleX, 100.0f);
    const int32_t rebuilt = component->GetBuiltFrame();
    Draw();
    EXPECT_EQ(component->GetBuiltFrame(), rebuilt) << "once";

    // Neither record is made, so the capture is left out together with the drawing.
    view->SetBounds(KS::Region{{{0, 0}, {1, 1}}});
    EXPECT_TRUE(Draw().empty()) << "fewer than three points draw nothing";
}

TEST_F(ClipViewEditorTest, TheEditorsRootDrawsNoCameraFlagsAndStoresTheSettings)
{
    Handle<ClipViewComponent> component;
    Handle<GameObject> view = AddView({}, 100.0f, {}, &component);
    view->SetFlags(GameObject::kFlagIgnoreCameraZoom);
    std::vector<Mesh> records = Draw();
    ASSERT_EQ(records.size(), 2u);
    // The same flag reaches the drawing record under the player root, so the mode makes the
    // difference here.
    EXPECT_FALSE(records[1].ignoreCameraZoom);

    component->SetFeather(-3.0f);
    EXPECT_EQ(component->GetFeather(), 0.0f) << "never negative";
    component->SetFeather(2.5f);
    Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
    // The returned entry is the place Deserialize has to read from. The view has been drawn by
    // now, so a copied built frame would differ from the -1 expected below.
    const int32_t entry = component->Serialize(archive, -1, false);
    Handle<ClipViewComponent> copy(static_cast<ClipViewComponent*>(ClipViewComponent::Factory(mScene.Pool())));
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetFeather(), 2.5f);
    EXPECT_TRUE(copy->GetPassClicksThrough());
    EXPECT_EQ(copy->GetFocalPoint()->GetValue(), component->GetFocalPoint()->GetValue());
    EXPECT_EQ(copy->GetBuiltFrame(), -1) << "a loaded view rebuilds its mesh";
}

} // namespace
