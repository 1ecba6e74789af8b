#pragma once

#include <cstdint>

#include "components/TextComponent.h"
#include "core/EventManager.h"

namespace KS {

// Lays its text box out again when the watched font asset changes (its
// change events carry the asset's unique id).
class TextComponent::FontChangedEventReceiver : public EventManager::EventReceiver {
public:
    uint64_t GetEventIdentifier() const override { return mFont.Valid() ? mFont.GetUniqueID() : 0; }
    void ReceiveEvent(const Handle<Event>& event) override;

    const Handle<FontAsset>& GetFont() const { return mFont; }
    void SetFont(const Handle<FontAsset>& font) { mFont = font; }
    void SetComponentId(uint64_t id) { mComponentId = id; }

private:
    Handle<FontAsset> mFont;
    uint64_t mComponentId = 0;
};

} // namespace KS
