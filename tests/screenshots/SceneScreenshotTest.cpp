#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetTestSupport.h"
#include "components/AnimationComponent.h"
#include "components/FollowPathComponent.h"
#include "components/PathComponent.h"
#include "components/FrameAnimationComponent.h"
#include "components/OutlineComponent.h"
#include "components/RenderEffectComponent.h"
#include "core/RootServices.h"
#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "input/CameraManager.h"
#include "input/Device.h"
#include "input/InputManager.h"
#include "project/Project.h"
#include "render/RenderContext.h"
#include "scene/SceneManager.h"
#include "scene/SceneTestSupport.h"
#include "support/SceneScreenshotFixture.h"
#include "screenshots/DrawingRoot.h"
#include "support/TestRootBuilder.h"

namespace {

using KS::Handle;

using ScreenshotTest::kHeight;
using ScreenshotTest::kWidth;
using ScreenshotTest::DrawingRoot;

// A unit square centred on its origin, written once into the context's array under id.
int32_t SquareMesh(KS::RenderContext& context, uint64_t id)
{
    int32_t offset = context.GetVertexOffsetForMesh(id);
    if (offset >= 0) {
        return offset;
    }
    offset = context.AllocateVerts(6);
    const float h = 0.5f;
    const KS::RenderContext::Vertex square[6] = {{-h, -h, 0, 1, 1, 1, 1, 1}, {h, -h, 1, 1, 1, 1, 1, 1},
                                                 {h, h, 1, 0, 1, 1, 1, 1},   {-h, -h, 0, 1, 1, 1, 1, 1},
                                                 {h, h, 1, 0, 1, 1, 1, 1},   {-h, h, 0, 0, 1, 1, 1, 1}};
    std::copy(square, square + 6, context.GetVertices() + offset);
    context.RegisterMesh(id, offset, 6);
    return offset;
}

Mesh Record(int32_t offset, int32_t texture, float x, float y, float width, float height, int32_t layer,
            const std::vector<float>& tint)
{
    Mesh mesh;
    mesh.vertexOffset = offset;
    mesh.vertexCount = 6;
    mesh.textureId = texture;
    mesh.x = x;
    mesh.y = y;
    mesh.scaleX = width;
    mesh.scaleY = height;
    mesh.layer = layer;
    std::copy(tint.begin(), tint.end(), mesh.tintColor);
    mesh.uvOffsetScale[2] = 1.0f;
    mesh.uvOffsetScale[3] = 1.0f;
    mesh.blendMode = 1;
    return mesh;
}

using SceneScreenshotTest = SceneScreenshotFixture;

TEST_F(SceneScreenshotTest, MeshRecordsWrittenInTheDrawingPhaseReachTheImageSortedAndMoving)
{
    DrawingRoot root;
    UseRoot(root.Pool(), kWidth, kHeight);
    KS::RenderContext& context = root.Context();
    root.DrawEveryFrame([&] {
        int32_t texture = context.GetTextureHandle(context.GetWhiteImage());
        int32_t square = SquareMesh(context, 1);
        // A red square moving right at 40 units a second, above a green bar
        // drawn after it on a lower layer; a rotated blue square at the top left.
        context.DrawMesh(Record(square, texture, 12.0f + 40.0f * root.Seconds(), 24, 12, 12, 1, {1, 0, 0, 1}));
        context.DrawMesh(Record(square, texture, 32, 24, 64, 6, 0, {0, 0.8f, 0, 1}));
        Mesh turned = Record(square, texture, 12, 38, 10, 10, 0, {0.2f, 0.4f, 1, 1});
        turned.rotation = 45.0f;
        context.DrawMesh(turned);
    });
    RunFrames(3, 0.25f);

    std::vector<uint8_t> image = Image();
    ASSERT_EQ(ImageWidth(), kWidth);
    ASSERT_EQ(ImageHeight(), kHeight);
    // Three frames of a quarter second: the square stands at x 42. Rows count from the top.
    EXPECT_EQ(Pixel(image, 42, 24), (std::vector<int>{255, 0, 0, 255})) << "the square, over the bar";
    EXPECT_EQ(Pixel(image, 12, 24), (std::vector<int>{0, 204, 0, 255})) << "the bar where the square started";
    EXPECT_EQ(Pixel(image, 42, 12), (std::vector<int>{0, 0, 0, 255})) << "a game's image is cleared black";
    EXPECT_EQ(Pixel(image, 12, 10), (std::vector<int>{51, 102, 255, 255})) << "the blue square, near the top";
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "hand_written_meshes.png")));
}

