/*
 * Runs small scenes through whole frames and checks what each image component hands to the
 * renderer: a draw record holding place, tint, modes and UV mapping, and the vertices that record
 * points at. A test builds images and objects in a `VisualScene`, runs a frame to bring them to a
 * settled state, usually makes a change through `RunFrameWith`, then looks the record up again
 * with `RecordOf` and reads its vertices with `VerticesOf`. Comparing `GetBuiltFrame` with the
 * scene's current frame tells whether vertices were rebuilt or merely reused. The last two tests
 * cover steady frames, in which records come from copies the processor keeps, and demand that they
 * match records made from the images directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "components/RenderBoundsComponent.h"
#include "components/VisualSceneFixture.h"
#include "core/Archive.h"
#include "core/HostCallbacks.h"
#include "data/VariableDatabase.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::RenderImageComponent;
using KS::Vector2;
using Vertex = KS::RenderContext::Vertex;

// Takes the vertex by its position in the object's own space and its UV within the quad; object
// placement and sheet mapping live in the record, so neither belongs in the expected numbers. The
// EXPECT checks let all four values be reported when several are off.
void ExpectVertex(const Vertex& v, float x, float y, float u, float vv)
{
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    // UVs span 0 to 1 while positions run to tens of units, hence the tighter tolerance here.
    EXPECT_NEAR(v.u, u, 1e-5f);
    EXPECT_NEAR(v.v, vv, 1e-5f);
}

// GoogleTest constructs a new fixture for every test, so each starts from an empty scene and frame
// numbers or objects never carry over from one test to another.
class RenderImageProcessorTest : public ::testing::Test {
protected:
    // An editor root, so behaviour that belongs to a player root cannot be seen through this
    // member; tests that need the other mode construct a `VisualScene` of their own.
    VisualScene mEditor{KS::AppRoot::kModeEditor};
};

// The image's quad at its pixel size around the pivot, the object's place and
// layer in the record, the tint faded by the opacity and the modes handed on.
TEST_F(RenderImageProcessorTest, PlainImageDrawsOneQuadOfItsSizeAtItsObject)
{
    Handle<GameObject> object = mEditor.AddImageObject(mEditor.MakeImage(64, 32), {100.0f, 50.0f});
    object->SetLayer(3);
    Handle<RenderImageComponent> image = VisualScene::ImageOf(object);
    // Alpha 0.8 together with the opacity 0.5 below must give 0.8 * 0.5 = 0.4 in the record, while
    // the green channel stays at 0.5: opacity fades alpha and leaves the colour alone.
    image->SetTint(KS::Color{1.0f, 0.5f, 0.25f, 0.8f});
    image->SetOpacity(0.5f);
    image->SetBlending(RenderImageComponent::kAdditive);
    image->SetFiltering(RenderImageComponent::kPixelated);
    mEditor.RunFrame();

    // Asserted, because the next checks index the points. They run from the lower left corner, so
    // index 2 is the opposite, upper right one: half of 64 x 32 gives (32, 16).
    ASSERT_EQ(object->GetBounds().points.size(), 4u);
    EXPECT_EQ(object->GetBounds().points[0], (Vector2{-32.0f, -16.0f}));
    EXPECT_EQ(object->GetBounds().points[2], (Vector2{32.0f, 16.0f}));
    const Mesh* mesh = mEditor.RecordOf(image);
    ASSERT_NE(mesh, nullptr);
    // One quad is two triangles of three vertices each, drawn without an index list.
    EXPECT_EQ(mesh->vertexCount, 6);
    EXPECT_FLOAT_EQ(mesh->x, 100.0f);
    EXPECT_FLOAT_EQ(mesh->y, 50.0f);
    EXPECT_FLOAT_EQ(mesh->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(mesh->scaleY, 1.0f);
    EXPECT_EQ(mesh->layer, 3);
    EXPECT_FLOAT_EQ(mesh->tintColor[1], 0.5f);
    EXPECT_FLOAT_EQ(mesh->tintColor[3], 0.4f);
    // Offset (0, 0) followed by scale (1, 1): the record maps the quad's UVs onto the whole
    // texture.
    const float identity[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(mesh->uvOffsetScale[i], identity[i]);
    }
    EXPECT_EQ(mesh->blendMode, RenderImageComponent::kAdditive);
    EXPECT_EQ(mesh->filterMode, RenderImageComponent::kPixelated);
    EXPECT_FALSE(mesh->ignoreCameraZoom);
    const std::vector<Vertex> v = mEditor.VerticesOf(*mesh);
    // V runs against y: the bottom edge at y = -16 has v = 1 and the top edge at y = 16 has v = 0.
    // The first triangle goes lower left, upper left, upper right, and the last vertex of the
    // second is the lower right corner.
    ExpectVertex(v[0], -32.0f, -16.0f, 0.0f, 1.0f);
    ExpectVertex(v[1], -32.0f, 16.0f, 0.0f, 0.0f);
    ExpectVertex(v[2], 32.0f, 16.0f, 1.0f, 0.0f);
    ExpectVertex(v[5], 32.0f, -16.0f, 1.0f, 1.0f);
    // The vertices were made in the frame just run, which is the baseline the reuse tests rely on.
    EXPECT_EQ(image->GetBuiltFrame(), mEditor.Frame());
}

// Moving, turning, scaling and recolouring travel in the record; the vertices
// stay as built.
TEST_F(RenderImageProcessorTest, ATransformedObjectKeepsItsVertices)
{
    Handle<GameObject> object = mEditor.AddImageObject(mEditor.MakeImage(16, 16));
    object->SetOffsetFromPivot({2.0f, 0.0f});
    Handle<RenderImageComponent> image = VisualScene::ImageOf(object);
    mEditor.RunFrame();
    // Kept before the change: if the second frame rebuilt the vertices, the component would report
    // a later frame than this.
    const int32_t built = image->GetBuiltFrame();

    // The pivot offset is scaled first and rotated second. With unequal scales the order matters:
    // rotating first would give (0, -2), which the y scale of 3 would turn into (0, -6) and so a y
    // of 14.
    mEditor.RunFrameWith([&] {
        object->SetLocalPosition({10.0f, 20.0f});
        object->SetLocalRotation(90.0f);
        object->SetLocalScale({2.0f, 3.0f});
        image->SetTint(KS::Color::RED);
    });
    EXPECT_EQ(image->GetBuiltFrame(), built);
    const Mesh* mesh = mEditor.RecordOf(image);
    ASSERT_NE(mesh, nullptr);
    // The pivot offset (2, 0) scaled to (4, 0) and turned 90 degrees from +y towards +x: (0, -4).
    EXPECT_NEAR(mesh->x, 10.0f, 1e-4f);
    // The object's y of 20 plus the turned offset of -4.
    EXPECT_NEAR(mesh->y, 16.0f, 1e-4f);
    EXPECT_FLOAT_EQ(mesh->rotation, 90.0f);
    EXPECT_FLOAT_EQ(mesh->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(mesh->scaleY, 3.0f);
    // Red has no green, so a value of 0 here shows the new tint arrived although nothing was
    // rebuilt.
    EXPECT_FLOAT_EQ(mesh->tintColor[1], 0.0f);
}

// Upright rectangles take one quad, turned or skewed four-point bounds a grid
// of 8 by 8, any other polygon its triangulation mapped by the authored size.
TEST_F(RenderImageProcessorTest, BoundsShapeChoosesTheMesh)
{
    struct Case {
        const char* name;
        KS::Region bounds;
        int32_t vertices;
    };
    // The skewed case is a parallelogram whose top edge is shifted 2 units to the right, so it has
    // four points and horizontal edges but is no upright rectangle. The grid gives 8 * 8 cells * 6
    // = 384 vertices; the pentagon splits into 5 - 2 = 3 triangles, hence 9.
    const Case cases[] = {
        {"upright", KS::Region{{{-8, -4}, {-8, 4}, {8, 4}, {8, -4}}}, 6},
        {"turned", KS::Region{{{-8, -4}, {-8, 4}, {8, 4}, {8, -4}}}.ApplyRotation(30.0f), 8 * 8 * 6},
        {"skewed", KS::Region{{{-8, -4}, {-6, 4}, {10, 4}, {8, -4}}}, 8 * 8 * 6},
        {"pentagon", KS::Region{{{-8, -4}, {-8, 4}, {0, 8}, {8, 4}, {8, -4}}}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<GameObject> object = mEditor.AddImageObject(mEditor.MakeImage(16, 16));
        Handle<RenderImageComponent> image = VisualScene::ImageOf(object);
        // This frame must come before `SetBounds`: the first draw of an image gives its object the
        // centred size rectangle, which would replace the shape under test.
        mEditor.RunFrame();
        mEditor.RunFrameWith([&] { object->SetBounds(c.bounds); });
        // Holds for the upright case too: it still takes one quad, but its height drops from the
        // image's 16 to 8, so new vertices are needed.
        EXPECT_EQ(image->GetBuiltFrame(), mEditor.Frame());
        const Mesh* mesh = mEditor.RecordOf(image);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->vertexCount, c.vertices);
        if (c.bounds.points.size() == 5) {
            // The apex (0, 8) of a 16 x 16 image centred on the origin is its top row's middle.
            bool apex = false;
            // Searches by position, so the test does not depend on the order in which the
            // triangulation emits its triangles or on how many of them share the apex.
            for (const Vertex& v : mEditor.VerticesOf(*mesh)) {
                if (std::fabs(v.x) < 1e-4f && std::fabs(v.y - 8.0f) < 1e-4f) {
                    apex = true;
                    // Mapped by the authored 16 x 16 size: u = (0 + 8) / 16 = 0.5 and v = (8 - 8)
                    // / 16 = 0. Every copy of the apex has to carry these values.
                    EXPECT_NEAR(v.u, 0.5f, 1e-5f);
                    EXPECT_NEAR(v.v, 0.0f, 1e-5f);
                }
            }
            // Without this check the loop above would pass silently if no vertex lay at the apex.
            EXPECT_TRUE(apex);
        }
    }
}

// A nine-slice image's corners keep their pixel size, so a change of the
// object's scale rebuilds it and its record is unscaled; a plain image is not rebuilt.
TEST_F(RenderImageProcessorTest, NineSliceIsRebuiltWhenTheScaleChanges)
{
    Handle<GameObject> sliced = mEditor.AddImageObject(mEditor.MakeImage(32, 32));
    Handle<RenderImageComponent> slicedImage = VisualScene::ImageOf(sliced);
    slicedImage->SetNinePatch(true);
    slicedImage->SetNinePatchBorder(KS::ValueReference(8.0), KS::ValueReference(8.0), KS::ValueReference(8.0),
                                    KS::ValueReference(8.0));
    // Called once the flag and all four borders are in place, so that the component takes up the
    // finished settings.
    slicedImage->NinePatchUpdated();
    Handle<GameObject> plain = mEditor.AddImageObject(mEditor.MakeImage(32, 32));
    Handle<RenderImageComponent> plainImage = VisualScene::ImageOf(plain);
    mEditor.RunFrame();
    // The plain image is the control: it gets the same scale in the same frame, and its build
    // frame must stay at this value.
    const int32_t plainBuilt = plainImage->GetBuiltFrame();

    mEditor.RunFrameWith([&] {
        sliced->SetLocalScale({4.0f, 2.0f});
        plain->SetLocalScale({4.0f, 2.0f});
    });
    EXPECT_EQ(slicedImage->GetBuiltFrame(), mEditor.Frame());
    EXPECT_EQ(plainImage->GetBuiltFrame(), plainBuilt);
    const Mesh* mesh = mEditor.RecordOf(slicedImage);
    ASSERT_NE(mesh, nullptr);
    // Three rows of three cells, each a quad of 6 vertices: 9 * 6 = 54.
    EXPECT_EQ(mesh->vertexCount, 54);
    // The scale is already worked into the rebuilt vertices. Were it also in the record, the image
    // would be drawn 16 times as wide instead of 4 times.
    EXPECT_FLOAT_EQ(mesh->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(mesh->scaleY, 1.0f);
    // Scaled to 128 x 64: the left border still spans 8 units and u 0 to 0.25.
    float minX = 1e9f;
    // Starts above any x in the mesh, so the first vertex that qualifies replaces it; if none
    // does, the check below fails on the huge value.
    float innerLeft = 1e9f;
    for (const Vertex& v : mEditor.VerticesOf(*mesh)) {
        minX = std::min(minX, v.x);
        // The left border ends at u = 8 / 32 = 0.25, so the vertices with this u lie on the line
        // between the left column and the middle one.
        if (std::fabs(v.u - 0.25f) < 1e-5f) {
            innerLeft = std::min(innerLeft, v.x);
        }
    }
    EXPECT_NEAR(minX, -64.0f, 1e-4f);
    // The outer edge at -128 / 2 = -64 plus the unscaled border of 8. A border stretched with the
    // object would be 32 wide and end at -32.
    EXPECT_NEAR(innerLeft, -56.0f, 1e-4f);
    const Mesh* plainMesh = mEditor.RecordOf(plainImage);
    ASSERT_NE(plainMesh, nullptr);
    // The plain image carries the scale in its record instead, which is why its vertices can stay.
    EXPECT_FLOAT_EQ(plainMesh->scaleX, 4.0f);
}

// Bounds are kept up to date even for objects that are not drawn, so an object's shape follows its
// image's size while it is turned off.
TEST_F(RenderImageProcessorTest, ADisabledObjectKeepsItsBoundsButDrawsNothing)
{
    Handle<GameObject> object = mEditor.AddImageObject(mEditor.MakeImage(16, 16));
    // Turned off before any frame has run, so the bounds checked below cannot be left over from an
    // earlier draw.
    object->SetEnabledFlag(false);
    Handle<RenderImageComponent> image = VisualScene::ImageOf(object);
    mEditor.RunFrameWith([&] { image->SetSize({40.0f, 10.0f}); });
    // Half of the new size 40 x 10, not of the image's own 16 x 16, so the size set within the
    // frame is the one that counts.
    EXPECT_EQ(object->GetBounds().points[2], (Vector2{20.0f, 5.0f}));
    EXPECT_TRUE(mEditor.DrawList().empty());
    // An image without a valid asset is skipped altogether.
    Handle<GameObject> empty = mEditor.AddImageObject(Handle<KS::ImageAsset>());
    mEditor.RunFrame();
    // With no asset there is no size to take a rectangle from, and the object's points stay empty.
    EXPECT_TRUE(empty->GetBounds().points.empty());
    EXPECT_TRUE(mEditor.DrawList().empty());
}

// Images of one sheet are checked and given their texture once per run; one
// whose image was taken away in the middle of a run draws nothing, and the
// images after it still draw with the sheet's texture, as does a run that
// starts again after another sheet.
TEST_F(RenderImageProcessorTest, AnImageTakenAwayInARunOfOneSheetIsSkipped)
{
    // A host that gives every uploaded image a texture of its own.
    struct DistinctTextures {
        // The callback is shared by the whole process, so the struct installs it for this test's
        // lifetime only. It has to exist before the images are made, so that whatever uploads them
        // gets the new ids.
        DistinctTextures()
        {
            KS::HostCallbacks::Set(&KS::HostCallbacks::textureUpload,
                                   [](int, const unsigned char*, int, int, int, bool) {
                                       // Static because the lambda may capture nothing if it is to
                                       // convert to a plain function pointer. Every upload
                                       // receives the next number, so two records with equal ids
                                       // must share one upload.
                                       static int next = 100;
                                       return next++;
                                   });
        }
        // Runs even when a failed ASSERT leaves the test early, so the following tests do not
        // inherit this callback.
        ~DistinctTextures() { KS::HostCallbacks::Set(&KS::HostCallbacks::textureUpload, nullptr); }
    } textures;
    const Handle<KS::ImageAsset> sheet = mEditor.MakeImage(8, 8);
    // Differs from the first sheet in both size and pixels, so the two cannot be taken for the
    // same picture.
    const Handle<KS::ImageAsset> other = mEditor.MakeImage(4, 4, [](int32_t, int32_t) { return 0xFF0000FFu; });
    std::vector<Handle<RenderImageComponent>> images;
    // The order makes the cases: a run of three on one sheet, a switch to another, and a return to
    // the first.
    for (const Handle<KS::ImageAsset>& image : {sheet, sheet, sheet, other, sheet}) {
        images.push_back(VisualScene::ImageOf(mEditor.AddImageObject(image)));
    }
    // Takes the image from the middle of the run, so the one after it has to get the sheet's
    // texture across a gap.
    images[1]->SetImage(Handle<KS::ImageAsset>());
    mEditor.RunFrame();

    EXPECT_EQ(mEditor.DrawList().size(), 4u);  // the image without a sheet draws nothing
    const Mesh* first = mEditor.RecordOf(images[0]);
    const Mesh* third = mEditor.RecordOf(images[2]);
    const Mesh* another = mEditor.RecordOf(images[3]);
    const Mesh* again = mEditor.RecordOf(images[4]);
    ASSERT_TRUE(first != nullptr && third != nullptr && another != nullptr && again != nullptr);
    // Tells that the skipped neighbour neither ended the run with a wrong texture nor handed its
    // own empty state on.
    EXPECT_EQ(third->textureId, first->textureId);
    // The sheet comes back after a different one was in use, and must be given its earlier
    // texture, not the last one set.
    EXPECT_EQ(again->textureId, first->textureId);
    EXPECT_NE(another->textureId, first->textureId);
}

// Images of one size draw from one quad's vertices; one whose size changes
// takes vertices of its own and leaves the others' as they were.
TEST_F(RenderImageProcessorTest, ImagesOfOneSizeShareTheirQuad)
{
    const Handle<KS::ImageAsset> small = mEditor.MakeImage(8, 8), large = mEditor.MakeImage(16, 16);
    std::vector<Handle<RenderImageComponent>> images;
    for (const Handle<KS::ImageAsset>& sheet : {small, small, large}) {
        images.push_back(VisualScene::ImageOf(mEditor.AddImageObject(sheet)));
    }
    mEditor.RunFrame();
    const Mesh* first = mEditor.RecordOf(images[0]);
    const Mesh* second = mEditor.RecordOf(images[1]);
    const Mesh* third = mEditor.RecordOf(images[2]);
    ASSERT_TRUE(first != nullptr && second != nullptr && third != nullptr);
    EXPECT_EQ(second->vertexOffset, first->vertexOffset);
    EXPECT_NE(third->vertexOffset, first->vertexOffset);
    // Two different quads of 6 vertices for three images; without sharing there would be 18.
    EXPECT_EQ(mEditor.SceneVertexCount(), 12u);

    // Changes one of the two sharing images. Writing the new size into the shared vertices would
    // resize the first image as well, which the vertex check on it below would catch.
    mEditor.RunFrameWith([&] { images[1]->SetImage(large); });
    // The records belong to the frame that was drawn, so pointers taken before a frame are looked
    // up again after it.
    first = mEditor.RecordOf(images[0]);
    second = mEditor.RecordOf(images[1]);
    third = mEditor.RecordOf(images[2]);
    ASSERT_TRUE(first != nullptr && second != nullptr && third != nullptr);
    EXPECT_EQ(second->vertexOffset, third->vertexOffset);
    ExpectVertex(mEditor.VerticesOf(*first)[0], -4.0f, -4.0f, 0.0f, 1.0f);
    ExpectVertex(mEditor.VerticesOf(*second)[0], -8.0f, -8.0f, 0.0f, 1.0f);
    // Still 12: the second image moved over to the quad the third already used, and the small quad
    // is still needed by the first.
    EXPECT_EQ(mEditor.SceneVertexCount(), 12u);
}

// A sprite-sheet cell chosen on the component maps the record's UVs onto that
// cell and sizes the quad to it.
TEST_F(RenderImageProcessorTest, SpriteSheetCellMapsTheRecord)
{
    Handle<GameObject> object = mEditor.AddImageObject(mEditor.MakeImage(128, 64));
    Handle<RenderImageComponent> image = VisualScene::ImageOf(object);
    // Cell width, cell height and index. A 128 x 64 sheet has 4 columns and 2 rows of such cells,
    // counted row by row from 0, so index 5 is row 5 / 4 = 1, column 5 % 4 = 1.
    image->SetCellMapping(KS::ValueReference(32.0), KS::ValueReference(32.0), KS::ValueReference(5.0));
    mEditor.RunFrame();
    const Mesh* mesh = mEditor.RecordOf(image);
    ASSERT_NE(mesh, nullptr);
    // Offset (1 * 32 / 128, 1 * 32 / 64) = (0.25, 0.5), then scale (32 / 128, 32 / 64) = (0.25,
    // 0.5).
    const float expected[4] = {0.25f, 0.5f, 0.25f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(mesh->uvOffsetScale[i], expected[i]);
    }
    EXPECT_EQ(object->GetBounds().points[2], (Vector2{16.0f, 16.0f}));
    // The vertices keep UVs from 0 to 1 whichever cell is chosen; the record's offset and scale
    // narrow them to the cell.
    ExpectVertex(mEditor.VerticesOf(*mesh)[0], -16.0f, -16.0f, 0.0f, 1.0f);

    mEditor.RunFrameWith([&] {
        image->SetCellMapping(KS::ValueReference(32.0), KS::ValueReference(32.0), KS::ValueReference(2.0));
    });
    mesh = mEditor.RecordOf(image);
    ASSERT_NE(mesh, nullptr);
    // Index 2 is row 0, column 2: the offset becomes (2 * 0.25, 0).
    EXPECT_FLOAT_EQ(mesh->uvOffsetScale[0], 0.5f);
    EXPECT_FLOAT_EQ(mesh->uvOffsetScale[1], 0.0f);
}

// An image drawn for a frame with the whole texture has its mapping changed
// by each way the editor, a sprite animation or a loaded record changes it;
// the next frame's record carries the new mapping.
TEST_F(RenderImageProcessorTest, AMappingChangedBetweenFramesReachesTheNextRecord)
{
    // The changes are plain function pointers, so the lambdas capture nothing and get the scene
    // and image as arguments. The expected values are offset x and y, then scale x and y.
    struct Case {
        const char* name;
        void (*change)(const VisualScene& scene, RenderImageComponent& image);
        float expected[4];
    };
    const Case cases[] = {
        {"offset", [](const VisualScene&, RenderImageComponent& image) { image.SetUVOffset({0.25f, 0.5f}); },
         {0.25f, 0.5f, 1.0f, 1.0f}},
        {"scale", [](const VisualScene&, RenderImageComponent& image) { image.SetUVScale({0.5f, 0.25f}); },
         {0.0f, 0.0f, 0.5f, 0.25f}},
        {"record of another image",
         [](const VisualScene& scene, RenderImageComponent& image) {
             Handle<RenderImageComponent> other = scene.Make<RenderImageComponent>();
             other->SetUVOffset({0.5f, 0.75f});
             Handle<KS::Archive> archive = scene.Make<KS::Archive>();
             // `Serialize` returns the id of the entry it wrote, which `Deserialize` reads
             // straight back into the image under test. The mapping thus changes without any of
             // its setters being called on that image.
             image.Deserialize(archive, other->Serialize(archive, -1, false));
         },
         {0.5f, 0.75f, 1.0f, 1.0f}},
        {"cell index bound to a variable that moves on",
         [](const VisualScene& scene, RenderImageComponent& image) {
             KS::VariableDatabase& variables = *scene.Root().Get<KS::Project>()->mVariables;
             const uint64_t cell = variables.Create("cell", 1.0);
             KS::ValueReference bound;
             bound.LinkToVariable(cell, Handle<KS::GameObjectReference>());
             image.SetCellMapping(KS::ValueReference(32.0), KS::ValueReference(32.0), bound);
             // Moves the variable after it was bound, so the image itself is not touched by this
             // last step. The 64 x 64 sheet has 2 columns: index 2 gives offset (0, 0.5), while
             // the old value 1 would give (0.5, 0).
             variables.UpdateValue(cell, 2.0);  // the third cell: second row, first column
         },
         {0.0f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A scene per case keeps the variable and the objects of one case out of the next.
        VisualScene scene{KS::AppRoot::kModeEditor};
        Handle<GameObject> object = scene.AddImageObject(scene.MakeImage(64, 64));
        Handle<RenderImageComponent> image = VisualScene::ImageOf(object);
        // Draws once with the whole texture first, so a mapping remembered from this frame would
        // show up as a wrong value after the change.
        scene.RunFrame();
        scene.RunFrameWith([&] { c.change(scene, *image); });
        const Mesh* mesh = scene.RecordOf(image);
        ASSERT_NE(mesh, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(mesh->uvOffsetScale[i], c.expected[i]) << i;
        }
    }
}

// While the editor drags the selection, selected images are drawn at half alpha.
TEST_F(RenderImageProcessorTest, DraggedSelectionIsDrawnAtHalfAlpha)
{
    Handle<GameObject> selected = mEditor.AddImageObject(mEditor.MakeImage(8, 8));
    Handle<GameObject> other = mEditor.AddImageObject(mEditor.MakeImage(8, 8));
    mEditor.Selection().SetSelection(selected);
    mEditor.RunFrame();
    // Being selected is not enough to fade an image; the alpha drops only once dragging is on as
    // well.
    EXPECT_FLOAT_EQ(mEditor.RecordOf(VisualScene::ImageOf(selected))->tintColor[3], 1.0f);
    // Neither the image nor its object is written here, so the next frame has to notice the state
    // of the selection by itself.
    mEditor.Selection().SetDragging(true);
    mEditor.RunFrame();
    EXPECT_FLOAT_EQ(mEditor.RecordOf(VisualScene::ImageOf(selected))->tintColor[3], 0.5f);
    EXPECT_FLOAT_EQ(mEditor.RecordOf(VisualScene::ImageOf(other))->tintColor[3], 1.0f);
}

// The camera flags reach the record in a player root only; the edit mode of
// four-point bounds becomes "image" in an editor root only.
TEST(RenderImageProcessorRootTest, PlayerAndEditorRootsDiffer)
{
    // Everything but the root's mode is the same in both passes, so any difference in the record
    // comes from the mode.
    for (int32_t mode : {KS::AppRoot::kModeEditor, KS::AppRoot::kModePlayer}) {
        SCOPED_TRACE(mode);
        VisualScene scene(mode);
        Handle<GameObject> object = scene.AddImageObject(scene.MakeImage(8, 8));
        // Only the zoom flag is set, so the pan flag must read false in both roots; this also
        // catches the two being mixed up.
        object->SetFlags(GameObject::kFlagIgnoreCameraZoom);
        Handle<KS::RenderBoundsComponent> bounds = object->AddComponent<KS::RenderBoundsComponent>();
        // Starts from a mode other than `kImage`, so that a change to it can be told from the
        // value having been there all along.
        bounds->SetEditMode(KS::RenderBoundsComponent::kFreePolygon);
        scene.RunFrame();
        const Mesh* mesh = scene.RecordOf(VisualScene::ImageOf(object));
        ASSERT_NE(mesh, nullptr);
        const bool player = mode == KS::AppRoot::kModePlayer;
        EXPECT_EQ(mesh->ignoreCameraZoom, player);
        EXPECT_FALSE(mesh->ignoreCameraPan);
        EXPECT_EQ(bounds->GetEditMode(), player ? KS::RenderBoundsComponent::kFreePolygon
                                                : KS::RenderBoundsComponent::kImage);
    }
}

// A scene entry marked as keeping its saved bounds keeps them at the first
// draw; one without the mark gets the centred size rectangle.
TEST_F(RenderImageProcessorTest, SavedBoundsStayOnlyWithTheirMark)
{
    Handle<RenderImageComponent> source = mEditor.Make<RenderImageComponent>();
    source->SetSize({20.0f, 10.0f});
    Handle<KS::Archive> archive = mEditor.Make<KS::Archive>();
    // Without a parent entry, given by -1. The entry written here contains the 'TSZB' child, which
    // the copy below leaves out.
    const int32_t marked = source->Serialize(archive, -1, false);
    // The same entry without its 'TSZB' child.
    const int32_t unmarked = archive->AddMarker('RDIM', -1);
    // Copies the children one by one with their type and bytes, so the two entries differ in the
    // mark alone and any difference in the bounds is down to it.
    for (int32_t n = 0; n < archive->GetChildCount(marked); ++n) {
        const int32_t child = archive->GetChildID(marked, n);
        // A multi-character literal has type int and a value set by the compiler; the cast brings
        // it to the type that `GetChildType` is compared in.
        if (archive->GetChildType(marked, n) != int32_t('TSZB')) {
            archive->Add(archive->GetChildType(marked, n), unmarked, archive->Get(child), archive->GetLength(child),
                         true);
        }
    }
    // A 60 x 60 square, far from the 20 x 10 size, so the outcome shows plainly which of the two
    // rectangles won.
    const KS::Region saved{{{-30, -30}, {-30, 30}, {30, 30}, {30, -30}}};
    for (const auto& [entry, keeps] : {std::pair{marked, true}, std::pair{unmarked, false}}) {
        SCOPED_TRACE(keeps);
        Handle<GameObject> object = mEditor.AddImageObject(mEditor.MakeImage(20, 10));
        // Set before the object has ever been drawn, since it is the first draw that decides
        // between keeping and replacing the bounds.
        object->SetBounds(saved);
        Handle<RenderImageComponent> image = VisualScene::ImageOf(object);
        mEditor.RunFrameWith([&] { image->Deserialize(archive, entry); });
        EXPECT_EQ(object->GetBounds().Equals(saved), keeps);
        // Either the saved corner (30, 30) or half of the size 20 x 10, which is (10, 5).
        EXPECT_EQ(object->GetBounds().points[2], keeps ? (Vector2{30.0f, 30.0f}) : (Vector2{10.0f, 5.0f}));
    }
}

} // namespace

// Frames after which nothing changed draw from the processor's copies; every
// change to an image, its object or a neighbour's range made after such
// frames shows in the next frame's records.
TEST(RenderImageProcessorCopyTest, AChangeAfterSteadyFramesReachesTheNextRecord)
{
    // Holds what the cases need beyond the image under test, which always belongs to `first`.
    // `second` is the neighbour that must not be disturbed, and that one case turns off.
    struct Scene {
        VisualScene visual{KS::AppRoot::kModeEditor};
        Handle<GameObject> first;
        Handle<GameObject> second;  // the same sheet, after the first
    };
    struct Case {
        const char* name;
        void (*change)(Scene& scene, RenderImageComponent& image);
        // Returns void because the ASSERT macros need that. A failed one leaves just this
        // function, and the frames after it are still run and checked.
        void (*check)(Scene& scene, const Handle<RenderImageComponent>& image);
    };
    const Case cases[] = {
        {"tint and opacity",
         [](Scene&, RenderImageComponent& image) {
             image.SetTint(KS::Color{1.0f, 0.0f, 0.5f, 0.5f});
             image.SetOpacity(0.5f);
         },
         [](Scene& scene, const Handle<RenderImageComponent>& image) {
             const Mesh* mesh = scene.visual.RecordOf(image);
             ASSERT_NE(mesh, nullptr);
             EXPECT_FLOAT_EQ(mesh->tintColor[1], 0.0f);
             EXPECT_FLOAT_EQ(mesh->tintColor[2], 0.5f);
             // Both halves count: tint alpha 0.5 * opacity 0.5 = 0.25.
             EXPECT_FLOAT_EQ(mesh->tintColor[3], 0.25f);
         }},
        {"blending and filtering",
         [](Scene&, RenderImageComponent& image) {
             image.SetBlending(RenderImageComponent::kMultiply);
             image.SetFiltering(RenderImageComponent::kPixelated);
         },
         [](Scene& scene, const Handle<RenderImageComponent>& image) {
             const Mesh* mesh = scene.visual.RecordOf(image);
             ASSERT_NE(mesh, nullptr);
             EXPECT_EQ(mesh->blendMode, RenderImageComponent::kMultiply);
             EXPECT_EQ(mesh->filterMode, RenderImageComponent::kPixelated);
         }},
        {"frame offset", [](Scene&, RenderImageComponent& image) { image.SetFrameOffset({3.0f, -4.0f}); },
         [](Scene& scene, const Handle<RenderImageComponent>& image) {
             const Mesh* mesh = scene.visual.RecordOf(image);
             ASSERT_NE(mesh, nullptr);
             // The object stands at the origin, so the record's place is the frame offset itself,
             // and the vertices need not change for it.
             EXPECT_FLOAT_EQ(mesh->x, 3.0f);
             EXPECT_FLOAT_EQ(mesh->y, -4.0f);
         }},
        {"size", [](Scene&, RenderImageComponent& image) { image.SetSize({10.0f, 20.0f}); },
         [](Scene& scene, const Handle<RenderImageComponent>& image) {
             const Mesh* mesh = scene.visual.RecordOf(image);
             ASSERT_NE(mesh, nullptr);
             // Lower left corner of the new size: (-10 / 2, -20 / 2).
             ExpectVertex(scene.visual.VerticesOf(*mesh)[0], -5.0f, -10.0f, 0.0f, 1.0f);
         }},
        {"another sheet",
         [](Scene& scene, RenderImageComponent& image) { image.SetImage(scene.visual.MakeImage(8, 4)); },
         [](Scene& scene, const Handle<RenderImageComponent>& image) {
             const Mesh* mesh = scene.visual.RecordOf(image);
             const Mesh* neighbour = scene.visual.RecordOf(VisualScene::ImageOf(scene.second));
             ASSERT_TRUE(mesh != nullptr && neighbour != nullptr);
             ExpectVertex(scene.visual.VerticesOf(*mesh)[0], -4.0f, -2.0f, 0.0f, 1.0f);
             // The neighbour still uses the 16 x 16 sheet and must keep its corner at (-8, -8),
             // although it shared the first image's quad until now.
             ExpectVertex(scene.visual.VerticesOf(*neighbour)[0], -8.0f, -8.0f, 0.0f, 1.0f);
         }},
        {"sheet taken away", [](Scene&, RenderImageComponent& image) { image.SetImage(Handle<KS::ImageAsset>()); },
         [](Scene& scene, const Handle<RenderImageComponent>&) {
             // The count and the neighbour's record together show that the right one of the two
             // images dropped out.
             ASSERT_EQ(scene.visual.DrawList().size(), 1u);
             EXPECT_NE(scene.visual.RecordOf(VisualScene::ImageOf(scene.second)), nullptr);
         }},
        {"mapping", [](Scene&, RenderImageComponent& image) { image.SetUVOffset({0.25f, 0.5f}); },
         [](Scene& scene, const Handle<RenderImageComponent>& image) {
             const Mesh* mesh = scene.visual.RecordOf(image);
             ASSERT_NE(mesh, nullptr);
             EXPECT_FLOAT_EQ(mesh->uvOffsetScale[0], 0.25f);
             EXPECT_FLOAT_EQ(mesh->uvOffsetScale[1], 0.5f);
         }},
        {"record of another image",
         [](Scene& scene, RenderImageComponent& image) {
             Handle<RenderImageComponent> other = scene.visual.Make<RenderImageComponent>();
             other->SetTint(KS::Color::RED);
             other->SetBlending(RenderImageComponent::kScreen);
             Handle<KS::Archive> archive = scene.visual.Make<KS::Archive>();
             image.Deserialize(archive, other->Serialize(archive, -1, false));
         },
         [](Scene& scene, const Handle<RenderImageComponent>& image) {
             const Mesh* mesh = scene.visual.RecordOf(image);
             ASSERT_NE(mesh, nullptr);
             EXPECT_FLOAT_EQ(mesh->tintColor[1], 0.0f);
             EXPECT_EQ(mesh->blendMode, RenderImageComponent::kScreen);
         }},
        // The first's vertices move to a range of their own, which stales every range copied before.
        {"a nine-slice rebuilt before its neighbour",
         [](Scene&, RenderImageComponent& image) {
             image.SetNinePatch(true);
             image.SetNinePatchBorder(KS::ValueReference(4.0), KS::ValueReference(4.0), KS::ValueReference(4.0),
                                      KS::ValueReference(4.0));
             image.NinePatchUpdated();
         },
         [](Scene& scene, const Handle<RenderImageComponent>& image) {
             const Mesh* mesh = scene.visual.RecordOf(image);
             const Mesh* neighbour = scene.visual.RecordOf(VisualScene::ImageOf(scene.second));
             ASSERT_TRUE(mesh != nullptr && neighbour != nullptr);
             EXPECT_EQ(mesh->vertexCount, 54);
             EXPECT_EQ(neighbour->vertexCount, 6);
             // The neighbour is read through its own record's offset, so an outdated range would
             // yield nine-slice vertices instead of the corner (8, 8).
             ExpectVertex(scene.visual.VerticesOf(*neighbour)[2], 8.0f, 8.0f, 1.0f, 0.0f);
         }},
        {"object moved, reshaped and turned off",
         [](Scene& scene, RenderImageComponent&) {
             scene.first->SetLocalPosition({7.0f, 9.0f});
             // Replaces the 16 x 16 rectangle by one of 2 x 2. The scene has already drawn, so the
             // first draw's size rectangle no longer overwrites it.
             scene.first->SetBounds(KS::Region{{{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}}});
             scene.second->SetEnabledFlag(false);
         },
         [](Scene& scene, const Handle<RenderImageComponent>& image) {
             // The first image alone remains, since the same change turned the second object off.
             ASSERT_EQ(scene.visual.DrawList().size(), 1u);
             const Mesh* mesh = scene.visual.RecordOf(image);
             ASSERT_NE(mesh, nullptr);
             EXPECT_FLOAT_EQ(mesh->x, 7.0f);
             ExpectVertex(scene.visual.VerticesOf(*mesh)[2], 1.0f, 1.0f, 1.0f, 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const Handle<KS::ImageAsset> sheet = scene.visual.MakeImage(16, 16);
        // Added before its neighbour, so that changes to the first image's vertices can affect an
        // image that comes later.
        scene.first = scene.visual.AddImageObject(sheet);
        scene.second = scene.visual.AddImageObject(sheet, {30.0f, 0.0f});
        Handle<RenderImageComponent> image = VisualScene::ImageOf(scene.first);
        // Enough unchanged frames for the copies to be made and drawn from; a change made earlier
        // would never meet them.
        for (int frame = 0; frame < 3; ++frame) {
            scene.visual.RunFrame();
        }
        scene.visual.RunFrameWith([&] { c.change(scene, *image); });
        // The frame of the change itself comes first: stale copies would still show the old values
        // here.
        c.check(scene, image);
        // The frames after draw the same again, the last from copies made afresh.
        for (int frame = 0; frame < 2; ++frame) {
            scene.visual.RunFrame();
            c.check(scene, image);
        }
    }
}

namespace {

// Every field of a record, to compare exactly.
auto FieldsOf(const Mesh& m)
{
    // The colour and UV arrays go in as vectors because `make_tuple` would turn a bare array into
    // a pointer, and the comparison would then look at addresses. A field left out here is not
    // compared, so one added to `Mesh` has to be added to the tuple.
    return std::make_tuple(m.vertexOffset, m.vertexCount, m.textureId, m.x, m.y, m.scaleX, m.scaleY, m.layer,
                           m.rotation, std::vector<float>(m.tintColor, m.tintColor + 4),
                           std::vector<float>(m.uvOffsetScale, m.uvOffsetScale + 4), m.objectId, m.masked,
                           m.ignoreCameraZoom, m.ignoreCameraPan, m.verticesChanged, m.blendMode, m.filterMode);
}

void ExpectSameRecords(const std::vector<Mesh>& copied, const std::vector<Mesh>& plain)
{
    // Stops at differing sizes, because the loop indexes both lists by the length of the first.
    // The order counts as well: record i is compared with record i.
    ASSERT_EQ(copied.size(), plain.size());
    for (size_t i = 0; i < copied.size(); ++i) {
        EXPECT_EQ(FieldsOf(copied[i]), FieldsOf(plain[i])) << "record " << i;
    }
}

} // namespace

// Steady frames draw from the processor's copies, a frame after a change
// anywhere from the images themselves; both give the same records, field for
// field, whatever the objects and images hold.
TEST(RenderImageProcessorCopyTest, CopiesDrawWhatTheImagesDraw)
{
    // Each `build` fills an empty scene before its first frame; the test gives every case the same
    // frames afterwards.
    struct Case {
        const char* name;
        int32_t mode;
        void (*build)(VisualScene& scene);
    };
    const Case cases[] = {
        {"turned, scaled and pivoted", KS::AppRoot::kModeEditor,
         [](VisualScene& scene) {
             Handle<GameObject> object = scene.AddImageObject(scene.MakeImage(16, 8), {10.0f, -4.0f});
             object->SetOffsetFromPivot({3.0f, -2.0f});
             object->SetLocalRotation(30.0f);
             object->SetLocalScale({2.0f, 0.5f});
         }},
        {"children of a turned, scaled parent", KS::AppRoot::kModeEditor,
         [](VisualScene& scene) {
             Handle<GameObject> parent = scene.AddImageObject(scene.MakeImage(8, 8), {100.0f, 50.0f});
             parent->SetLocalRotation(90.0f);
             parent->SetLocalScale({2.0f, 3.0f});
             Handle<GameObject> child = scene.AddImageObject(scene.MakeImage(4, 4), {5.0f, 1.0f});
             child->SetParent(parent, -1);
             child->SetOffsetFromPivot({1.0f, 1.0f});
             // The third level opts out of its parent's rotation while both of its ancestors
             // contribute to its placement, so inherited and refused rotation meet in one chain.
             Handle<GameObject> upright = scene.AddImageObject(scene.MakeImage(4, 4), {-5.0f, 0.0f});
             upright->SetInheritRotation(false);
             upright->SetParent(child, -1);
         }},
        {"a disabled parent", KS::AppRoot::kModeEditor,
         [](VisualScene& scene) {
             Handle<GameObject> parent = scene.AddImageObject(scene.MakeImage(8, 8));
             Handle<GameObject> child = scene.AddImageObject(scene.MakeImage(8, 8), {3.0f, 3.0f});
             child->SetParent(parent, -1);
             parent->SetEnabledFlag(false);
             // An enabled object outside the disabled family, so the draw list is not empty and
             // there is something to compare.
             scene.AddImageObject(scene.MakeImage(8, 8), {9.0f, 9.0f});
         }},
        {"nine-slice, scaled", KS::AppRoot::kModeEditor,
         [](VisualScene& scene) {
             Handle<GameObject> object = scene.AddImageObject(scene.MakeImage(32, 32), {7.0f, 7.0f});
             Handle<RenderImageComponent> image = VisualScene::ImageOf(object);
             image->SetNinePatch(true);
             image->SetNinePatchBorder(KS::ValueReference(8.0), KS::ValueReference(8.0), KS::ValueReference(8.0),
                                       KS::ValueReference(8.0));
             image->NinePatchUpdated();
             // Unequal scales, which a nine-slice takes into its vertices and not into its record.
             object->SetLocalScale({3.0f, 2.0f});
         }},
        {"tints, opacities, modes and frame offsets of one sheet, alike and not", KS::AppRoot::kModeEditor,
         [](VisualScene& scene) {
             const Handle<KS::ImageAsset> sheet = scene.MakeImage(8, 8);
             // Together with the settings below, each image differs from the one before it in at
             // least one value: the third and fourth share the red tint but differ in opacity and
             // filtering. -0.0f equals 0.0f under ==, though its bits differ.
             const KS::Color tints[] = {KS::Color::RED, KS::Color{0.0f, 0.5f, 1.0f, 0.5f}, KS::Color::RED,
                                        KS::Color::RED, KS::Color{-0.0f, 0.0f, 0.0f, 1.0f}};
             for (int i = 0; i < 5; ++i) {
                 Handle<RenderImageComponent> image =
                     VisualScene::ImageOf(scene.AddImageObject(sheet, {float(i) * 10.0f, 0.0f}));
                 image->SetTint(tints[i]);
                 image->SetOpacity(i == 3 ? 0.25f : 1.0f);
                 image->SetBlending(i == 1 ? RenderImageComponent::kAdditive : RenderImageComponent::kAlpha);
                 image->SetFiltering(i == 2 ? RenderImageComponent::kPixelated : RenderImageComponent::kSmooth);
                 image->SetFrameOffset({0.0f, i == 4 ? 2.0f : 0.0f});
             }
         }},
        {"sheets taking turns, layers out of order", KS::AppRoot::kModeEditor,
         [](VisualScene& scene) {
             const Handle<KS::ImageAsset> sheets[] = {scene.MakeImage(8, 8), scene.MakeImage(4, 16)};
             // The order of layers is not the order of adding, and the third and fourth objects
             // tie on layer 3 with different sheets, so the order within a layer is compared too.
             const int32_t layers[] = {5, 1, 3, 3, 0};
             for (int i = 0; i < 5; ++i) {
                 scene.AddImageObject(sheets[i % 2], {float(i), float(-i)})->SetLayer(layers[i]);
             }
         }},
        {"a dragged selection", KS::AppRoot::kModeEditor,
         [](VisualScene& scene) {
             const Handle<KS::ImageAsset> sheet = scene.MakeImage(8, 8);
             Handle<GameObject> selected = scene.AddImageObject(sheet);
             scene.AddImageObject(sheet, {20.0f, 0.0f});
             scene.Selection().SetSelection(selected);
             // Stays on for all frames of the case, so the halved alpha has to come out the same
             // from the copies.
             scene.Selection().SetDragging(true);
         }},
        {"camera flags in a player root", KS::AppRoot::kModePlayer,
         [](VisualScene& scene) {
             const Handle<KS::ImageAsset> sheet = scene.MakeImage(8, 8);
             scene.AddImageObject(sheet)->SetFlags(GameObject::kFlagIgnoreCameraZoom);
             scene.AddImageObject(sheet, {1.0f, 0.0f})->SetFlags(GameObject::kFlagIgnoreCameraPan | 1);
             // Follows two flagged objects on the same sheet, so a flag carried over from a
             // neighbour would show.
             scene.AddImageObject(sheet, {2.0f, 0.0f});
         }},
        {"camera flags in an editor root", KS::AppRoot::kModeEditor,
         [](VisualScene& scene) {
             scene.AddImageObject(scene.MakeImage(8, 8))
                 ->SetFlags(GameObject::kFlagIgnoreCameraZoom | GameObject::kFlagIgnoreCameraPan);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VisualScene scene(c.mode);
        c.build(scene);
        // An image outside the scene: writing its tint in a frame keeps that
        // frame from drawing from the copies.
        Handle<RenderImageComponent> elsewhere = scene.Make<RenderImageComponent>();
        // Gets the work of a first draw, such as size rectangles and new vertices, out of the way,
        // so both lists describe a settled scene.
        scene.RunFrames(2);
        scene.RunFrameWith([&] { elsewhere->SetTint(KS::Color::BLUE); });
        // Taken as a copy, since the frames below draw anew and the list has to outlast them.
        const std::vector<Mesh> plain = scene.DrawList();
        // Two empty lists would compare equal and prove nothing.
        ASSERT_FALSE(plain.empty());
        // The next frame makes the copies, the ones after draw from them.
        scene.RunFrames(3);
        // Nothing in the scene changed between the two lists, so exact equality can be asked for,
        // without a tolerance for floats.
        ExpectSameRecords(scene.DrawList(), plain);
    }
}
