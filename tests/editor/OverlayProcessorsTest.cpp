/*
 * Runs frames and inspects the draw list to see which editor overlays appear for which objects.
 * Drawn picks the overlay records out by exact colour, so each kind of overlay is recognised by
 * its tint. Whatever a test changes, be it selection, zoom or bounds, shows in the list only after
 * the next RunFrames. Meshes are looked up in the render context by the unique ID of the component
 * they belong to.
 */
#include <gtest/gtest.h>

#include <vector>

#include "components/HitRegionComponent.h"
#include "components/PhysicsConstraintComponent.h"
#include "components/PhysicsShapeComponent.h"
#include "components/RenderBoundsComponent.h"
#include "editor/EditorOverlay.h"
#include "render/RenderContext.h"
#include "StageFixture.h"

namespace {

using KS::Handle;

class OverlayProcessorsTest : public StageFixture {
protected:
    KS::RenderContext& Context() const { return *mRoot.Root().Get<KS::RenderContext>(); }

    // The overlay records of the last frame in the given colour.
    std::vector<Mesh> Drawn(const KS::Color& colour) const
    {
        std::vector<Mesh> out;
        for (const Mesh& mesh : Context().GetDrawList()) {
            // Colours are compared exactly, which works as long as a test spells them with the
            // same values as the code that draws them.
            if (mesh.layer == KS::EditorOverlay::kLayer && mesh.tintColor[0] == colour.r &&
                mesh.tintColor[1] == colour.g && mesh.tintColor[2] == colour.b && mesh.tintColor[3] == colour.a) {
                out.push_back(mesh);
            }
        }
        return out;
    }

    Handle<KS::GameObject> AddOutlined(const char* name, KS::Vector2 at, bool selectedOnly) const
    {
        Handle<KS::GameObject> box = AddBox(name, at);
        Handle<KS::RenderBoundsComponent> bounds = box->AddComponent<KS::RenderBoundsComponent>();
        bounds->SetSelectedOnly(selectedOnly);
        bounds->SetLineColor(kOutline);
        return box;
    }

