#include "SampleCrates.h"

#include <cstdlib>

#include "components/PhysicsComponent.h"
#include "components/PhysicsShapeComponent.h"
#include "data/ValueReference.h"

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

} // namespace

SampleCrates::SampleCrates(const SampleScene& scene)
    : mScene(scene),
      mCrate(scene.Images().Write("Crate.png", kCrateSide, kCrateSide, CratePixel)),
      mFloor(scene.Images().Write("Floor.png", 64, 4, FloorPixel))
{
}

void SampleCrates::AddFloor() const
{
    MakeBody(mScene.AddImage("Floor", {512.0f, 32.0f}, 0, mFloor, kFloorPixel), KS::PhysicsComponent::kStatic, 1024.0f,
             64.0f, 0.0f);
}

void SampleCrates::AddCrate(const Drop& drop) const
{
    const float side = float(kCrateSide) * kCratePixel;
    Handle<KS::GameObject> object = mScene.AddImage(drop.name, drop.position, 1, mCrate, kCratePixel);
    object->SetLocalRotation(drop.rotation);
    MakeBody(object, KS::PhysicsComponent::kDynamic, side, side, 0.2f);
}
