#pragma once

#include <cstdint>

#include "actions/DialogFlowComponent.h"
#include "core/EventManager.h"
#include "data/TextAsset.h"

namespace KS {

// Parses a dialog flow's script again when the script asset changes (its
// change events carry the asset's unique id). The component is found again
// by its unique id, so one that has gone is never reached.
class DialogFlowComponent::TextChangedEventReceiver : public EventManager::EventReceiver {
public:
    uint64_t GetEventIdentifier() const override { return mScript.Valid() ? mScript.GetUniqueID() : 0; }
    void ReceiveEvent(const Handle<Event>& event) override;

    const Handle<TextAsset>& GetScript() const { return mScript; }
    void SetScript(const Handle<TextAsset>& script) { mScript = script; }
    void SetComponentId(uint64_t id) { mComponentId = id; }

private:
    Handle<TextAsset> mScript;
    uint64_t mComponentId = 0;  // 0 once the component shut down
};

} // namespace KS