    // Matches none of the other colours these tests look for, so outlines can be counted apart
    // from their black frames.
    static constexpr KS::Color kOutline{0.25f, 0.5f, 0.75f, 1.0f};
};

TEST_F(OverlayProcessorsTest, OutlinesShowForTheSelectedAndForHelpersWhenEnabled)
{
    // Three reasons to show or hide: the box waits to be selected, the helper does not, and the
    // third object has no points to outline.
    Handle<KS::GameObject> box = AddOutlined("Box", {0, 0}, true);
    Handle<KS::GameObject> helper = AddOutlined("__Guideline", {50, 0}, false);
    Handle<KS::GameObject> empty = AddOutlined("Empty", {80, 0}, false);
    empty->SetBounds(KS::Region{});
    mRoot.RunFrames(1);
    ASSERT_EQ(Drawn(kOutline).size(), 1u) << "the helper alone";
    EXPECT_EQ(Drawn(kOutline)[0].x, 50.0f);
    EXPECT_EQ(Drawn(kOutline)[0].blendMode, KS::EditorOverlay::kInverse);

    Selection().SetSelection(box);
    mRoot.RunFrames(1);
    EXPECT_EQ(Drawn(kOutline).size(), 2u);
    // Two outlines are showing, the box's and the helper's, and each has four black copies: 2 * 4
    // = 8.
    EXPECT_EQ(Drawn(KS::Color::BLACK).size(), 8u) << "each line framed four times";

    helper->SetEnabledFlag(false);
    mRoot.RunFrames(1);
    EXPECT_EQ(Drawn(kOutline).size(), 1u);
}

TEST_F(OverlayProcessorsTest, AnOutlineIsRebuiltWhenNextDrawnAtANewZoomOnly)
{
    Handle<KS::GameObject> shown = AddOutlined("Shown", {0, 0}, true);
    Handle<KS::GameObject> hidden = AddOutlined("Hidden", {50, 0}, true);
    Selection().SetSelection(shown);
    mRoot.RunFrames(1);
    Handle<KS::RenderBoundsComponent> shownBounds = shown->GetComponent<KS::RenderBoundsComponent>();
    Handle<KS::RenderBoundsComponent> hiddenBounds = hidden->GetComponent<KS::RenderBoundsComponent>();
    EXPECT_EQ(shownBounds->GetBuiltZoom(), 1.0f);
    // The mesh is registered under the component's ID, so a count of zero means no outline has
    // been built for it.
    EXPECT_EQ(Context().GetVertexCountForMesh(hiddenBounds.GetUniqueID()), 0) << "never drawn, never built";

    Camera().SetZoom(2.0f);
    mRoot.RunFrames(1);
    EXPECT_EQ(shownBounds->GetBuiltZoom(), 2.0f);
    // Only now is this outline drawn, and it must be built at zoom 2 straight away. The other one
    // leaves the screen and keeps the zoom it was last built at.
    Selection().SetSelection(hidden);
    mRoot.RunFrames(1);
    EXPECT_EQ(hiddenBounds->GetBuiltZoom(), 2.0f);
    EXPECT_EQ(shownBounds->GetBuiltZoom(), 2.0f);
}

TEST_F(OverlayProcessorsTest, HitRegionsFillSelectedOrNotAndScaleAtDrawing)
{
    Handle<KS::GameObject> box = AddBox("Button", {20, 10});
    box->AddComponent<KS::HitRegionComponent>();
    // Uneven on purpose, so that swapped axes would show. The scale is expected in the draw record
    // itself.
    box->SetLocalScale({2.0f, 3.0f});
    mRoot.RunFrames(1);
    // Nothing is selected in this test, so finding this colour shows that hit regions are filled
    // without a selection.
    const KS::Color fill{0.0f, 0.0f, 1.0f, 0.2f};
    ASSERT_EQ(Drawn(fill).size(), 1u);
    EXPECT_EQ(Drawn(fill)[0].scaleX, 2.0f);
    EXPECT_EQ(Drawn(fill)[0].scaleY, 3.0f);
    EXPECT_EQ(Drawn(fill)[0].blendMode, KS::EditorOverlay::kAlpha);
    box->SetBounds(KS::Region{});
    mRoot.RunFrames(1);
    EXPECT_TRUE(Drawn(fill).empty());
}

TEST_F(OverlayProcessorsTest, ShapesAndJointsShowForTheSelectedOnly)
{
    Handle<KS::GameObject> body = AddBox("Body", {0, 0});
    body->AddComponent<KS::PhysicsShapeComponent>();
    Handle<KS::GameObject> other = AddBox("Other", {100, 0});
    Handle<KS::PhysicsConstraintComponent> joint = body->AddComponent<KS::PhysicsConstraintComponent>();
    // Joins the body to the other object: A refers to the object that owns the joint, B names its
    // partner by identifier.
    joint->GetBodyA()->SetValue(KS::GameObjectReference::kThisObject);
    joint->GetBodyB()->SetValue(other->GetIdentifier());
    const KS::Color shape{1.0f, 0.5f, 0.0f, 0.7f};
    const KS::Color pin{0.5f, 0.0f, 1.0f, 0.7f};
    mRoot.RunFrames(1);
    EXPECT_TRUE(Drawn(shape).empty());
    EXPECT_TRUE(Drawn(pin).empty());

    Selection().SetSelection(body);
    mRoot.RunFrames(1);
    EXPECT_EQ(Drawn(shape).size(), 1u);
    ASSERT_EQ(Drawn(pin).size(), 2u);
    // The second pin belongs to body B and is drawn where that object stands, at x = 100.
    EXPECT_EQ(Drawn(pin)[1].x, 100.0f);
    EXPECT_EQ(Drawn(KS::Color::VIOLET).size(), 1u) << "the distance line";

    // Brings the pins to half a unit apart. Both are still drawn; just the line between them goes.
    other->SetPosition({0.5f, 0.0f});
    mRoot.RunFrames(1);
    EXPECT_EQ(Drawn(pin).size(), 2u);
    EXPECT_TRUE(Drawn(KS::Color::VIOLET).empty()) << "pins a unit apart or closer have no line";

    joint->SetJointType(KS::PhysicsConstraintComponent::kHinge);
    mRoot.RunFrames(1);
    EXPECT_EQ(Drawn(pin).size(), 1u) << "a hinge shows the pin of body A";
}

TEST_F(OverlayProcessorsTest, TheMouseMarkerShowsOnlyWithDebugTools)
{
    const KS::Color marker{1.0f, 0.0f, 1.0f, 0.5f};
    mInput.MoveTo({30, 40});
    mRoot.RunFrames(1);
    EXPECT_TRUE(Drawn(marker).empty());
    EnableDebugTools(true);
    mRoot.RunFrames(1);
    ASSERT_EQ(Drawn(marker).size(), 1u);
    // The position passes through window coordinates and back, so a small rounding error is
    // allowed for.
    EXPECT_NEAR(Drawn(marker)[0].x, 30.0f, 1e-3f);
    EXPECT_NEAR(Drawn(marker)[0].y, 40.0f, 1e-3f);
}

// Shapes made and deleted, scenes switched: the context keeps no mesh for
// what has gone.
TEST_F(OverlayProcessorsTest, NothingGoneStaysRegistered)
{
    // Plain numbers and not handles, so that remembering a shape does not keep it alive.
    std::vector<uint64_t> ids;
    for (int i = 0; i < 100; ++i) {
        Handle<KS::GameObject> body = AddBox("Body", {float(i), 0});
        Handle<KS::PhysicsShapeComponent> shape = body->AddComponent<KS::PhysicsShapeComponent>();
        Selection().SetSelection(body);
        mRoot.RunFrames(1);
        // Proves the mesh was there to begin with; otherwise the zero at the end would say
        // nothing.
        ASSERT_GT(Context().GetVertexCountForMesh(shape.GetUniqueID()), 0);
        ids.push_back(shape.GetUniqueID());
        // The test's own handle and the selection both refer to what is about to go, so they are
        // released before the object is removed.
        shape.Clear();
        Selection().ClearSelection();
        mRoot.Scene()->RemoveObject(body);
        mRoot.RunFrames(1);
    }
    // Checked after the loop, when the body handles of all the passes have gone out of scope as
    // well.
    for (const uint64_t id : ids) {
        EXPECT_EQ(Context().GetVertexCountForMesh(id), 0);
    }
}

} // namespace
