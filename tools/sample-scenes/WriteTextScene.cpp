// write-text-scene: writes the sample project's Text scene: a text box on a
// dark panel that types out the text database's "Passage" by its object's
// clock, with a key sound per character, and a paginate text action, started
// with the scene, that finishes or turns the page on a click and shows a
// small arrow while the box waits. After the passage a short conversation
// (the dialog script Conversation.txt) plays in the same box and offers two
// choices above the panel; clicking one picks it. The key sound, a few milliseconds of a
// tone, and the images are made here by code; the font is the DejaVu Sans
// the sample ships under Fonts/. Positions are for the sample's 1024 x 768
// stage with its origin at the bottom left.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "actions/ActionLibraryComponent.h"
#include "actions/ActionSequence.h"
#include "actions/DialogAction.h"
#include "actions/DialogFlowComponent.h"
#include "actions/EventComponent.h"
#include "actions/PaginateTextAction.h"
#include "actions/SetTextAction.h"
#include "assets/FontAsset.h"
#include "assets/SoundAsset.h"
#include "components/ClickableComponent.h"
#include "components/TextComponent.h"
#include "core/Region.h"
#include "data/TextAsset.h"
#include "data/ValueReference.h"
#include "data/VariableDatabase.h"
#include "SampleActions.h"
#include "SampleScene.h"

