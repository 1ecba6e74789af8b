// write-start-scene: writes the sample project's start scene and the small
// images it shows, all made here by code: a backdrop, a nine-slice panel
// stretched wide, one cell of a gem sheet, a walking figure played as a
// sprite animation, a bobbing moon and a firefly flying along a drawn path.
//
// Each part of the scene is one function in kParts; a new part (a camera, a
// shake) is one more function and one more row.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/FrameAnimationTarget.h"
#include "assets/ImageAsset.h"
#include "components/AnimationComponent.h"
#include "components/CameraComponent.h"
#include "components/FollowPathComponent.h"
#include "components/FrameAnimationComponent.h"
#include "components/PathComponent.h"
#include "components/RenderBoundsComponent.h"
#include "components/RenderImageComponent.h"
#include "components/ScreenShakeComponent.h"
#include "components/TweenCurve.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "data/ValueReference.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "SampleArguments.h"
#include "SampleFileWriter.h"
#include "SampleImageWriter.h"

namespace {

using KS::Handle;

// The sample's stage is 1024 x 768 with its origin at the bottom left.
constexpr KS::Vector2 kStageCentre{512.0f, 384.0f};

// What the parts share: the pool, where the files go, the image writer and the scene.
struct SceneWriter {
    int32_t pool = -1;
    std::filesystem::path projectFolder;
    SampleImageWriter images;
    Handle<KS::Scene> scene;

    template <typename T>
    Handle<T> Make() const
    {
        return Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(pool));
    }

    // A named object at a position from the stage's centre, added to the
    // scene above the ones before it.
    Handle<KS::GameObject> AddObject(const char* name, const KS::Vector2& position) const
    {
        Handle<KS::GameObject> object = Make<KS::GameObject>();
        object->GetName()->Set(name);
        object->SetLocalPosition(kStageCentre + position);
        object->AddComponent<KS::RenderBoundsComponent>()->SetEditMode(KS::RenderBoundsComponent::kImage);
        scene->AddObject(object);
        return object;
    }
};

// A dusk sky fading into a dark ground line, stretched over the stage.
bool AddBackdrop(const SceneWriter& writer)
{
    // 32 x 24 pixels, 32 stage units each: the sample's 1024 x 768 stage.
    Handle<KS::ImageAsset> image = writer.images.Write("Backdrop.png", 32, 24, [](int32_t, int32_t y) {
        return y >= 19 ? Rgba(40, 34, 52) : Rgba(60 + y * 6, 70 + y * 5, 140 - y * 2);
    });
    if (!image.Valid()) {
        return false;
    }
    Handle<KS::GameObject> object = writer.AddObject("Backdrop", {0.0f, 0.0f});
    Handle<KS::RenderImageComponent> backdrop = object->AddComponent<KS::RenderImageComponent>();
    backdrop->SetImage(image);
    object->SetLocalScale({32.0f, 32.0f});
    return true;
}

// A framed panel whose 6-pixel border keeps its size while the middle stretches.
bool AddPanel(const SceneWriter& writer)
{
    constexpr int32_t kSide = 24;
    constexpr int32_t kBorder = 6;
    Handle<KS::ImageAsset> image = writer.images.Write("Panel.png", kSide, kSide, [](int32_t x, int32_t y) {
        const int32_t edge = std::min(std::min(x, y), std::min(kSide - 1 - x, kSide - 1 - y));
        if (edge == 0) {
            return Rgba(20, 16, 30);
        }
        return edge < kBorder ? Rgba(200, 160, 70) : Rgba(236, 226, 200, 230);
    });
    if (!image.Valid()) {
        return false;
    }
    Handle<KS::GameObject> object = writer.AddObject("Panel", {0.0f, -300.0f});
    Handle<KS::RenderImageComponent> panel = object->AddComponent<KS::RenderImageComponent>();
    panel->SetImage(image);
    panel->SetNinePatch(true);
    const KS::ValueReference border(kBorder);
    panel->SetNinePatchBorder(border, border, border, border);
    panel->NinePatchUpdated();
    object->SetLocalScale({36.0f, 5.0f});
    return true;
}

// One cell (the third) of a 2 x 2 sheet of gems, shown through the cell mapping.
bool AddGem(const SceneWriter& writer)
{
    constexpr int32_t kCell = 16;
    const uint32_t colours[4] = {Rgba(230, 60, 80), Rgba(80, 200, 120), Rgba(90, 140, 250), Rgba(250, 210, 70)};
    Handle<KS::ImageAsset> image = writer.images.Write("Gems.png", 2 * kCell, 2 * kCell, [&](int32_t x, int32_t y) {
        const int32_t cx = x % kCell;
        const int32_t cy = y % kCell;
        const bool inside = std::abs(cx - 7) + std::abs(cy - 7) <= 6;
        return inside ? colours[(y / kCell) * 2 + x / kCell] : Rgba(0, 0, 0, 0);
    });
    if (!image.Valid()) {
        return false;
    }
    Handle<KS::GameObject> object = writer.AddObject("Gem", {300.0f, 60.0f});
    Handle<KS::RenderImageComponent> gem = object->AddComponent<KS::RenderImageComponent>();
    gem->SetImage(image);
    gem->SetFiltering(KS::RenderImageComponent::kPixelated);
    gem->SetCellMapping(KS::ValueReference(kCell), KS::ValueReference(kCell), KS::ValueReference(2));
    gem->UpdateCellMapping();
    object->SetLocalScale({4.0f, 4.0f});
    return true;
}

