// write-road-scene: writes the story's forest road, whose telling hangs on
// the talk's "choice": a case statement on it shows one of two tales, and a
// check of it shakes the screen for the wanderer who walks the road. Above,
// a moon bobs by a tween and a firefly follows a drawn path; below, a few
// crates fall onto the road under physics. Three buttons save the game's
// variables to slot 1, load them back, and go on to the end. The images are
// made here by code. Positions are for the sample's 1024 x 768 stage with
// its origin at the bottom left.
#include <cstdlib>
#include <vector>

#include "SampleActions.h"
#include "SampleButton.h"
#include "SampleCrates.h"
#include "SampleScene.h"
#include "StoryVariables.h"
#include "actions/CaseStatementAction.h"
#include "actions/CheckVariableAction.h"
#include "actions/EventComponent.h"
#include "actions/SaveGameAction.h"
#include "actions/ScreenShakeAction.h"
#include "components/AnimationComponent.h"
#include "components/FollowPathComponent.h"
#include "components/PathComponent.h"
#include "components/TweenCurve.h"

namespace {

using KS::Handle;
using KS::Vector2;

// Night over dark trees.
uint32_t ForestPixel(int32_t x, int32_t y)
{
    const int32_t treeLine = 14 + (x * 3) % 4;
    return y >= treeLine ? Rgba(20, 45, 30) : Rgba(18 + y * 2, 22 + y * 2, 60 + y * 2);
}

// A round moon.
uint32_t MoonPixel(int32_t x, int32_t y)
{
    const int32_t d = (2 * x - 9) * (2 * x - 9) + (2 * y - 9) * (2 * y - 9);
    return d <= 81 ? Rgba(240, 236, 200) : Rgba(0, 0, 0, 0);
}

// A green glow.
uint32_t GlowPixel(int32_t x, int32_t y)
{
    const int32_t d = (2 * x - 5) * (2 * x - 5) + (2 * y - 5) * (2 * y - 5);
    return d <= 25 ? Rgba(190, 255, 150) : Rgba(0, 0, 0, 0);
}

// The moon bobs 40 units in its parent's space, easing, for ever.
void AddMoon(const SampleScene& scene, const Handle<KS::ImageAsset>& image)
{
    Handle<KS::GameObject> place = scene.AddObject("Moon", {110.0f, 590.0f}, 1);
    Handle<KS::GameObject> disc = scene.AddImage("Moon Disc", {110.0f, 590.0f}, 1, image, 5.0f);
    disc->SetParent(place, -1);
    Handle<KS::AnimationComponent> bob = disc->AddComponent<KS::AnimationComponent>();
    bob->SetTarget(KS::AnimationComponent::kLocalPositionY);
    bob->SetCurve(KS::TweenCurve::kEaseInAndOut);
    bob->SetLoopType(KS::AnimationComponent::kPingPong);
    bob->SetSetting(KS::AnimationComponent::kDuration, KS::ValueReference(3.0));
    bob->SetSetting(KS::AnimationComponent::kEndValue, KS::ValueReference(40.0));
}

// A firefly flying to and fro along a path through three points, drawn faintly.
void AddFirefly(const SampleScene& scene, const Handle<KS::ImageAsset>& image)
{
    Handle<KS::GameObject> line = scene.AddObject("Firefly Path", {512.0f, 384.0f}, 1);
    std::vector<uint64_t> points;
    for (const Vector2& at : {Vector2{-380.0f, 40.0f}, Vector2{-60.0f, 150.0f}, Vector2{200.0f, 60.0f}}) {
        Handle<KS::GameObject> point = scene.AddObject("Spline Point", Vector2{512.0f, 384.0f} + at, 1);
        point->SetParent(line, -1);
        points.push_back(point->GetIdentifier());
    }
    Handle<KS::PathComponent> path = line->AddComponent<KS::PathComponent>();
    path->UpdatePoints(points);
    path->SetDraw(true);
    path->SetThickness(KS::ValueReference(2.0));
    path->SetColor({0.4f, 0.6f, 0.4f, 1.0f});
    Handle<KS::GameObject> firefly = scene.AddImage("Firefly", {132.0f, 424.0f}, 2, image, 4.0f);
    Handle<KS::FollowPathComponent> follow = firefly->AddComponent<KS::FollowPathComponent>();
    follow->GetPathReference()->SetValue(line->GetIdentifier());
    follow->SetLoopType(KS::FollowPathComponent::kPingPong);
    follow->SetSpeedUnits(KS::FollowPathComponent::kWorldUnitsPerSecond);
    follow->SetSpeed(KS::ValueReference(200.0));
}

// As the road starts: the tale by the choice, and a shake on the road.
bool AddTelling(const SampleScene& scene)
{
    Handle<KS::GameObject> tale = scene.AddText("Tale", {512.0f, 700.0f}, 3, "", 26, {960.0f, 80.0f});
    Handle<KS::EventComponent> start = scene.AddObject("Director", {0.0f, 0.0f}, 0)->AddComponent<KS::EventComponent>();
    start->SetEventType(KS::EventComponent::kStart);
    Handle<KS::CaseStatementAction> tales = SampleActions::Add<KS::CaseStatementAction>(start->GetSequence());
    Handle<KS::CheckVariableAction> onTheRoad = SampleActions::Add<KS::CheckVariableAction>(start->GetSequence());
    if (!tales.Valid() || !onTheRoad.Valid()) {
        return false;
    }
    tales->SetVariable(SampleActions::Global(StoryVariables::kChoice));
    if (!SampleActions::ShowText(tales->AddCase(KS::ValueReference(1.0)), tale, "StoryRoadTale") ||
        !SampleActions::ShowText(tales->AddCase(KS::ValueReference(2.0)), tale, "StoryFireTale")) {
        return false;
    }
    onTheRoad->GetComparison().variable = SampleActions::Global(StoryVariables::kChoice);
    onTheRoad->GetComparison().value = KS::ValueReference(1.0);
    Handle<KS::ScreenShakeAction> shake = SampleActions::Add<KS::ScreenShakeAction>(onTheRoad->GetMatch());
    if (!shake.Valid()) {
        return false;
    }
    shake->SetSetting(KS::ScreenShakeComponent::kDuration, KS::ValueReference(1.0));
    shake->SetSetting(KS::ScreenShakeComponent::kHorizontalAmplitude, KS::ValueReference(8.0));
    shake->SetSetting(KS::ScreenShakeComponent::kHorizontalFrequency, KS::ValueReference(40.0));
    shake->SetSetting(KS::ScreenShakeComponent::kVerticalAmplitude, KS::ValueReference(4.0));
    shake->SetSetting(KS::ScreenShakeComponent::kVerticalFrequency, KS::ValueReference(50.0));
    return true;
}

// Save and Load keep the global variables in slot 1; Go on goes to the end.
bool AddButtons(const SampleButton& buttons)
{
    const Handle<KS::ButtonComponent> save = buttons.Add("Save Button", {200.0f, 480.0f}, 4, "StorySave");
    const Handle<KS::ButtonComponent> load = buttons.Add("Load Button", {512.0f, 480.0f}, 4, "StoryLoad");
    const Handle<KS::ButtonComponent> on = buttons.Add("On Button", {824.0f, 480.0f}, 4, "StoryOn");
    const struct {
        const Handle<KS::ButtonComponent>& button;
        int32_t operation;
    } slots[] = {{save, KS::SaveGameAction::kSave}, {load, KS::SaveGameAction::kRestore}};
    for (const auto& slot : slots) {
        Handle<KS::SaveGameAction> action = SampleActions::Add<KS::SaveGameAction>(slot.button->GetAction());
        if (!action.Valid()) {
            return false;
        }
        action->SetOperation(slot.operation);
        action->SetSlot(KS::ValueReference(1.0));
    }
    return SampleActions::ChangeScene(on->GetAction(), "End.sne");
}

bool Write(const SampleScene& scene)
{
    const Handle<KS::ImageAsset> forest = scene.Images().Write("Forest.png", 32, 24, ForestPixel);
    const Handle<KS::ImageAsset> moon = scene.Images().Write("RoadMoon.png", 10, 10, MoonPixel);
    const Handle<KS::ImageAsset> glow = scene.Images().Write("Glow.png", 6, 6, GlowPixel);
    const SampleButton buttons(scene);
    const SampleCrates crates(scene);
    if (!forest.Valid() || !moon.Valid() || !glow.Valid() || !buttons.Valid() || !crates.Valid()) {
        return false;
    }
    // Above the road's stone floor, whose top is at y = 64.
    scene.AddImage("Forest", {512.0f, 416.0f}, 0, forest, 32.0f)->SetLocalScale({32.0f, 704.0f / 24.0f});
    AddMoon(scene, moon);
    AddFirefly(scene, glow);
    crates.AddFloor();
    for (const SampleCrates::Drop& drop : {SampleCrates::Drop{"Crate 1", {380.0f, 420.0f}, 15.0f},
                                           SampleCrates::Drop{"Crate 2", {560.0f, 520.0f}, -20.0f},
                                           SampleCrates::Drop{"Crate 3", {660.0f, 360.0f}, 0.0f}}) {
        crates.AddCrate(drop);
    }
    return AddTelling(scene) && AddButtons(buttons);
}

} // namespace

int main(int argc, char** argv)
{
    return SampleScene::RunWriter(argc, argv, "write-road-scene", "Road.sne and its images (under Images/)", "Road.sne",
                                  Write);
}