// The sample's start scene as a game plays it, a second and a half in: the
// walker has stepped on from its first frame, the moon has risen and the
// firefly flown along its drawn path, and the camera has drifted right past
// the backdrop's edge, shaking.
TEST_F(SceneScreenshotTest, AProjectSceneIsDrawnAtTheStageSize)
{
    const std::string project = std::string(KS_SAMPLE_PROJECT) + "/Sample.ksp";
    EXPECT_FALSE(PlayScene(project, "Missing.sne"));
    ASSERT_TRUE(PlayScene(project, "Start.sne"));
    RunFrames(90);
    std::vector<uint8_t> image = Image();
    int width = 0, height = 0;
    GetViewportSize(&width, &height);
    ASSERT_EQ(ImageWidth(), width);
    ASSERT_EQ(ImageHeight(), height);

    Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
    ASSERT_TRUE(scene.Valid());
    std::vector<Handle<KS::GameObject>> walkers;
    scene->FindObjectsByComponent<KS::FrameAnimationComponent>(walkers);
    ASSERT_EQ(walkers.size(), 1u);
    Handle<KS::FrameAnimationComponent> walk = walkers[0]->GetComponent<KS::FrameAnimationComponent>();
    EXPECT_TRUE(walk->IsPlaying()) << "a game starts the walk by itself";
    // 90 frames of a 60th at 0.15 s a frame: the tenth step of the four-frame loop.
    EXPECT_EQ(walk->GetCurrentFrame(), 1);
    Handle<KS::CameraManager> camera = KS::RootServices::Current().Get<KS::CameraManager>();
    EXPECT_NEAR(camera->GetPan().x, 15.0f * 1.5f, 1.0f) << "the camera drifts right at 15 units a second";
    EXPECT_NE(camera->GetShakeOffset().x, 0.0f) << "the shake runs after its second of delay";
    // The moon eases up 60 units in two seconds: three quarters of the way, 0.84 of the rise.
    std::vector<Handle<KS::GameObject>> moons;
    scene->FindObjectsByComponent<KS::AnimationComponent>(moons);
    ASSERT_EQ(moons.size(), 1u);
    EXPECT_NEAR(moons[0]->GetLocalPosition().y, 0.84375f * 60.0f, 0.01f) << "a game starts the tween by itself";
    // The firefly has flown 240 units along its path, well away from its first point.
    std::vector<Handle<KS::GameObject>> fireflies;
    scene->FindObjectsByComponent<KS::FollowPathComponent>(fireflies);
    ASSERT_EQ(fireflies.size(), 1u);
    EXPECT_TRUE(fireflies[0]->GetComponent<KS::FollowPathComponent>()->Playing());
    Handle<KS::PathComponent> path = fireflies[0]->GetComponent<KS::FollowPathComponent>()->GetPathComponent();
    ASSERT_TRUE(path.Valid());
    EXPECT_GT(fireflies[0]->GetPosition().x, path->GetPointPosition(0).x + 150.0f);

    // The backdrop's sky at the top, its ground at the bottom; past its right edge the stage is black.
    const std::vector<int> sky = Pixel(image, width / 2, 4);
    EXPECT_NEAR(sky[2], 140, 4);
    EXPECT_GT(sky[2], sky[0] + 60);
    EXPECT_EQ(Pixel(image, width - 2, height / 2), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "start_scene.png")));
}

