#include <gtest/gtest.h>

#include <vector>

#include "app/RegisterTypes.h"
#include "components/FollowPathComponent.h"
#include "components/PathComponent.h"
#include "components/VisualSceneRoot.h"
#include "support/SceneScreenshotFixture.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::PathComponent;
using KS::Vector2;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

using PathScreenshotTest = SceneScreenshotFixture;

// A game's stage of the image's size: a thick red curve through three points
// and a thin blue straight one, drawn by the path renderer; a third path that
// is not drawn shows nothing.
TEST_F(PathScreenshotTest, DrawnPathsShowTheirCurvesInTheirColoursAndWidths)
{
    KS::RegisterTypes();
    VisualSceneRoot root(KS::AppRoot::kModePlayer, 0.25f, kWidth, kHeight);
    Handle<KS::Scene> scene = root.SelectNewScene();
    ASSERT_TRUE(scene.Valid());
    auto addPath = [&](const std::vector<Vector2>& points, bool draw, double thickness, const KS::Color& colour) {
        Handle<GameObject> object = root.AddObject(*scene, Vector2::ZERO);
        Handle<PathComponent> path = object->AddComponent<PathComponent>();
        path->SetPoints(object, points);
        path->SetDraw(draw);
        path->SetThickness(KS::ValueReference(thickness));
        path->SetColor(colour);
        return object;
    };
    addPath({{6, 8}, {32, 40}, {58, 8}}, true, 3.0, {1, 0, 0, 1});
    addPath({{4, 24.5f}, {60, 24.5f}}, true, 1.0, {0.2f, 0.4f, 1, 1});  // exactly row 23
    addPath({{4, 4}, {60, 44}}, false, 4.0, {1, 1, 1, 1});
    UseRoot(root.Pool(), kWidth, kHeight);
    RunFrames(2);

    std::vector<uint8_t> image = Image();
    ASSERT_EQ(ImageWidth(), kWidth);
    // Rows count from the top: stage y 40 is row 7.
    const std::vector<int> apex = Pixel(image, 32, 8);
    EXPECT_GE(apex[0], 200) << "the red curve passes its middle point";
    EXPECT_LE(apex[2], 60);
    const std::vector<int> line = Pixel(image, 12, 23);
    EXPECT_GE(line[2], 200) << "the blue line across the middle";
    EXPECT_EQ(Pixel(image, 32, 30), (std::vector<int>{0, 0, 0, 255})) << "inside the arch the stage stays black";
    EXPECT_EQ(Pixel(image, 55, 8), (std::vector<int>{0, 0, 0, 255})) << "the undrawn path shows nothing";
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "drawn_paths.png")));
}

} // namespace