namespace {

using KS::Handle;

constexpr const char* kFont = "Fonts/DejaVuSans.ttf";
constexpr const char* kConversation = "Conversation.txt";
// The conversation after the passage: a question with two choices, and what
// each leaves in the Conversation object's variables "choice" and "courage".
constexpr const char* kConversationScript =
    ":: Start\n"
    "[choice = 0]\n"
    "A stranger at the door holds out a lantern. \"Will you come down the old road with me tonight?\"\n"
    "[[Take the lantern|road]]\n"
    "[[Stay by the fire|fire]]\n"
    ":: road\n"
    "[choice = 1]\n"
    "[courage = courage + 1]\n"
    "You take the lantern and step out into the dark. The road is waiting.\n"
    ":: fire\n"
    "[choice = 2]\n"
    "You shake your head. The stranger nods, and the door closes on the cold.\n";
// The choice boxes above the panel, and their clickable half sizes.
constexpr KS::Vector2 kChoiceSize{600.0f, 44.0f};
constexpr float kChoiceY[] = {520.0f, 450.0f};
// The box's size in stage units, and the panel's pixels (16 units each) around it.
constexpr KS::Vector2 kBoxSize{800.0f, 200.0f};
constexpr int32_t kPanelWidth = 54;
constexpr int32_t kPanelHeight = 15;

// 12 ms of a 1500 Hz tone fading out at 22050 Hz: a soft tick.
KS::Handle<KS::SoundAsset> WriteKeySound(const SampleScene& scene)
{
    constexpr uint32_t kRate = 22050;
    constexpr uint32_t kSamples = kRate * 12 / 1000;
    return scene.Sounds().Write("Key.wav", kRate, kSamples, [](uint32_t i) {
        const double fade = 1.0 - double(i) / kSamples;
        return 9000.0 * fade * std::sin(2.0 * M_PI * 1500.0 * i / kRate);
    });
}

// A dark blue panel with a lighter rim.
uint32_t PanelPixel(int32_t x, int32_t y)
{
    const bool rim = x == 0 || y == 0 || x == kPanelWidth - 1 || y == kPanelHeight - 1;
    return rim ? Rgba(120, 140, 200) : Rgba(24, 28, 56);
}

// A small arrow pointing down: the click-to-continue sign.
uint32_t ArrowPixel(int32_t x, int32_t y)
{
    return std::abs(2 * x - 7) <= 8 - 2 * y ? Rgba(240, 210, 110) : Rgba(0, 0, 0, 0);
}

// A choice box: empty until the dialog fills it, and a click on it picks its choice and empties both boxes.
Handle<KS::GameObject> AddChoice(const SampleScene& scene, int32_t index, const Handle<KS::FontAsset>& font)
{
    const std::string name = "Choice " + std::to_string(index + 1);
    Handle<KS::GameObject> choice = scene.AddObject(name.c_str(), {512.0f, kChoiceY[index]}, 3);
    const float halfWidth = kChoiceSize.x / 2.0f;
    const float halfHeight = kChoiceSize.y / 2.0f;
    choice->SetBounds(KS::Region{{{-halfWidth, -halfHeight}, {-halfWidth, halfHeight}, {halfWidth, halfHeight},
                                  {halfWidth, -halfHeight}}});
    Handle<KS::TextComponent> box = choice->AddComponent<KS::TextComponent>();
    box->SetFont(font);
    box->SetFontSize(26);
    box->SetTextBoxSize(kChoiceSize);
    box->SetJustification(KS::TextComponent::kCenter);
    box->SetTypeOut(false);
    box->SetDefaultColor(KS::Color{1.0f, 0.85f, 0.45f, 1.0f});
    choice->AddComponent<KS::ClickableComponent>()->SetTrigger(KS::ClickableComponent::kClick);
    return choice;
}

// The dialog flow, its choices, and the start of the dialog once the passage's pages are done.
bool AddConversation(const SampleScene& scene, const Handle<KS::GameObject>& passage,
                     const Handle<KS::GameObject>& next, const Handle<KS::FontAsset>& font,
                     const Handle<KS::ActionSequence>& start)
{
    if (!scene.WriteFile(kConversation, reinterpret_cast<const uint8_t*>(kConversationScript),
                         std::strlen(kConversationScript))) {
        return false;
    }
    Handle<KS::GameObject> conversation = scene.AddObject("Conversation", {512.0f, 384.0f}, 0);
    conversation->GetVariables()->Create("choice", 0.0);
    conversation->GetVariables()->Create("courage", 0.0);
    // The flow advances only with a library to run block commands from; this script names none.
    conversation->AddComponent<KS::ActionLibraryComponent>();
    Handle<KS::TextAsset> script = scene.Make<KS::TextAsset>();
    script->SetPath(kConversation);
    Handle<KS::DialogFlowComponent> flow = conversation->AddComponent<KS::DialogFlowComponent>();
    flow->SetScript(script);
    flow->GetTextBox()->SetValue(passage->GetIdentifier());
    flow->GetClickToContinue()->SetValue(next->GetIdentifier());
    flow->AddActionLibrary(conversation->GetIdentifier());
    const Handle<KS::GameObject> choices[] = {AddChoice(scene, 0, font), AddChoice(scene, 1, font)};
    for (int32_t i = 0; i < 2; ++i) {
        flow->AddChoiceSlot(choices[i]->GetIdentifier(), choices[i]->GetIdentifier());
        const Handle<KS::ActionSequence>& click = choices[i]->GetComponent<KS::ClickableComponent>()->GetActions();
        if (!SampleActions::ControlDialog(click, conversation, KS::DialogAction::kSelectChoice, i)) {
            return false;
        }
        for (const Handle<KS::GameObject>& emptied : choices) {
            Handle<KS::SetTextAction> clear =
                KS::HandleCast<KS::SetTextAction>(click->AddAction(KS::SetTextAction::kTypeIdentifier));
            if (!clear.Valid()) {
                return false;
            }
            clear->GetTarget()->SetValue(emptied->GetIdentifier());
        }
    }
    return SampleActions::ControlDialog(start, conversation, KS::DialogAction::kStartDialog, 0);
}

bool Write(const SampleScene& scene)
{
    const Handle<KS::ImageAsset> panel = scene.Images().Write("TextPanel.png", kPanelWidth, kPanelHeight, PanelPixel);
    const Handle<KS::ImageAsset> arrow = scene.Images().Write("NextArrow.png", 8, 5, ArrowPixel);
    const Handle<KS::SoundAsset> tick = WriteKeySound(scene);
    if (!panel.Valid() || !arrow.Valid() || !tick.Valid()) {
        return false;
    }
    scene.AddImage("Panel", {512.0f, 200.0f}, 0, panel, 16.0f);
    Handle<KS::GameObject> next = scene.AddImage("Next Arrow", {880.0f, 120.0f}, 2, arrow, 4.0f);
    next->SetEnabledFlag(false);

    Handle<KS::FontAsset> font = scene.Make<KS::FontAsset>();
    font->SetPath(kFont);
    Handle<KS::GameObject> object = scene.AddObject("Passage", {512.0f, 200.0f}, 1);
    Handle<KS::TextComponent> box = object->AddComponent<KS::TextComponent>();
    box->SetFont(font);
    box->SetFontSize(28);
    box->SetTextBoxSize(kBoxSize);
    box->SetTextKey("Passage");
    box->SetTypeOut(true);
    box->GetKeystrokeDelay() = KS::ValueReference(0.03);
    box->SetKeySound(tick);

    // The pages turn on clicks from the scene's start.
    Handle<KS::EventComponent> start = object->AddComponent<KS::EventComponent>();
    start->SetEventType(KS::EventComponent::kStart);
    Handle<KS::PaginateTextAction> pager =
        KS::HandleCast<KS::PaginateTextAction>(start->GetSequence()->AddAction(KS::PaginateTextAction::kTypeIdentifier));
    if (!pager.Valid()) {
        return false;
    }
    pager->ManualSetup(object, next, true, true);
    return AddConversation(scene, object, next, font, start->GetSequence());
}

} // namespace

int main(int argc, char** argv)
{
    return SampleScene::RunWriter(
        argc, argv, "write-text-scene",
        "Text.sne, its images (under Images/), its key sound (under Sounds/) and its dialog script Conversation.txt",
        "Text.sne", Write);
}