// Outlined objects under an effect layer, through the components' own
// processors; the objects' images are hand-written records on their layers.
TEST_F(SceneScreenshotTest, OutlinedObjectsUnderABloomLayerMatchTheirGoldenImage)
{
    DrawingRoot root;
    UseRoot(root.Pool(), kWidth, kHeight);
    KS::RenderContext& context = root.Context();
    root.DrawEveryFrame([&] {
        int32_t texture = context.GetTextureHandle(context.GetWhiteImage());
        int32_t square = SquareMesh(context, 1);
        context.DrawMesh(Record(square, texture, 16, 24, 10, 10, 1, {0.9f, 0.5f, 0.2f, 1}));
        context.DrawMesh(Record(square, texture, 44, 28, 12, 8, 2, {0.3f, 0.8f, 0.4f, 1}));
        context.DrawMesh(Record(square, texture, 44, 20, 4, 4, 3, {1, 1, 0.6f, 1}));
    });
    Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfPool(root.Pool());
    ASSERT_TRUE(scene.Valid());
    auto object = [&](int32_t layer) {
        Handle<KS::GameObject> made(KS::ObjectTracker::GetInstance()->CreateObject<KS::GameObject>(root.Pool()));
        made->SetLayer(layer);
        scene->AddObject(made);
        return made;
    };
    // Outlines and shadows grow with the scale of the outlined meshes: these
    // squares are unit meshes scaled 10 and 12 times.
    Handle<KS::OutlineComponent> ember = object(1)->AddComponent<KS::OutlineComponent>();
    ember->SetOutline(true, {1, 1, 1, 1}, 0.2f);
    ember->SetDropShadow(true, {0, 0, 0.5f, 1}, 135.0f, 0.4f);
    // The second object wraps its child on layer 3 as well, in red, without a shadow.
    Handle<KS::GameObject> moss = object(2);
    Handle<KS::OutlineComponent> mossOutline = moss->AddComponent<KS::OutlineComponent>();
    mossOutline->SetOutline(true, {1, 0, 0, 1}, 0.125f);
    mossOutline->SetFlag(KS::OutlineComponent::kIncludeChildren, true);
    Handle<KS::GameObject> child(KS::ObjectTracker::GetInstance()->CreateObject<KS::GameObject>(root.Pool()));
    child->SetLayer(3);
    child->SetParent(moss, -1);
    Handle<KS::RenderEffectComponent> glow = object(10)->AddComponent<KS::RenderEffectComponent>();
    glow->SetEffect(KS::RenderEffectComponent::kBloom);
    glow->Set(KS::RenderEffectComponent::kThreshold, 0.8);
    RunFrames(3, 0.25f);

    std::vector<uint8_t> image = Image();
    // Rows count from the top: stage y 24 is row 23. The bloom only ever adds light.
    const std::vector<int> first = Pixel(image, 16, 23);
    EXPECT_GE(first[0], 229) << "the first object";
    EXPECT_GE(first[1], 127);
    EXPECT_GE(first[2], 50);
    EXPECT_GT(first[1], first[2]) << "still orange";
    EXPECT_GE(Pixel(image, 22, 23)[0], 250) << "its white outline, two units out";
    const std::vector<int> shadow = Pixel(image, 23, 28);
    EXPECT_GT(shadow[2], 60) << "its shadow, down and right";
    EXPECT_GT(shadow[2], shadow[0] + 30);
    const std::vector<int> red = Pixel(image, 50, 19);
    EXPECT_GE(red[0], 250) << "the second object's red outline";
    EXPECT_LT(red[1], 60);
    EXPECT_LE(Pixel(image, 2, 45)[0], 4) << "far from everything the image stays black";
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "outlines_under_bloom.png")));
}

TEST_F(SceneScreenshotTest, TheSampleEffectsSceneLoadsWithItsLayersAndOutlines)
{
    const std::string project = std::string(KS_SAMPLE_PROJECT) + "/Sample.ksp";
    ASSERT_TRUE(LoadScene(project, "Effects.sne"));
    RunFrames(1);
    Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
    ASSERT_TRUE(scene.Valid());
    std::vector<Handle<KS::GameObject>> outlined, layers;
    scene->FindObjectsByComponent<KS::OutlineComponent>(outlined);
    scene->FindObjectsByComponent<KS::RenderEffectComponent>(layers);
    EXPECT_EQ(outlined.size(), 3u);
    ASSERT_EQ(layers.size(), 2u);
    std::vector<int32_t> effects;
    for (const Handle<KS::GameObject>& layer : layers) {
        effects.push_back(layer->GetComponent<KS::RenderEffectComponent>()->GetEffect());
    }
    std::sort(effects.begin(), effects.end());
    EXPECT_EQ(effects, (std::vector<int32_t>{KS::RenderEffectComponent::kBloom,
                                             KS::RenderEffectComponent::kColorControl}));
}

