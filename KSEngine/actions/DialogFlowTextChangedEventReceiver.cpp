#include "actions/DialogFlowTextChangedEventReceiver.h"

#include "core/ObjectTracker.h"

namespace KS {

void DialogFlowComponent::TextChangedEventReceiver::ReceiveEvent(const Handle<Event>& event)
{
    (void)event;
    // Found by id, so a component that has gone is never reached.
    const Handle<Object> object = mComponentId != 0 ? ResolveUniqueID(mComponentId) : Handle<Object>();
    if (auto* component = dynamic_cast<DialogFlowComponent*>(object.Get()); component != nullptr) {
        component->ProcessText();
    }
}

} // namespace KS
