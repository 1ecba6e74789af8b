/*
 * Runs short scenes in editor and player mode and checks what the path renderer leaves in the
 * render context's draw list and shared vertex array. Each test builds a MotionScene, changes a
 * path, object or the camera, runs one frame, and then reads the white-textured records back
 * through LineRecords. The frame has to run before the read, because the records describe the last
 * frame drawn. Rebuilds are observed through the frame number a path stores for its mesh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "components/MotionScene.h"
#include "components/PathComponent.h"
#include "editor/RulerProcessor.h"
#include "input/CameraManager.h"
#include "render/Mesh.h"
#include "render/RenderContext.h"

namespace {

using KS::Color;
using KS::GameObject;
using KS::Handle;
using KS::PathComponent;
using KS::RenderContext;
using KS::Vector2;

// The records of the last frame drawn with the white texture: the paths' lines.
std::vector<Mesh> LineRecords(MotionScene& scene)
{
    RenderContext& context = scene.Root().Get<RenderContext>();
    const int32_t white = context.GetTextureHandle(context.GetWhiteImage());
    std::vector<Mesh> lines;
    for (const Mesh& mesh : context.GetDrawList()) {
        // Not the viewport outline an editor scene draws, white-textured too.
        if (mesh.textureId == white && mesh.vertexCount > 0 && mesh.layer != KS::RulerProcessor::kOutlineLayer) {
            lines.push_back(mesh);
        }
    }
    return lines;
}

// How far apart the record's vertices lie across a horizontal line.
float LineWidth(MotionScene& scene, const Mesh& mesh)
{
    const std::vector<RenderContext::Vertex>& vertices = scene.Root().Get<RenderContext>().GetVertexArray();
    // The bounds start inverted so that the first vertex replaces both. A record without vertices
    // would give a huge negative width, which LineRecords prevents by dropping such records. The
    // result is a y extent, so it equals the line's thickness only for a horizontal path.
    float low = 1e9f;
    float high = -1e9f;
    for (int32_t i = mesh.vertexOffset; i < mesh.vertexOffset + mesh.vertexCount; ++i) {
        low = std::min(low, vertices[size_t(i)].y);
        high = std::max(high, vertices[size_t(i)].y);
    }
    return high - low;
}

TEST(RenderPathProcessorTest, EditorsDrawEveryPathAndGamesOnlyTheDrawnOnes)
{
    struct Case {
        const char* name;
        int32_t mode;
        bool draw;
        bool drawn;
        float width;
        Color colour;
    };
    // Width and colour show which style was used: an undrawn path in the editor ignores the
    // thickness of 4 and the red set below and comes out black and 0.5 wide, which is 1 divided by
    // the zoom of 2. A drawn path keeps its 4 world units at the same zoom.
    const Case cases[] = {
        {"an undrawn path in the editor: a black hairline", KS::AppRoot::kModeEditor, false, true, 0.5f, Color::BLACK},
        {"an undrawn path in a game: nothing", KS::AppRoot::kModePlayer, false, false, 0.0f, Color::BLACK},
        {"a drawn path in the editor", KS::AppRoot::kModeEditor, true, true, 4.0f, {1, 0, 0, 1}},
        {"a drawn path in a game", KS::AppRoot::kModePlayer, true, true, 4.0f, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionScene scene(c.mode);
        scene.Root().Get<KS::CameraManager>().SetZoom(2.0f);
        Handle<PathComponent> path;
        Handle<GameObject> object = scene.AddPath({{10, 20}, {110, 20}}, &path);
        object->SetLayer(7);
        path->SetDraw(c.draw);
        path->SetThickness(KS::ValueReference(4.0));
        path->SetColor({1, 0, 0, 1});
        scene.Run(1);

        const std::vector<Mesh> lines = LineRecords(scene);
        // A fatal check, since lines[0] is read below and would not exist if the record were
        // absent.
        ASSERT_EQ(lines.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) {
            continue;
        }
        const Mesh& line = lines[0];
        // Two triangles take 6 vertices, so 100 segments give 600.
        EXPECT_EQ(line.vertexCount, 600) << "100 segments of two triangles";
        EXPECT_NEAR(LineWidth(scene, line), c.width, 1e-4f);
        // The extra parentheses keep the macro from splitting the braced colour at its commas.
        EXPECT_EQ((Color{line.tintColor[0], line.tintColor[1], line.tintColor[2], line.tintColor[3]}), c.colour);
        EXPECT_EQ(line.layer, 7);
        EXPECT_EQ(line.x, 0.0f) << "the vertices are world positions";
        EXPECT_EQ(line.scaleX, 1.0f);
        EXPECT_EQ(line.uvOffsetScale[2], 1.0f);
        const RenderContext::Vertex& first = scene.Root().Get<RenderContext>().GetVertexArray()[size_t(line.vertexOffset)];
        EXPECT_NEAR(first.x, 10.0f, 1e-3f) << "starting at the first point";
    }
}

TEST(RenderPathProcessorTest, AMeshIsRebuiltOnlyWhenItsPointsScaleOrZoomChange)
{
    MotionScene scene(KS::AppRoot::kModeEditor);
    Handle<PathComponent> path;
    Handle<GameObject> object = scene.AddPath({{0, 0}, {50, 0}, {100, 0}}, &path);
    Handle<PathComponent> empty;
    // A second path with no points shows which changes cause a rebuild on their own, without any
    // point having moved.
    scene.AddPath({}, &empty);
    scene.Run(1);
    const int32_t built = path->GetMeshBuildFrame();
    EXPECT_EQ(built, scene.Time().GetFrameNumber());
    int32_t emptyRebuilds = 0;

    struct Step {
        const char* name;
        void (*change)(GameObject& object, MotionScene& scene);
        bool rebuilt;
    };
    // The steps build on each other, so their order matters. The tolerance step moves y from 30 to
    // 30.01 and only makes sense after the step that set 30, and the still steps repeat the state
    // left by the one before.
    const Step steps[] = {
        {"nothing changed", [](GameObject&, MotionScene&) {}, false},
        {"a point moved", [](GameObject& o, MotionScene&) { o.GetChildren()[1]->SetLocalPosition({50.0f, 30.0f}); },
         true},
        {"a point moved within the tolerance",
         [](GameObject& o, MotionScene&) { o.GetChildren()[1]->SetLocalPosition({50.0f, 30.01f}); }, false},
        {"the zoom changed", [](GameObject&, MotionScene& s) { s.Root().Get<KS::CameraManager>().SetZoom(3.0f); }, true},
        {"the same zoom again", [](GameObject&, MotionScene&) {}, false},
        {"the object scaled", [](GameObject& o, MotionScene&) { o.SetLocalScale({2.0f, 2.0f}); }, true},
        {"the path object moved, its points with it", [](GameObject& o, MotionScene&) { o.SetLocalPosition({0.0f, 5.0f}); },
         true},
        {"the path object turned", [](GameObject& o, MotionScene&) { o.SetLocalRotation(0.5f); }, true},
        {"then still again", [](GameObject&, MotionScene&) {}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A rebuild stamps the current frame number and each step runs a new frame, so a changed
        // number means the mesh was rebuilt in this step.
        const int32_t before = path->GetMeshBuildFrame();
        const int32_t emptyBefore = empty->GetMeshBuildFrame();
        step.change(*object, scene);
        scene.Run(1);
        EXPECT_EQ(path->GetMeshBuildFrame() != before, step.rebuilt);
        emptyRebuilds += empty->GetMeshBuildFrame() != emptyBefore ? 1 : 0;
        EXPECT_EQ(LineRecords(scene).size(), 1u) << "drawn every frame either way";
    }
    EXPECT_EQ(emptyRebuilds, 1) << "a path without points: rebuilt for the zoom only";
    const std::vector<RenderContext::Vertex>& vertices = scene.Root().Get<RenderContext>().GetVertexArray();
    const Mesh line = LineRecords(scene)[0];
    float top = -1e9f;
    for (int32_t i = line.vertexOffset; i < line.vertexOffset + line.vertexCount; ++i) {
        top = std::max(top, vertices[size_t(i)].y);
    }
    // The middle point's y of about 30 is doubled by the object's scale to about 60, and the later
    // move by 5 and the turn raise it further. A mesh left over from before the scaling would stay
    // near 30.
    EXPECT_GT(top, 59.0f) << "the rebuilt line passes the moved point, scaled with its object";
}

TEST(RenderPathProcessorTest, DisabledPathsAreNotDrawnAndHandlesAreOutlinedOnlyInTheEditor)
{
    for (int32_t mode : {KS::AppRoot::kModeEditor, KS::AppRoot::kModePlayer}) {
        SCOPED_TRACE(mode);
        MotionScene scene(mode);
        Handle<GameObject> folder = scene.AddObject();
        Handle<PathComponent> hidden;
        Handle<GameObject> hiddenPath = scene.AddPath({{0, 0}, {10, 0}}, &hidden);
        // Drawing is switched on so that the disabled parent is the one thing keeping this path
        // out of both modes.
        hidden->SetDraw(true);
        hiddenPath->SetParent(folder, -1);
        folder->SetEnabledFlag(false);

        Handle<GameObject> handle = scene.AddObject({40.0f, 30.0f});
        // The square reaches 2 units each way from the handle's own origin. Its records carry the
        // position in x and y, unlike path lines, whose vertices are already world positions.
        handle->SetBounds(KS::Region{{{-2, -2}, {-2, 2}, {2, 2}, {2, -2}}});
        Handle<PathComponent> marker = handle->AddComponent<PathComponent>();
        marker->SetControlPointHandle(true);
        scene.Root().Get<KS::CameraManager>().SetZoom(2.0f);
        scene.Run(1);

        const std::vector<Mesh> lines = LineRecords(scene);
        if (mode == KS::AppRoot::kModePlayer) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 4u) << "only the handle, four times";
        // The outline is the same shape drawn four times, shifted by 0.5 along each axis
        // direction, which is 1 divided by the zoom of 2. The array follows the order of the
        // records, so lines[0] is expected at x 39.5 and lines[2] at 40.5.
        const Vector2 offsets[] = {{-0.5f, 0.0f}, {0.0f, -0.5f}, {0.5f, 0.0f}, {0.0f, 0.5f}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(lines[i].layer, 2100000000);
            EXPECT_FLOAT_EQ(lines[i].x, 40.0f + offsets[i].x);
            EXPECT_FLOAT_EQ(lines[i].y, 30.0f + offsets[i].y);
            EXPECT_EQ(lines[i].tintColor[0], 0.0f);
            EXPECT_EQ(lines[i].tintColor[3], 1.0f);
        }
    }
}

} // namespace