// The sample's effects scene as a game draws it: on its brick wall, its
// images under their outlines and drop shadows, with the bloom's glow
// spreading past them.
TEST_F(SceneScreenshotTest, TheSampleEffectsSceneShowsOutlinesAndBloom)
{
    const std::string project = std::string(KS_SAMPLE_PROJECT) + "/Sample.ksp";
    ASSERT_TRUE(LoadScene(project, "Effects.sne"));
    // Its images load in the background: frames run until the ember's heart is drawn and the picture holds still.
    std::vector<uint8_t> image;
    std::vector<uint8_t> previous;
    for (int frame = 0; frame < 600 && (image.empty() || image != previous || Pixel(image, 212, 384)[0] == 0);
         ++frame) {
        previous = image;
        RunFrames(1);
        image = Image();
    }
    // Rows count from the top; the stage's centre row is 384. The ember, a
    // disc 88 units wide at x 212, wears a white outline 4 units wide; the
    // lantern's body, 56 units wide at x 812, a red one 3 units wide.
    const std::vector<int> heart = Pixel(image, 212, 384);
    EXPECT_GE(heart[0], 250) << "the ember's orange heart";
    EXPECT_GT(heart[1], heart[2] + 60);
    const std::vector<int> white = Pixel(image, 165, 384);
    EXPECT_GE(std::min({white[0], white[1], white[2]}), 240) << "the ember's outline";
    const std::vector<int> red = Pixel(image, 782, 384);
    EXPECT_GE(red[0], 180) << "the lantern's outline";
    EXPECT_GT(red[0], red[1] + 80);
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "effects_scene.png")));

    // Past the outline the wall shows, lit further by the bloom's glow and
    // darkened below and right of the ember by its shadow: with each effect
    // turned off in turn, the same pixels are the wall's own.
    const std::vector<int> glow = Pixel(image, 161, 384);
    const std::vector<int> shadow = Pixel(image, 262, 404);
    EXPECT_LE(std::max({shadow[0], shadow[1], shadow[2]}), 50) << "the ember's shadow, on a brick";
    Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
    ASSERT_TRUE(scene.Valid());
    std::vector<Handle<KS::GameObject>> layers;
    scene->FindObjectsByComponent<KS::RenderEffectComponent>(layers);
    for (const Handle<KS::GameObject>& layer : layers) {
        Handle<KS::RenderEffectComponent> effect = layer->GetComponent<KS::RenderEffectComponent>();
        if (effect->GetEffect() == KS::RenderEffectComponent::kBloom) {
            effect->Set(KS::RenderEffectComponent::kIntensity, 0.0);
        }
    }
    RunFrames(2);
    image = Image();
    const std::vector<int> wall = Pixel(image, 161, 384);
    EXPECT_GE(glow[0], wall[0] + 10) << "the bloom's glow beyond the ember's outline";
    EXPECT_GE(Pixel(image, 165, 384)[0], 240) << "the outline stays";
    std::vector<Handle<KS::GameObject>> outlined;
    scene->FindObjectsByComponent<KS::OutlineComponent>(outlined);
    for (const Handle<KS::GameObject>& object : outlined) {
        object->GetComponent<KS::OutlineComponent>()->SetDropShadow(false, {0, 0, 0, 1}, 135.0f, 4.0f);
    }
    RunFrames(2);
    image = Image();
    const std::vector<int> unshaded = Pixel(image, 262, 404);
    EXPECT_GE(unshaded[0], shadow[0] + 30) << "without its shadow the wall there is lighter";
    EXPECT_GE(unshaded[2], shadow[2] + 30);
}

} // namespace
