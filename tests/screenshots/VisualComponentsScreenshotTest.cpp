#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "assets/ImageAsset.h"
#include "components/FrameAnimationComponent.h"
#include "components/RenderImageComponent.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "screenshots/DrawingRoot.h"
#include "support/SceneScreenshotFixture.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::RenderImageComponent;
using ScreenshotTest::DrawingRoot;
using ScreenshotTest::kHeight;
using ScreenshotTest::kWidth;

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kBlue = 0x0000FFFF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kYellow = 0xFFFF00FF;
constexpr uint32_t kGrey = 0x808080FF;

std::vector<int> Colour(uint32_t rgba)
{
    return {int(rgba >> 24), int((rgba >> 16) & 0xFF), int((rgba >> 8) & 0xFF), int(rgba & 0xFF)};
}

using VisualComponentsScreenshotTest = SceneScreenshotFixture;

// A plain image, a nine-slice panel and a sprite animation in one player
// scene whose stage is the image: one stage unit a pixel from the bottom left.
TEST_F(VisualComponentsScreenshotTest, ImagesNineSliceAndSpriteAnimationAreDrawn)
{
    DrawingRoot root;
    UseRoot(root.Pool(), kWidth, kHeight);
    Handle<KS::Scene> scene = root.MakeCurrentScene();
    ASSERT_TRUE(scene.Valid());
    auto makeImage = [&](int32_t width, int32_t height, auto colour) {
        Handle<KS::ImageAsset> image = root.Make<KS::ImageAsset>();
        auto* pixels = new uint8_t[size_t(width) * size_t(height) * 4];
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const std::vector<int> c = Colour(colour(x, y));
                std::copy(c.begin(), c.end(), pixels + (size_t(y) * size_t(width) + size_t(x)) * 4);
            }
        }
        image->SetRawData(pixels, width, height, 4);
        return image;
    };
    auto addImage = [&](const Handle<KS::ImageAsset>& image, KS::Vector2 position, KS::Vector2 scale) {
        Handle<GameObject> object = root.Make<GameObject>();
        object->SetLocalPosition(position);
        object->SetLocalScale(scale);
        Handle<RenderImageComponent> component = object->AddComponent<RenderImageComponent>();
        component->SetImage(image);
        component->SetFiltering(RenderImageComponent::kPixelated);
        scene->AddObject(object);
        return object;
    };

    // Top left: an 8 x 8 image, red on its left half and blue on its right, drawn 16 x 16.
    addImage(makeImage(8, 8, [](int32_t x, int32_t) { return x < 4 ? kRed : kBlue; }), {12, 36}, {2, 2});
    // Top right: a nine-slice of a 2-pixel yellow frame round grey, stretched to 32 x 16.
    Handle<GameObject> panel = addImage(makeImage(8, 8, [](int32_t x, int32_t y) {
                                            return x < 2 || y < 2 || x > 5 || y > 5 ? kYellow : kGrey;
                                        }),
                                        {44, 36}, {4, 2});
    Handle<RenderImageComponent> slices = panel->GetComponent<RenderImageComponent>();
    slices->SetNinePatch(true);
    const KS::ValueReference border(2.0);
    slices->SetNinePatchBorder(border, border, border, border);
    slices->NinePatchUpdated();
    // Bottom: a sheet of four 8 x 8 cells, red, green, blue and white, played a quarter second a cell.
    const uint32_t cells[4] = {kRed, kGreen, kBlue, kWhite};
    Handle<GameObject> sprite =
        addImage(makeImage(32, 8, [&](int32_t x, int32_t) { return cells[x / 8]; }), {16, 12}, {2, 2});
    Handle<KS::FrameAnimationComponent> animation = sprite->AddComponent<KS::FrameAnimationComponent>();
    for (int i = 0; i < 4; ++i) {
        animation->AddRect({0.0f, 0.0f, float(8 * i), 0.0f, float(8 * i + 8), 8.0f});
    }
    const int32_t sequence = animation->CreateSequence("Cycle");
    for (int i = 0; i < 4; ++i) {
        animation->AddFrame(sequence, i, 0.25f);
    }
    animation->SetMode(sequence, KS::FrameAnimationTarget::kLoop);
    animation->Play(sequence);

    RunFrames(2, 0.25f);
    std::vector<uint8_t> image = Image();
    ASSERT_EQ(ImageWidth(), kWidth);
    // Rows count from the top: stage y 36 is row 11.
    EXPECT_EQ(Pixel(image, 7, 11), Colour(kRed)) << "the plain image's left half";
    EXPECT_EQ(Pixel(image, 17, 11), Colour(kBlue)) << "its right half";
    EXPECT_EQ(Pixel(image, 29, 11), Colour(kYellow)) << "the panel's left frame keeps 2 pixels";
    EXPECT_EQ(Pixel(image, 31, 11), Colour(kGrey)) << "the panel's stretched middle";
    EXPECT_EQ(Pixel(image, 44, 4), Colour(kYellow)) << "the panel's top frame";
    EXPECT_EQ(Pixel(image, 16, 36), Colour(cells[animation->GetCurrentFrame()])) << "the sprite's current cell";
    EXPECT_EQ(Pixel(image, 30, 36), (std::vector<int>{0, 0, 0, 255})) << "the sprite's cell is 16 wide";
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "visual_components.png")));

    // A quarter second later the next cell shows.
    const int32_t shown = animation->GetCurrentFrame();
    RunFrames(2, 0.25f);
    image = Image();
    EXPECT_NE(animation->GetCurrentFrame(), shown);
    EXPECT_EQ(Pixel(image, 16, 36), Colour(cells[animation->GetCurrentFrame()]));
}

} // namespace
