#pragma once

#include <string>

#include "components/ButtonComponent.h"
#include "components/InteractionScene.h"
#include "scene/GameObject.h"

// A button object at a centre with its three looks, all of one size, built
// as a designer leaves them: only the idle look shows.
struct TestButton {
    KS::Handle<KS::GameObject> object;
    KS::Handle<KS::ButtonComponent> button;
    KS::Handle<KS::GameObject> looks[KS::ButtonComponent::kLookCount];

    TestButton(InteractionScene& scene, const KS::Vector2& centre, float half)
    {
        object = scene.AddBoxWith<KS::ButtonComponent>(centre, 1.0f, 0, &button);
        for (int32_t look = 0; look < KS::ButtonComponent::kLookCount; ++look) {
            looks[look] = scene.AddBox(centre, half);
            looks[look]->SetEnabledFlag(look == KS::ButtonComponent::kIdle);
            button->GetLook(KS::ButtonComponent::Look(look))->SetValue(looks[look]->GetIdentifier());
        }
    }
    // "idle", "hover", "down", or the flags when not exactly one look shows.
    std::string Showing() const
    {
        std::string flags;
        int shown = -1;
        int count = 0;
        for (int32_t look = 0; look < KS::ButtonComponent::kLookCount; ++look) {
            flags += looks[look]->GetEnabledFlag() ? '1' : '0';
            if (looks[look]->GetEnabledFlag()) {
                shown = look;
                ++count;
            }
        }
        const char* names[] = {"idle", "hover", "down"};
        return count == 1 ? names[shown] : flags;
    }
};
