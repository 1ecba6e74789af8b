// write-interaction-scene: writes the sample project's Interaction scene and
// the small images and sounds it uses, made here by code: a gem the player
// drags into a box, held on the stage by a tray region, a button labelled
// "Lock" with idle, hover and down looks whose action clicks and blocks further clicks,
// and a music loop playing while the scene runs. Positions are for the
// sample's 1024 x 768 stage with its origin at the bottom left.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "actions/ActionSequence.h"
#include "actions/BlockClicksAction.h"
#include "actions/PlaySoundAction.h"
#include "audio/SoundManager.h"
#include "components/ButtonComponent.h"
#include "components/DraggableComponent.h"
#include "components/SoundComponent.h"
#include "SampleButton.h"
#include "SampleScene.h"

namespace {

using KS::Handle;

// Every image pixel is this many stage units.
constexpr float kPixel = 4.0f;

// A box seen from above: a wooden rim around a dark floor.
uint32_t BoxPixel(int32_t x, int32_t y)
{
    const bool rim = x < 3 || x > 36 || y < 3 || y > 36;
    return rim ? Rgba(150, 100, 50) : Rgba(40, 30, 25);
}

// A cut gem: a diamond, lighter towards its upper left facet.
uint32_t GemPixel(int32_t x, int32_t y)
{
    const int32_t dx = std::abs(2 * x - 15);
    const int32_t dy = std::abs(2 * y - 15);
    if (dx + dy > 15) {
        return Rgba(0, 0, 0, 0);
    }
    return x + y < 14 ? Rgba(160, 240, 255) : Rgba(40, 150, 220);
}

constexpr uint32_t kRate = 22050;

// Two bars of a soft arpeggio up an A minor chord, each note plucked and
// dying away before the next, so the loop joins without a click.
KS::Handle<KS::SoundAsset> WriteMusic(const SampleScene& scene)
{
    constexpr double kNotes[] = {220.0, 261.63, 329.63, 440.0, 329.63, 261.63, 220.0, 164.81};
    constexpr uint32_t kNoteSamples = kRate / 4;
    constexpr uint32_t kCount = kNoteSamples * uint32_t(std::size(kNotes));
    return scene.Sounds().Write("Music.wav", kRate, kCount, [&](uint32_t i) {
        const uint32_t note = i / kNoteSamples;
        const double t = double(i % kNoteSamples) / kRate;
        const double attack = std::min(1.0, t / 0.01);
        const double fade = 1.0 - double(i % kNoteSamples) / kNoteSamples;
        return 6000.0 * attack * fade * fade * std::sin(2.0 * M_PI * kNotes[note] * t);
    });
}

// 25 ms of a high tone falling away fast: the lock's click.
KS::Handle<KS::SoundAsset> WriteClick(const SampleScene& scene)
{
    constexpr uint32_t kCount = kRate / 40;
    return scene.Sounds().Write("Click.wav", kRate, kCount, [](uint32_t i) {
        const double fade = std::exp(-double(i) / (kCount / 5.0));
        return 14000.0 * fade * std::sin(2.0 * M_PI * 2000.0 * i / kRate);
    });
}

bool Write(const SampleScene& scene)
{
    const Handle<KS::ImageAsset> box = scene.Images().Write("Box.png", 40, 40, BoxPixel);
    const Handle<KS::ImageAsset> gem = scene.Images().Write("Gem.png", 16, 16, GemPixel);
    const SampleButton buttons(scene);
    const Handle<KS::SoundAsset> music = WriteMusic(scene);
    const Handle<KS::SoundAsset> click = WriteClick(scene);
    if (!box.Valid() || !gem.Valid() || !buttons.Valid() || !music.Valid() || !click.Valid()) {
        return false;
    }
    Handle<KS::SoundComponent> loop = scene.AddObject("Music", {512.0f, 384.0f}, 0)->AddComponent<KS::SoundComponent>();
    loop->SetSound(music);
    loop->SetSampleType(KS::SoundManager::kMusic);
    // The tray: the whole stage, which the gem cannot be carried out of.
    Handle<KS::GameObject> tray = scene.AddObject("Tray", {512.0f, 384.0f}, 0);
    tray->SetBounds(KS::Region{{{-512.0f, -384.0f}, {-512.0f, 384.0f}, {512.0f, 384.0f}, {512.0f, -384.0f}}});
    scene.AddImage("Box", {740.0f, 440.0f}, 1, box, kPixel);
    Handle<KS::GameObject> item = scene.AddImage("Gem", {260.0f, 440.0f}, 3, gem, kPixel);
    item->AddComponent<KS::DraggableComponent>()->GetKeepWithinRegion()->SetValue(tray->GetIdentifier());

    const Handle<KS::ButtonComponent> lock = buttons.Add("Lock Button", {512.0f, 140.0f}, 2, "InteractionLock");
    Handle<KS::PlaySoundAction> sound =
        KS::HandleCast<KS::PlaySoundAction>(lock->GetAction()->AddAction(KS::PlaySoundAction::kTypeIdentifier));
    if (!sound.Valid()) {
        return false;
    }
    sound->SetPath(click->GetPath());
    return lock->GetAction()->AddAction(KS::BlockClicksAction::kTypeIdentifier).Valid();
}

} // namespace

int main(int argc, char** argv)
{
    return SampleScene::RunWriter(argc, argv, "write-interaction-scene",
                                  "Interaction.sne, its images (under Images/) and its sounds (under Sounds/)",
                                  "Interaction.sne", Write);
}