// A four-frame walk cycle of a small figure whose legs swing, looping from the start.
bool AddWalker(const SceneWriter& writer)
{
    constexpr int32_t kFrames = 4;
    constexpr int32_t kCell = 16;
    const int32_t stride[kFrames] = {-3, 0, 3, 0};
    Handle<KS::ImageAsset> image =
        writer.images.Write("Walker.png", kFrames * kCell, kCell, [&](int32_t x, int32_t y) {
            const int32_t frame = x / kCell;
            const int32_t cx = x % kCell;
            const bool head = std::abs(cx - 8) <= 2 && y >= 1 && y <= 4;
            const bool body = std::abs(cx - 8) <= 1 && y >= 5 && y <= 10;
            const int32_t swing = stride[frame] * (y - 10) / 5;
            // The far leg is shaded, so the two strides of the cycle look apart.
            const bool nearLeg = y >= 11 && cx == 8 + swing;
            const bool farLeg = y >= 11 && cx == 8 - swing;
            if (head || body || nearLeg) {
                return Rgba(250, 240, 220);
            }
            return farLeg ? Rgba(150, 130, 120) : Rgba(0, 0, 0, 0);
        });
    if (!image.Valid()) {
        return false;
    }
    Handle<KS::GameObject> object = writer.AddObject("Walker", {-300.0f, -90.0f});
    Handle<KS::RenderImageComponent> sprite = object->AddComponent<KS::RenderImageComponent>();
    sprite->SetImage(image);
    sprite->SetFiltering(KS::RenderImageComponent::kPixelated);
    Handle<KS::FrameAnimationComponent> walk = object->AddComponent<KS::FrameAnimationComponent>();
    walk->SetAuthoredImageSize({float(kFrames * kCell), float(kCell)});
    for (int32_t i = 0; i < kFrames; ++i) {
        walk->AddRect({0.0f, 0.0f, float(i * kCell), 0.0f, float((i + 1) * kCell), float(kCell)});
    }
    const int32_t sequence = walk->CreateSequence("Walk");
    for (int32_t i = 0; i < kFrames; ++i) {
        walk->AddFrame(sequence, i, 0.15f);
    }
    walk->SetMode(sequence, KS::FrameAnimationTarget::kLoop);
    walk->SetPlayOnStart(sequence);
    object->SetLocalScale({8.0f, 8.0f});
    return true;
}

// A pale moon that bobs up and down, easing in and out at either end, once
// every two seconds each way.
bool AddMoon(const SceneWriter& writer)
{
    Handle<KS::ImageAsset> image = writer.images.Write("Moon.png", 16, 16, [](int32_t x, int32_t y) {
        const int32_t dx = 2 * x - 15;
        const int32_t dy = 2 * y - 15;
        const int32_t d = dx * dx + dy * dy;
        if (d > 225) {
            return Rgba(0, 0, 0, 0);
        }
        // A darker crater or two on a cream disc.
        const bool crater = (x - 5) * (x - 5) + (y - 9) * (y - 9) <= 3 || (x - 10) * (x - 10) + (y - 5) * (y - 5) <= 2;
        return crater ? Rgba(214, 206, 170) : Rgba(246, 240, 210);
    });
    if (!image.Valid()) {
        return false;
    }
    // The disc bobs in its parent's space, so the tween holds wherever the scene is laid out.
    Handle<KS::GameObject> place = writer.AddObject("Moon", {-150.0f, 230.0f});
    Handle<KS::GameObject> disc = writer.Make<KS::GameObject>();
    disc->GetName()->Set("Moon Disc");
    disc->SetParent(place, -1);
    disc->SetLocalPosition(KS::Vector2::ZERO);
    writer.scene->AddObject(disc);
    disc->AddComponent<KS::RenderImageComponent>()->SetImage(image);
    disc->SetLocalScale({4.0f, 4.0f});
    Handle<KS::AnimationComponent> bob = disc->AddComponent<KS::AnimationComponent>();
    bob->SetTarget(KS::AnimationComponent::kLocalPositionY);
    bob->SetCurve(KS::TweenCurve::kEaseInAndOut);
    bob->SetLoopType(KS::AnimationComponent::kPingPong);
    bob->SetSetting(KS::AnimationComponent::kDuration, KS::ValueReference(2.0));
    bob->SetSetting(KS::AnimationComponent::kEndValue, KS::ValueReference(60.0));
    return true;
}

