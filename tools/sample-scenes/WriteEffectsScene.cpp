// write-effects-scene: writes the sample project's Effects scene and the
// small images it shows, made here by code: on a dim brick wall, three
// objects with outlines and drop shadows (one wrapping its child as well)
// under a bloom layer, and a colour layer above everything that lifts the
// contrast a little. Positions
// are for the sample's 1024 x 768 stage with its origin at the bottom left.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>

#include "components/OutlineComponent.h"
#include "components/RenderEffectComponent.h"
#include "components/RenderImageComponent.h"
#include "core/Archive.h"
#include "core/AtomicFile.h"
#include "core/ObjectTracker.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "SampleScene.h"

namespace {

using KS::Handle;

// Every image pixel is this many stage units: outline widths, shadow
// offsets and softness are image pixels too, since they grow with the scale.
constexpr float kPixel = 4.0f;

constexpr KS::Vector2 kStageCentre{512.0f, 384.0f};

// The image, tinted, on an object outlined in colour (width in image
// pixels), with a soft shadow to the lower right; placed from the stage's centre.
Handle<KS::GameObject> AddOutlined(const SampleScene& scene, const char* name, const KS::Vector2& position,
                                   int32_t layer, const Handle<KS::ImageAsset>& image, const KS::Color& tint,
                                   const KS::Color& outline, float width)
{
    Handle<KS::GameObject> object = scene.AddObject(name, kStageCentre + position, layer);
    Handle<KS::RenderImageComponent> shown = object->AddComponent<KS::RenderImageComponent>();
    shown->SetImage(image);
    shown->SetTint(tint);
    object->SetLocalScale({kPixel, kPixel});
    Handle<KS::OutlineComponent> border = object->AddComponent<KS::OutlineComponent>();
    border->SetOutline(true, outline, width);
    border->SetDropShadow(true, KS::Color{0.0f, 0.0f, 0.0f, 0.7f}, 135.0f, 4.0f);
    border->Set(KS::OutlineComponent::kSoftness, 1.5);
    return object;
}

// Distance of the pixel (x, y)'s centre from the middle of a side x side image.
float FromCentre(int32_t x, int32_t y, int32_t side)
{
    const float centre = float(side) * 0.5f;
    return std::hypot(float(x) + 0.5f - centre, float(y) + 0.5f - centre);
}

// A glowing coal: white at the heart, greying towards its round edge.
uint32_t EmberPixel(int32_t x, int32_t y)
{
    const float d = FromCentre(x, y, 24);
    if (d > 11.0f) {
        return Rgba(0, 0, 0, 0);
    }
    const int shade = 255 - int(d * 9.0f);
    return Rgba(shade, shade, shade);
}

// A mossy stone: a rounded square with darker tufts.
uint32_t MossPixel(int32_t x, int32_t y)
{
    const int32_t dx = std::max(std::abs(2 * x - 23) - 15, 0);
    const int32_t dy = std::max(std::abs(2 * y - 23) - 15, 0);
    if (dx * dx + dy * dy > 64) {
        return Rgba(0, 0, 0, 0);
    }
    return (x * 7 + y * 13) % 5 == 0 ? Rgba(150, 170, 150) : Rgba(235, 245, 235);
}

// A lantern: a dark frame and cap around a pale glass, on transparent ground.
uint32_t LanternPixel(int32_t x, int32_t y)
{
    if (y < 3) {
        return x >= 5 && x <= 10 ? Rgba(90, 80, 70) : Rgba(0, 0, 0, 0);
    }
    if (x < 1 || x > 14) {
        return Rgba(0, 0, 0, 0);
    }
    const bool frame = y < 5 || y > 21 || x < 3 || x > 12 || x == 7 || x == 8;
    return frame ? Rgba(90, 80, 70) : Rgba(255, 255, 230);
}

// A flame: a teardrop pointing up, white inside, fading out at its rim.
uint32_t FlamePixel(int32_t x, int32_t y)
{
    const float fx = float(x) + 0.5f - 4.0f;
    const float fy = float(y) + 0.5f;
    const float half = fy < 8.0f ? fy * 0.45f : 3.6f * std::sqrt(std::max(0.0f, 1.0f - (fy - 8.0f) / 4.0f));
    if (std::fabs(fx) > half) {
        return Rgba(0, 0, 0, 0);
    }
    return std::fabs(fx) < half - 1.0f ? Rgba(255, 255, 255) : Rgba(255, 200, 120, 200);
}

// A dim wall of bricks, well below the bloom's threshold, for the shadows to fall on.
uint32_t WallPixel(int32_t x, int32_t y)
{
    const int32_t row = y / 3;
    const bool mortar = y % 3 == 2 || (x + (row % 2) * 2) % 4 == 3;
    const int32_t shade = (x * 5 + row * 3) % 7;
    return mortar ? Rgba(48, 44, 56) : Rgba(92 + shade * 2, 82 + shade, 96);
}

bool Write(const SampleScene& scene)
{
    // 32 x 24 pixels, 32 stage units each: the stage, under everything.
    const Handle<KS::ImageAsset> wall = scene.Images().Write("Wall.png", 32, 24, WallPixel);
    const Handle<KS::ImageAsset> ember = scene.Images().Write("Ember.png", 24, 24, EmberPixel);
    const Handle<KS::ImageAsset> moss = scene.Images().Write("Moss.png", 24, 24, MossPixel);
    const Handle<KS::ImageAsset> lanternImage = scene.Images().Write("Lantern.png", 16, 24, LanternPixel);
    const Handle<KS::ImageAsset> flameImage = scene.Images().Write("Flame.png", 8, 12, FlamePixel);
    if (!wall.Valid() || !ember.Valid() || !moss.Valid() || !lanternImage.Valid() || !flameImage.Valid()) {
        return false;
    }
    Handle<KS::GameObject> backdrop = scene.AddObject("Wall", kStageCentre, 0);
    Handle<KS::RenderImageComponent> bricks = backdrop->AddComponent<KS::RenderImageComponent>();
    bricks->SetImage(wall);
    bricks->SetFiltering(KS::RenderImageComponent::kPixelated);
    backdrop->SetLocalScale({32.0f, 32.0f});
    AddOutlined(scene, "Ember", {-300.0f, 0.0f}, 1, ember, {1.0f, 0.55f, 0.2f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f);
    AddOutlined(scene, "Moss", {0.0f, 0.0f}, 2, moss, {0.35f, 0.8f, 0.4f, 1.0f}, {0.1f, 0.2f, 0.1f, 1.0f}, 1.5f);
    Handle<KS::GameObject> lantern = AddOutlined(scene, "Lantern", {300.0f, 0.0f}, 3, lanternImage,
                                                        {0.95f, 0.95f, 0.7f, 1.0f}, {0.9f, 0.3f, 0.1f, 1.0f}, 0.75f);
    lantern->GetComponent<KS::OutlineComponent>()->SetFlag(KS::OutlineComponent::kIncludeChildren, true);
    // The flame stands on the lantern's cap, in the lantern's image pixels;
    // placed after parenting, which keeps an object's place on the stage.
    Handle<KS::GameObject> flame = scene.AddObject("Flame", kStageCentre, 4);
    flame->SetParent(lantern, -1);
    flame->SetLocalPosition({0.0f, 17.0f});
    flame->SetLocalScale({1.0f, 1.0f});
    Handle<KS::RenderImageComponent> fire = flame->AddComponent<KS::RenderImageComponent>();
    fire->SetImage(flameImage);
    fire->SetTint({1.0f, 0.9f, 0.3f, 1.0f});

    Handle<KS::GameObject> glow = scene.AddObject("Glow", kStageCentre, 10);
    Handle<KS::RenderEffectComponent> bloom = glow->AddComponent<KS::RenderEffectComponent>();
    bloom->SetEffect(KS::RenderEffectComponent::kBloom);
    bloom->Set(KS::RenderEffectComponent::kIntensity, 1.5);
    bloom->Set(KS::RenderEffectComponent::kThreshold, 0.6);

    Handle<KS::GameObject> grade = scene.AddObject("Grade", kStageCentre, 11);
    Handle<KS::RenderEffectComponent> colour = grade->AddComponent<KS::RenderEffectComponent>();
    colour->SetEffect(KS::RenderEffectComponent::kColorControl);
    colour->Set(KS::RenderEffectComponent::kContrast, 1.15);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return SampleScene::RunWriter(argc, argv, "write-effects-scene", "Effects.sne and its images (under Images/)",
                                  "Effects.sne", Write);
}
