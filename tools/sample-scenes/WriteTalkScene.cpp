// write-talk-scene: writes the story's talk by the fire: its dialog script
// Talk.txt, a campfire and a text box, made here by code, with a tick per
// typed character and a slow tune behind. The old woman asks where the
// wanderer is going; the choice clicked sets the global variable "choice"
// (1 the road, 2 the fire), and the block after either answer changes to the
// road. Positions are for the sample's 1024 x 768 stage with its origin at
// the bottom left.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SampleActions.h"
#include "SampleButton.h"
#include "SampleScene.h"
#include "actions/ActionLibraryComponent.h"
#include "actions/DialogAction.h"
#include "actions/DialogFlowComponent.h"
#include "actions/EventComponent.h"
#include "actions/SetEnabledAction.h"
#include "actions/SetTextAction.h"
#include "audio/SoundManager.h"
#include "components/ButtonComponent.h"
#include "components/SoundComponent.h"
#include "components/TextComponent.h"
#include "data/TextAsset.h"

namespace {

using KS::Handle;

constexpr const char* kScriptPath = "Talk.txt";
// Each answer sets "choice" and ends in the block whose command "leave" the
// talk's action library runs: the change to the road.
constexpr const char* kScript =
    ":: Start\n"
    "An old woman sits by the fire. \"A lantern! Will you walk the forest road tonight?\"\n"
    "[[Walk the forest road|road]]\n"
    "[[Stay by the fire|fire]]\n"
    ":: road\n"
    "[choice = 1]\n"
    "\"Then go carefully,\" she says. \"The carts up there lose their crates.\"\n"
    "[leave]\n"
    ":: fire\n"
    "[choice = 2]\n"
    "She smiles and pours you some tea. The night is long.\n"
    "[leave]\n";
constexpr uint32_t kRate = 22050;
constexpr float kChoiceY[] = {600.0f, 530.0f};
// A choice's bar: the button look stretched to 384 x 56 stage units, clear of the fire below.
constexpr KS::Vector2 kChoiceBarScale{8.0f, 3.5f};

// A 10 ms click of a 1200 Hz tone dying away: one typed character.
Handle<KS::SoundAsset> WriteTick(const SampleScene& scene)
{
    constexpr uint32_t kCount = kRate / 100;
    return scene.Sounds().Write("Tick.wav", kRate, kCount, [](uint32_t i) {
        return 7000.0 * std::exp(-double(i) / 40.0) * std::sin(2.0 * M_PI * 1200.0 * i / kRate);
    });
}

// Four seconds of two low tones swelling and falling, looping without a seam.
Handle<KS::SoundAsset> WriteTune(const SampleScene& scene)
{
    constexpr uint32_t kCount = kRate * 4;
    return scene.Sounds().Write("Night.wav", kRate, kCount, [](uint32_t i) {
        const double t = double(i) / kRate;
        const double swell = 0.5 - 0.5 * std::cos(2.0 * M_PI * t / 4.0);
        return 4000.0 * swell * (std::sin(2.0 * M_PI * 110.0 * t) + 0.5 * std::sin(2.0 * M_PI * 165.0 * t));
    });
}

// A campfire: orange and yellow tongues over dark logs.
uint32_t FirePixel(int32_t x, int32_t y)
{
    if (y >= 12) {
        return (x + y) % 3 == 0 ? Rgba(60, 35, 20) : Rgba(90, 55, 30);
    }
    const int32_t width = (y + 1) / 2;
    const int32_t dx = std::abs(2 * x - 15);
    if (dx > width * 2) {
        return Rgba(0, 0, 0, 0);
    }
    return dx < width ? Rgba(255, 220, 90) : Rgba(240, 120, 40);
}

// The panel behind the words: dark brown with a lighter rim.
uint32_t PanelPixel(int32_t x, int32_t y)
{
    return x == 0 || y == 0 || x == 49 || y == 12 ? Rgba(200, 150, 90) : Rgba(40, 26, 20);
}

// A small diamond: click to go on.
uint32_t GoOnPixel(int32_t x, int32_t y)
{
    return std::abs(2 * x - 5) + std::abs(2 * y - 5) <= 5 ? Rgba(240, 200, 110) : Rgba(0, 0, 0, 0);
}

// The two choices: each a line the flow fills over a bar button of the
// sample's looks, the bar hidden until the flow offers the choices (the
// line's Trigger receiver shows it); a click on a bar picks its choice and
// empties and hides both.
bool AddChoices(const SampleScene& scene, const Handle<KS::GameObject>& talk, KS::DialogFlowComponent& flow)
{
    const SampleButton buttons(scene);
    if (!buttons.Valid()) {
        return false;
    }
    Handle<KS::GameObject> lines[2];
    Handle<KS::GameObject> bars[2];
    for (int32_t i = 0; i < 2; ++i) {
        const std::string name = "Choice " + std::to_string(i + 1);
        lines[i] = scene.AddText(name.c_str(), {512.0f, kChoiceY[i]}, 3, "", 28, {640.0f, 50.0f});
        Handle<KS::TextComponent> line = lines[i]->GetComponent<KS::TextComponent>();
        line->SetDefaultColor(KS::Color{1.0f, 0.8f, 0.4f, 1.0f});
        line->SetVerticalAlignment(KS::TextComponent::kMiddle);
        flow.AddChoiceSlot(lines[i]->GetIdentifier(), lines[i]->GetIdentifier());
        bars[i] = buttons.AddObject((name + " Button").c_str(), {512.0f, kChoiceY[i]}, 2, "", kChoiceBarScale);
        bars[i]->SetEnabledFlag(false);
        Handle<KS::EventComponent> offered = lines[i]->AddComponent<KS::EventComponent>();
        offered->SetEventType(KS::EventComponent::kTrigger);
        if (!SampleActions::SetEnabled(offered->GetSequence(), bars[i], KS::SetEnabledAction::kEnable)) {
            return false;
        }
    }
    for (int32_t i = 0; i < 2; ++i) {
        const Handle<KS::ActionSequence>& picked = bars[i]->GetComponent<KS::ButtonComponent>()->GetAction();
        if (!SampleActions::ControlDialog(picked, talk, KS::DialogAction::kSelectChoice, i)) {
            return false;
        }
        for (int32_t j = 0; j < 2; ++j) {
            if (!SampleActions::ShowText(picked, lines[j], "") ||
                !SampleActions::SetEnabled(picked, bars[j], KS::SetEnabledAction::kDisable)) {
                return false;
            }
        }
    }
    return true;
}

bool Write(const SampleScene& scene)
{
    const Handle<KS::SoundAsset> tick = WriteTick(scene);
    const Handle<KS::SoundAsset> tune = WriteTune(scene);
    const Handle<KS::ImageAsset> fire = scene.Images().Write("Campfire.png", 16, 16, FirePixel);
    const Handle<KS::ImageAsset> panel = scene.Images().Write("TalkPanel.png", 50, 13, PanelPixel);
    const Handle<KS::ImageAsset> goOn = scene.Images().Write("GoOn.png", 6, 6, GoOnPixel);
    if (!tick.Valid() || !tune.Valid() || !fire.Valid() || !panel.Valid() || !goOn.Valid() ||
        !scene.WriteFile(kScriptPath, reinterpret_cast<const uint8_t*>(kScript), std::strlen(kScript))) {
        return false;
    }
    Handle<KS::SoundComponent> music =
        scene.AddObject("Music", {512.0f, 384.0f}, 0)->AddComponent<KS::SoundComponent>();
    music->SetSound(tune);
    music->SetSampleType(KS::SoundManager::kMusic);
    scene.AddImage("Campfire", {512.0f, 420.0f}, 0, fire, 8.0f);
    scene.AddImage("Panel", {512.0f, 190.0f}, 0, panel, 18.0f);
    Handle<KS::GameObject> next = scene.AddImage("Go On", {920.0f, 100.0f}, 2, goOn, 4.0f);
    next->SetEnabledFlag(false);
    Handle<KS::GameObject> words = scene.AddText("Words", {512.0f, 190.0f}, 1, "", 28, {820.0f, 200.0f});
    Handle<KS::TextComponent> box = words->GetComponent<KS::TextComponent>();
    box->SetJustification(KS::TextComponent::kLeft);
    box->SetTypeOut(true);
    box->GetKeystrokeDelay() = KS::ValueReference(0.03);
    box->SetKeySound(tick);

    Handle<KS::GameObject> talk = scene.AddObject("Talk", {512.0f, 384.0f}, 0);
    Handle<KS::ActionLibraryComponent> library = talk->AddComponent<KS::ActionLibraryComponent>();
    if (!library->AddAction("leave") || !SampleActions::ChangeScene(library->GetAction("leave"), "Road.sne")) {
        return false;
    }
    Handle<KS::TextAsset> script = scene.Make<KS::TextAsset>();
    script->SetPath(kScriptPath);
    Handle<KS::DialogFlowComponent> flow = talk->AddComponent<KS::DialogFlowComponent>();
    flow->SetScript(script);
    flow->GetTextBox()->SetValue(words->GetIdentifier());
    flow->GetClickToContinue()->SetValue(next->GetIdentifier());
    flow->AddActionLibrary(talk->GetIdentifier());
    Handle<KS::EventComponent> start = talk->AddComponent<KS::EventComponent>();
    start->SetEventType(KS::EventComponent::kStart);
    return AddChoices(scene, talk, *flow) &&
           SampleActions::ControlDialog(start->GetSequence(), talk, KS::DialogAction::kStartDialog, 0);
}

} // namespace

int main(int argc, char** argv)
{
    return SampleScene::RunWriter(
        argc, argv, "write-talk-scene",
        "Talk.sne, its images (under Images/), its sounds (under Sounds/) and its dialog script Talk.txt", "Talk.sne",
        Write);
}
