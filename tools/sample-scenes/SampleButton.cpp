/*
 * Builds buttons out of ordinary scene objects. The constructor writes the three bar images once,
 * and every AddObject call shares them: it makes a button object, hangs one child image per look
 * under it and tells the button component which child is which. Check Valid() before adding
 * buttons, because a look that failed to write is a null handle.
 */
#include "SampleButton.h"

#include <string>

#include "components/RenderBoundsComponent.h"
#include "components/TextComponent.h"

namespace {

// A rounded bar in one colour, darker at its rim.
SampleImageWriter::Colour Bar(int r, int g, int b)
{
    return [r, g, b](int32_t x, int32_t y) {
        // For the 48 x 16 bar this clears a 2 x 2 block at each corner: (1, 1) is transparent, (2,
        // 0) is rim and (2, 1) has the full colour.
        const bool corner = (x < 2 || x > 45) && (y < 2 || y > 13);
        if (corner) {
            return Rgba(0, 0, 0, 0);
        }
        const bool rim = x < 1 || x > 46 || y < 1 || y > 14;
        return rim ? Rgba(r / 2, g / 2, b / 2) : Rgba(r, g, b);
    };
}

} // namespace

// The scene is kept by reference and must outlive the button.
SampleButton::SampleButton(const SampleScene& scene)
    : mScene(scene),
      mLooks{scene.Images().Write("ButtonIdle.png", 48, 16, Bar(90, 110, 150)),
             scene.Images().Write("ButtonHover.png", 48, 16, Bar(130, 160, 220)),
             scene.Images().Write("ButtonDown.png", 48, 16, Bar(230, 190, 80))}
{
}

bool SampleButton::Valid() const
{
    for (const KS::Handle<KS::ImageAsset>& look : mLooks) {
        if (!look.Valid()) {
            return false;
        }
    }
    return true;
}

KS::Handle<KS::GameObject> SampleButton::AddObject(const char* name, const KS::Vector2& position, int32_t layer,
                                                   const char* labelKey, const KS::Vector2& scale) const
{
    KS::Handle<KS::GameObject> button = mScene.AddObject(name, position, layer);
    // As the editor's Add menu builds a button: selected, it shows its pivot handle.
    button->AddComponent<KS::RenderBoundsComponent>()->SetEditMode(KS::RenderBoundsComponent::kTextBox);
    KS::Handle<KS::ButtonComponent> component = button->AddComponent<KS::ButtonComponent>();
    // Suffixes, mLooks and the component's looks share one index, so a new look needs an entry in
    // each, in the same order.
    const char* suffixes[KS::ButtonComponent::kLookCount] = {" Idle", " Hover", " Down"};
    for (int32_t look = 0; look < KS::ButtonComponent::kLookCount; ++look) {
        const std::string lookName = std::string(name) + suffixes[look];
        KS::Handle<KS::GameObject> shown = mScene.AddImage(lookName.c_str(), position, layer, mLooks[look], kPixel);
        // Replaces the uniform kPixel scale from AddImage; at the default scale the bar measures
        // 192 x 64 stage units.
        shown->SetLocalScale(scale);
        shown->SetParent(button, -1);
        shown->SetEnabledFlag(look == KS::ButtonComponent::kIdle);
        component->GetLook(KS::ButtonComponent::Look(look))->SetValue(shown->GetIdentifier());
    }
    if (labelKey[0] != '\0') {
        const std::string labelName = std::string(name) + " Label";
        // One layer above the looks, so the bar does not cover the text. The 180 x 36 box fits the
        // default bar and does not follow scale.
        KS::Handle<KS::GameObject> label =
            mScene.AddText(labelName.c_str(), position, layer + 1, labelKey, 28, {180.0f, 36.0f});
        label->GetComponent<KS::TextComponent>()->SetVerticalAlignment(KS::TextComponent::kMiddle);
        label->SetParent(button, -1);
    }
    return button;
}