// A glowing firefly gliding to and fro along a curved flight path, drawn as a
// faint line over the sky. The path's points are children of the path
// object, as the editor makes them.
bool AddFirefly(const SceneWriter& writer)
{
    Handle<KS::ImageAsset> image = writer.images.Write("Firefly.png", 8, 8, [](int32_t x, int32_t y) {
        const int32_t d = (2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7);
        if (d > 49) {
            return Rgba(0, 0, 0, 0);
        }
        return d <= 9 ? Rgba(255, 255, 200) : Rgba(250, 220, 90, 200);
    });
    if (!image.Valid()) {
        return false;
    }
    // Made by hand, without the bounds the other objects show.
    Handle<KS::GameObject> pathObject = writer.Make<KS::GameObject>();
    pathObject->GetName()->Set("Flight Path");
    pathObject->SetLocalPosition(kStageCentre);
    writer.scene->AddObject(pathObject);
    const KS::Vector2 points[] = {{-440.0f, 90.0f}, {-250.0f, 190.0f}, {-40.0f, 110.0f}, {160.0f, 200.0f}};
    std::vector<uint64_t> anchors;
    for (const KS::Vector2& point : points) {
        Handle<KS::GameObject> anchor = writer.Make<KS::GameObject>();
        anchor->GetName()->Set("Spline Point");
        anchor->SetParent(pathObject, -1);  // keeps the world place; the local one follows
        anchor->SetLocalPosition(point);
        writer.scene->AddObject(anchor);
        anchors.push_back(anchor->GetIdentifier());
    }
    Handle<KS::PathComponent> path = pathObject->AddComponent<KS::PathComponent>();
    path->UpdatePoints(anchors);
    path->SetDraw(true);
    path->SetThickness(KS::ValueReference(3.0));
    path->SetColor({0.55f, 0.5f, 0.75f, 1.0f});

    Handle<KS::GameObject> object = writer.AddObject("Firefly", points[0]);
    Handle<KS::RenderImageComponent> firefly = object->AddComponent<KS::RenderImageComponent>();
    firefly->SetImage(image);
    object->SetLocalScale({4.0f, 4.0f});
    Handle<KS::FollowPathComponent> follow = object->AddComponent<KS::FollowPathComponent>();
    follow->GetPathReference()->SetValue(pathObject->GetIdentifier());
    follow->SetLoopType(KS::FollowPathComponent::kPingPong);
    follow->SetSpeedUnits(KS::FollowPathComponent::kWorldUnitsPerSecond);
    follow->SetSpeed(KS::ValueReference(160.0));
    return true;
}

// A playing game's view drifts slowly towards a point right of the stage's
// centre; the editor shows the stage still.
bool AddCamera(const SceneWriter& writer)
{
    Handle<KS::GameObject> object = writer.AddObject("Camera", {60.0f, 0.0f});
    Handle<KS::CameraComponent> camera = object->AddComponent<KS::CameraComponent>();
    camera->SetCameraSpeed(KS::ValueReference(15.0), KS::ValueReference(15.0));
    return true;
}

// A short shake as a game starts the scene: still for a second, then three of waves.
bool AddShake(const SceneWriter& writer)
{
    Handle<KS::GameObject> object = writer.AddObject("Shake", {0.0f, 0.0f});
    Handle<KS::ScreenShakeComponent> shake = object->AddComponent<KS::ScreenShakeComponent>();
    shake->SetCameraShake(KS::ValueReference(4.0),                                                      // duration, s
                          KS::ValueReference(6.0), KS::ValueReference(25.0), KS::ValueReference(1.0),   // x: amplitude, rad/s, delay
                          KS::ValueReference(3.0), KS::ValueReference(31.0), KS::ValueReference(1.0));  // y
    return true;
}

// The scene's parts, bottom layer first.
const std::function<bool(const SceneWriter&)> kParts[] = {AddBackdrop, AddPanel,  AddGem,    AddWalker,
                                                          AddMoon,     AddFirefly, AddCamera, AddShake};

} // namespace

int main(int argc, char** argv)
{
    const SampleArguments arguments(argc, argv, "write-start-scene", "Start.sne and its images (under Images/)");
    if (!arguments.Proceed()) {
        return arguments.ExitStatus();
    }
    const int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    const std::filesystem::path& folder = arguments.Folder();
    SceneWriter writer{pool, folder, SampleImageWriter("write-start-scene", pool, folder), {}};
    writer.scene = writer.Make<KS::Scene>();
    for (const auto& part : kParts) {
        if (!part(writer)) {
            return 1;
        }
    }
    KS::ByteBuffer bytes;
    const std::filesystem::path path = writer.projectFolder / "Start.sne";
    if (!writer.scene->Serialize(false)->EncodeBuffer(bytes)) {
        std::fprintf(stderr, "write-start-scene: %s was not written: the scene did not encode\n", path.c_str());
        return 1;
    }
    return SampleFileWriter::Write("write-start-scene", path, bytes.Data(), bytes.Size()) ? 0 : 1;
}
