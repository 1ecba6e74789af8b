// write-meadow-scene: writes the story's meadow and the small images it
// shows, made here by code. It fades in from the title's black; a click on
// the grass walks the wanderer there through the meadow's navigation space,
// and the lantern, dragged into the bag, is packed and the story goes on to
// the talk by the fire. Positions are for the sample's 1024 x 768 stage with
// its origin at the bottom left.
#include <cstdlib>
#include <vector>

#include "SampleActions.h"
#include "SampleScene.h"
#include "StoryVariables.h"
#include "actions/CheckObjectIntersectionAction.h"
#include "actions/CreateNavigationPathAction.h"
#include "actions/EventComponent.h"
#include "actions/FadeScreenAction.h"
#include "actions/FollowPathAction.h"
#include "actions/SetEnabledAction.h"
#include "actions/SetVariableAction.h"
#include "components/ClickableComponent.h"
#include "components/DraggableComponent.h"
#include "components/FollowPathComponent.h"
#include "components/NavigationSpaceComponent.h"
#include "components/PathComponent.h"
#include "core/Region.h"
#include "data/GameObjectReference.h"

namespace {

using KS::Handle;
using KS::Vector2;

constexpr float kPixel = 8.0f;

// Grass in two greens, a darker tuft here and there.
uint32_t GrassPixel(int32_t x, int32_t y)
{
    return (x * 5 + y * 3) % 7 == 0 ? Rgba(50, 110, 50) : Rgba(80, 150, 70);
}

// The wanderer from above: a brown hood round a light face.
uint32_t WandererPixel(int32_t x, int32_t y)
{
    const int32_t dx = 2 * x - 5;
    const int32_t dy = 2 * y - 5;
    if (dx * dx + dy * dy > 36) {
        return Rgba(0, 0, 0, 0);
    }
    return dx * dx + dy * dy < 8 ? Rgba(250, 220, 180) : Rgba(120, 70, 40);
}

// A lantern: a dark frame round a yellow flame.
uint32_t LanternPixel(int32_t x, int32_t y)
{
    if (y < 2) {
        return x >= 2 && x <= 3 ? Rgba(40, 40, 40) : Rgba(0, 0, 0, 0);
    }
    const bool frame = x == 0 || x == 5 || y == 2 || y == 9;
    return frame ? Rgba(40, 40, 40) : Rgba(250, 210, 80);
}

// A leather bag, open at the top.
uint32_t BagPixel(int32_t x, int32_t y)
{
    if (y < 3) {
        return x < 2 || x > 11 ? Rgba(0, 0, 0, 0) : Rgba(60, 35, 20);
    }
    return (x + y) % 6 == 0 ? Rgba(110, 70, 40) : Rgba(140, 90, 50);
}

// A rectangle of half size about the object's place.
KS::Region Box(const Vector2& half)
{
    return KS::Region{{{-half.x, -half.y}, {-half.x, half.y}, {half.x, half.y}, {half.x, -half.y}}};
}

// A click on the grass keeps where it was, lays the way there and walks the
// wanderer along it; a click during a walk waits for its end.
bool AddWalk(const SampleScene& scene, const Handle<KS::GameObject>& ground, const Handle<KS::GameObject>& wanderer)
{
    Handle<KS::NavigationSpaceComponent> navigation = ground->AddComponent<KS::NavigationSpaceComponent>();
    navigation->AddRegion(ground->GetIdentifier());
    // The route the walks are laid along starts as two points where the
    // wanderer stands: a follower on a path without two points goes to the origin.
    Handle<KS::GameObject> route = scene.AddObject("Route", {0.0f, 0.0f}, 0);
    std::vector<uint64_t> points;
    for (int32_t i = 0; i < 2; ++i) {
        Handle<KS::GameObject> point = scene.AddObject("Spline Point", wanderer->GetLocalPosition(), 0);
        point->SetParent(route, -1);
        points.push_back(point->GetIdentifier());
    }
    route->AddComponent<KS::PathComponent>()->UpdatePoints(points);

    Handle<KS::ClickableComponent> click = ground->AddComponent<KS::ClickableComponent>();
    click->SetTrigger(KS::ClickableComponent::kClick);
    const Handle<KS::ActionSequence>& sequence = click->GetActions();
    // The mouse variables change with every move, so the click's place is kept first.
    const uint64_t targets[] = {StoryVariables::kWalkX, StoryVariables::kWalkY};
    const char* mouse[] = {"mouseX", "mouseY"};
    for (int32_t i = 0; i < 2; ++i) {
        Handle<KS::SetVariableAction> keep = SampleActions::Add<KS::SetVariableAction>(sequence);
        if (!keep.Valid()) {
            return false;
        }
        keep->SetTarget(SampleActions::Global(targets[i]));
        keep->SetExpression(mouse[i]);
    }
    Handle<KS::CreateNavigationPathAction> send = SampleActions::Add<KS::CreateNavigationPathAction>(sequence);
    if (!send.Valid()) {
        return false;
    }
    send->GetCharacter()->SetValue(wanderer->GetIdentifier());
    send->GetNavigationSpace()->SetValue(ground->GetIdentifier());
    send->GetPath()->SetValue(route->GetIdentifier());
    send->SetTarget(SampleActions::Global(StoryVariables::kWalkX), SampleActions::Global(StoryVariables::kWalkY));
    send->SetCharacterRadius(KS::ValueReference(24.0));
    // The path only lays the way; the walk along it is the follow path's.
    Handle<KS::FollowPathAction> walk = SampleActions::Add<KS::FollowPathAction>(sequence);
    if (!walk.Valid()) {
        return false;
    }
    walk->GetTarget()->SetValue(wanderer->GetIdentifier());
    walk->GetPath()->SetValue(route->GetIdentifier());
    walk->SetSpeed(KS::ValueReference(400.0));
    walk->SetSpeedUnits(KS::FollowPathComponent::kWorldUnitsPerSecond);
    return true;
}

// Dropped over the bag, the lantern is packed and the story goes on.
bool AddPacking(const SampleScene& scene, const Handle<KS::GameObject>& lantern, const Handle<KS::GameObject>& bag)
{
    Handle<KS::GameObject> stage = scene.AddObject("Stage Edge", {512.0f, 384.0f}, 0);
    stage->SetBounds(Box({512.0f, 384.0f}));
    Handle<KS::DraggableComponent> drag = lantern->AddComponent<KS::DraggableComponent>();
    drag->GetKeepWithinRegion()->SetValue(stage->GetIdentifier());
    Handle<KS::CheckObjectIntersectionAction> dropped =
        SampleActions::Add<KS::CheckObjectIntersectionAction>(drag->GetEndActions());
    if (!dropped.Valid()) {
        return false;
    }
    dropped->GetFirst()->SetValue(lantern->GetIdentifier());
    dropped->GetSecond()->SetValue(bag->GetIdentifier());
    return SampleActions::SetEnabled(dropped->GetOverlapActions(), lantern, KS::SetEnabledAction::kDisable) &&
           SampleActions::ChangeScene(dropped->GetOverlapActions(), "Talk.sne");
}

bool Write(const SampleScene& scene)
{
    const Handle<KS::ImageAsset> grass = scene.Images().Write("Grass.png", 16, 12, GrassPixel);
    const Handle<KS::ImageAsset> figure = scene.Images().Write("Wanderer.png", 6, 6, WandererPixel);
    const Handle<KS::ImageAsset> light = scene.Images().Write("StoryLantern.png", 6, 10, LanternPixel);
    const Handle<KS::ImageAsset> sack = scene.Images().Write("Bag.png", 14, 12, BagPixel);
    if (!grass.Valid() || !figure.Valid() || !light.Valid() || !sack.Valid()) {
        return false;
    }
    // The grass is the walkable ground, below the hint line.
    Handle<KS::GameObject> ground = scene.AddImage("Meadow", {512.0f, 352.0f}, 0, grass, 64.0f);
    ground->SetLocalScale({64.0f, 58.0f});
    ground->SetBounds(Box({8.0f, 6.0f}));
    scene.AddText("Hint", {512.0f, 730.0f}, 1, "StoryMeadowHint", 26, {1000.0f, 40.0f});
    Handle<KS::GameObject> wanderer = scene.AddImage("Wanderer", {200.0f, 200.0f}, 2, figure, kPixel);
    Handle<KS::GameObject> bag = scene.AddImage("Bag", {860.0f, 560.0f}, 1, sack, kPixel);
    Handle<KS::GameObject> lantern = scene.AddImage("Lantern", {560.0f, 300.0f}, 3, light, kPixel);

    Handle<KS::EventComponent> start = scene.AddObject("Director", {0.0f, 0.0f}, 0)->AddComponent<KS::EventComponent>();
    start->SetEventType(KS::EventComponent::kStart);
    return SampleActions::Fade(start->GetSequence(), KS::FadeScreenAction::kFadeIn, 0.5) &&
           AddWalk(scene, ground, wanderer) && AddPacking(scene, lantern, bag);
}

} // namespace

int main(int argc, char** argv)
{
    return SampleScene::RunWriter(argc, argv, "write-meadow-scene", "Meadow.sne and its images (under Images/)",
                                  "Meadow.sne", Write);
}
