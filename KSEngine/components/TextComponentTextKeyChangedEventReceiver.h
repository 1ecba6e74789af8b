#pragma once

#include <cstdint>

#include "components/TextComponent.h"
#include "core/EventManager.h"

namespace KS {

// Has its text box read its key again when the text database changes: on
// every 'TKCE' event without a key, or naming the box's own key.
class TextComponent::TextKeyChangedEventReceiver : public EventManager::EventReceiver {
public:
    uint64_t GetEventIdentifier() const override { return 'TKCE'; }
    void ReceiveEvent(const Handle<Event>& event) override;

    // The box's unique id; 0 detaches.
    void SetComponentId(uint64_t id) { mComponentId = id; }

private:
    uint64_t mComponentId = 0;
};

} // namespace KS
