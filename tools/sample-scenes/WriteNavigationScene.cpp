// write-navigation-scene: writes the sample project's Navigation scene and
// the small images it shows, made here by code: a traveller on a U of paved
// ground round a rock wall, sent on scene start through the navigation space
// to a flag on the far side, which they reach by walking down, across and up
// round the wall. Positions are for the sample's 1024 x 768 stage with its
// origin at the bottom left.
#include <cstdlib>
#include <string>

#include "SampleScene.h"
#include "actions/ActionSequence.h"
#include "actions/CreateNavigationPathAction.h"
#include "actions/EventComponent.h"
#include "components/FollowPathComponent.h"
#include "components/NavigationSpaceComponent.h"
#include "components/PathComponent.h"
#include "core/Region.h"
#include "scene/SceneFile.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"

namespace {

using KS::Handle;
using KS::Vector2;

// Every image pixel is this many stage units.
constexpr float kPixel = 8.0f;
constexpr int32_t kStageWidth = 1024;
constexpr int32_t kStageHeight = 768;
constexpr Vector2 kStart{200.0f, 600.0f};
constexpr Vector2 kTarget{800.0f, 600.0f};
constexpr double kTravellerRadius = 24.0;
constexpr double kTravellerSpeed = 1000.0;  // world units a second: there within a second and a half

// Paving stones: a grid of grey slabs with darker joints.
uint32_t PavingPixel(int32_t x, int32_t y)
{
    return x % 5 == 0 || y % 5 == 0 ? Rgba(90, 90, 95) : Rgba(150, 148, 140);
}

// A rock wall: brown courses of stone.
uint32_t RockPixel(int32_t x, int32_t y)
{
    const bool joint = y % 6 == 0 || (x + (y / 6) * 3) % 8 == 0;
    return joint ? Rgba(60, 40, 25) : Rgba(120, 85, 55);
}

// A flag: a red pennant on a pole.
uint32_t FlagPixel(int32_t x, int32_t y)
{
    if (x == 1) {
        return Rgba(230, 230, 230);
    }
    return x > 1 && y > 5 && x - 1 <= (y - 5) / 2 + 1 && x - 1 <= (15 - y) / 2 + 1 ? Rgba(220, 40, 40)
                                                                                  : Rgba(0, 0, 0, 0);
}

// The traveller from above: a blue disc with a light face.
uint32_t TravellerPixel(int32_t x, int32_t y)
{
    const int32_t dx = 2 * x - 5;
    const int32_t dy = 2 * y - 5;
    if (dx * dx + dy * dy > 36) {
        return Rgba(0, 0, 0, 0);
    }
    return dy > 2 && dx * dx + (dy - 3) * (dy - 3) < 6 ? Rgba(250, 220, 180) : Rgba(40, 90, 220);
}

// A strip of ground between the corners: paved, and walkable through an
// invisible object of the same outline.
Handle<KS::GameObject> AddGround(const SampleScene& scene, const char* name, const Vector2& low, const Vector2& high,
                                 const Handle<KS::ImageAsset>& paving)
{
    const Vector2 centre = (low + high) * 0.5f;
    const Vector2 half = (high - low) * 0.5f;
    Handle<KS::GameObject> shown = scene.AddImage(name, centre, 0, paving, kPixel);
    // The 10 pixel tile stretched over the strip.
    shown->SetLocalScale(half * (2.0f / 10.0f));
    Handle<KS::GameObject> region = scene.AddObject((std::string(name) + " Area").c_str(), centre, 0);
    region->SetBounds(KS::Region{{{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}}});
    return region;
}

bool Write(const SampleScene& scene)
{
    const Handle<KS::ImageAsset> paving = scene.Images().Write("Paving.png", 10, 10, PavingPixel);
    const Handle<KS::ImageAsset> rock = scene.Images().Write("Rock.png", 50, 45, RockPixel);
    const Handle<KS::ImageAsset> flag = scene.Images().Write("Flag.png", 8, 16, FlagPixel);
    const Handle<KS::ImageAsset> traveller = scene.Images().Write("Traveller.png", 6, 6, TravellerPixel);
    if (!paving.Valid() || !rock.Valid() || !flag.Valid() || !traveller.Valid()) {
        return false;
    }
    Handle<KS::GameObject> space = scene.AddObject("Walkable Area", {512.0f, 384.0f}, 0);
    Handle<KS::NavigationSpaceComponent> navigation = space->AddComponent<KS::NavigationSpaceComponent>();
    for (const Handle<KS::GameObject>& region :
         {AddGround(scene, "West Path", {100, 100}, {300, 660}, paving),
          AddGround(scene, "South Path", {100, 100}, {900, 300}, paving),
          AddGround(scene, "East Path", {700, 100}, {900, 660}, paving)}) {
        navigation->AddRegion(region->GetIdentifier());
    }
    scene.AddImage("Rock Wall", {500.0f, 480.0f}, 1, rock, kPixel);
    scene.AddImage("Flag", kTarget + Vector2{40.0f, 24.0f}, 2, flag, kPixel / 2.0f);

    Handle<KS::GameObject> route = scene.AddObject("Route", {0.0f, 0.0f}, 0);
    route->AddComponent<KS::PathComponent>();
    Handle<KS::GameObject> figure = scene.AddImage("Traveller", kStart, 3, traveller, kPixel);
    Handle<KS::FollowPathComponent> follower = figure->AddComponent<KS::FollowPathComponent>();
    follower->SetPathReference(KS::GameObjectReference::CreateMonitoredReferenceTo(route));
    follower->SetSpeed(KS::ValueReference(kTravellerSpeed));
    follower->SetSpeedUnits(KS::FollowPathComponent::kWorldUnitsPerSecond);

    // On scene start the traveller is sent to the flag.
    Handle<KS::GameObject> director = scene.AddObject("Director", {0.0f, 0.0f}, 0);
    Handle<KS::EventComponent> start = director->AddComponent<KS::EventComponent>();
    start->SetEventType(KS::EventComponent::kStart);
    Handle<KS::CreateNavigationPathAction> send = KS::HandleCast<KS::CreateNavigationPathAction>(
        start->GetSequence()->AddAction(KS::CreateNavigationPathAction::kTypeIdentifier));
    if (!send.Valid()) {
        return false;
    }
    send->GetCharacter()->SetValue(figure->GetIdentifier());
    send->GetNavigationSpace()->SetValue(space->GetIdentifier());
    send->GetPath()->SetValue(route->GetIdentifier());
    // Numbers in actions stay as written when the scene joins the project,
    // whose origin is the stage centre; only the objects move there.
    const Vector2 target =
        kTarget + KS::SceneFile::ComputeOriginShift(KS::ViewportSettings::kOriginCenter, kStageWidth, kStageHeight);
    send->SetTarget(KS::ValueReference(double(target.x)), KS::ValueReference(double(target.y)));
    send->SetCharacterRadius(KS::ValueReference(kTravellerRadius));
    send->SetStayAwayFromWalls(true);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return SampleScene::RunWriter(argc, argv, "write-navigation-scene", "Navigation.sne and its images (under Images/)",
                                  "Navigation.sne", Write);
}
