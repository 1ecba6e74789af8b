// write-physics-scene: writes the sample project's Physics scene and the
// small images it shows, made here by code: four wooden crates, some turned,
// that fall from different heights onto a stone floor and come to rest there,
// one on another. Positions are for the sample's 1024 x 768 stage with its
// origin at the bottom left.
#include <cstdlib>

#include "app/RegisterTypes.h"
#include "components/PhysicsComponent.h"
#include "components/PhysicsShapeComponent.h"
#include "data/ValueReference.h"
#include "SampleArguments.h"
#include "SampleScene.h"

namespace {

using KS::Handle;
using KS::PhysicsShapeComponent;

// Every image pixel is this many stage units.
constexpr float kCratePixel = 5.0f;
constexpr float kFloorPixel = 16.0f;
constexpr int32_t kCrateSide = 16;

// A crate seen from the side: a dark frame, lighter planks and a diagonal brace.
uint32_t CratePixel(int32_t x, int32_t y)
{
    const bool frame = x < 2 || x > 13 || y < 2 || y > 13;
    if (frame) {
        return Rgba(110, 70, 35);
    }
    if (std::abs(x - y) <= 1) {
        return Rgba(130, 85, 45);
    }
    return y % 4 == 1 ? Rgba(170, 120, 65) : Rgba(200, 150, 90);
}

// Stone: a pale top edge over darker courses.
uint32_t FloorPixel(int32_t x, int32_t y)
{
    if (y == 0) {
        return Rgba(170, 170, 160);
    }
    return (x + y) % 5 == 0 ? Rgba(80, 80, 85) : Rgba(110, 110, 115);
}

// A body of that type with one rectangle of the given full size.
void MakeBody(const Handle<KS::GameObject>& object, int32_t type, float width, float height, float bounciness)
{
    object->AddComponent<KS::PhysicsComponent>()->SetBodyType(type);
    Handle<PhysicsShapeComponent> shape = object->AddComponent<PhysicsShapeComponent>();
    shape->SetShapeKind(PhysicsShapeComponent::kRectangle);
    shape->SetSizeToBoundsFlag(false);
    shape->SetSetting(PhysicsShapeComponent::kSizeX, KS::ValueReference(double(width)));
    shape->SetSetting(PhysicsShapeComponent::kSizeY, KS::ValueReference(double(height)));
    shape->SetSetting(PhysicsShapeComponent::kBounciness, KS::ValueReference(double(bounciness)));
    shape->SetSetting(PhysicsShapeComponent::kFriction, KS::ValueReference(0.6));
}

bool Write(const SampleScene& scene)
{
    const Handle<KS::ImageAsset> crate = scene.Images().Write("Crate.png", kCrateSide, kCrateSide, CratePixel);
    const Handle<KS::ImageAsset> floor = scene.Images().Write("Floor.png", 64, 4, FloorPixel);
    if (!crate.Valid() || !floor.Valid()) {
        return false;
    }
    // The floor spans the stage, its top at y = 64.
    MakeBody(scene.AddImage("Floor", {512.0f, 32.0f}, 0, floor, kFloorPixel), KS::PhysicsComponent::kStatic, 1024.0f,
             64.0f, 0.0f);
    struct Drop {
        const char* name;
        KS::Vector2 position;
        float rotation;  // degrees
    };
    const Drop drops[] = {
        {"Crate 1", {300.0f, 260.0f}, 0.0f},
        {"Crate 2", {520.0f, 420.0f}, 25.0f},
        {"Crate 3", {720.0f, 300.0f}, -10.0f},
        {"Crate 4", {500.0f, 640.0f}, 0.0f},
    };
    const float side = float(kCrateSide) * kCratePixel;
    for (const Drop& drop : drops) {
        Handle<KS::GameObject> object = scene.AddImage(drop.name, drop.position, 1, crate, kCratePixel);
        object->SetLocalRotation(drop.rotation);
        MakeBody(object, KS::PhysicsComponent::kDynamic, side, side, 0.2f);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const SampleArguments arguments(argc, argv, "write-physics-scene", "Physics.sne and its images (under Images/)");
    if (!arguments.Proceed()) {
        return arguments.ExitStatus();
    }
    KS::RegisterTypes();
    const SampleScene scene("write-physics-scene", arguments.Folder());
    return Write(scene) && scene.Save("Physics.sne") ? 0 : 1;
}
