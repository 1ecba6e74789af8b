#pragma once

#include <cstdint>

#include "SampleScene.h"
#include "actions/ActionSequence.h"
#include "components/ButtonComponent.h"
#include "core/Handle.h"
#include "core/Vector2.h"
#include "scene/GameObject.h"

// The sample's push button: a rounded bar with idle, hover and down looks
// (Images/ButtonIdle.png, ButtonHover.png and ButtonDown.png, made here by
// code), each a child image of the button object with only the idle one
// showing, and on request a label on top, centred both ways.
class SampleButton {
public:
    // Every image pixel of the bar is this many stage units.
    static constexpr float kPixel = 4.0f;

    // Writes the three looks; Valid() is false after an error line.
    explicit SampleButton(const SampleScene& scene);
    bool Valid() const;
    const KS::Handle<KS::ImageAsset>& Look(KS::ButtonComponent::Look look) const { return mLooks[look]; }

    // A button object named name at a stage position on a layer, its label
    // the text database's entry of labelKey ("" for none). scale stretches
    // the bar, stage units per image pixel across and up.
    KS::Handle<KS::GameObject> AddObject(const char* name, const KS::Vector2& position, int32_t layer,
                                         const char* labelKey, const KS::Vector2& scale = {kPixel, kPixel}) const;
    // The same button's component, for its action.
    KS::Handle<KS::ButtonComponent> Add(const char* name, const KS::Vector2& position, int32_t layer,
                                        const char* labelKey) const
    {
        return AddObject(name, position, layer, labelKey)->GetComponent<KS::ButtonComponent>();
    }

private:
    const SampleScene& mScene;
    KS::Handle<KS::ImageAsset> mLooks[KS::ButtonComponent::kLookCount];
};
