// write-text-scene: writes the sample project's Text scene: a text box on a
// dark panel that types out the text database's "Passage" by its object's
// clock, with a key sound per character, and a paginate text action, started
// with the scene, that finishes or turns the page on a click and shows a
// small arrow while the box waits. The key sound, a few milliseconds of a
// tone, and the images are made here by code; the font is the DejaVu Sans
// the sample ships under Fonts/. Positions are for the sample's 1024 x 768
// stage with its origin at the bottom left.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "actions/PaginateTextAction.h"
#include "app/RegisterTypes.h"
#include "assets/FontAsset.h"
#include "assets/SoundAsset.h"
#include "components/TextComponent.h"
#include "data/ValueReference.h"
#include "SampleArguments.h"
#include "SampleScene.h"

namespace {

using KS::Handle;

constexpr const char* kFont = "Fonts/DejaVuSans.ttf";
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
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const SampleArguments arguments(argc, argv, "write-text-scene",
                                    "Text.sne, its images (under Images/) and its key sound (under Sounds/)");
    if (!arguments.Proceed()) {
        return arguments.ExitStatus();
    }
    KS::RegisterTypes();
    const SampleScene scene("write-text-scene", arguments.Folder());
    return Write(scene) && scene.Save("Text.sne") ? 0 : 1;
}
