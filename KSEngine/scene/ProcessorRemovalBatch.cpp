/*
 * Groups removals by processor: the map gives a processor's slot in the pending list, and Apply
 * hands each group over in one call.
 */
#include "scene/ProcessorRemovalBatch.h"

namespace KS {

void ProcessorRemovalBatch::Add(const Handle<ComponentProcessor>& processor, const Handle<GameComponent>& component,
                                const Handle<GameObject>& object)
{
    if (!processor.Valid()) {
        return;
    }
    // For a processor already known, try_emplace changes nothing and returns its old slot.
    auto [slot, added] = mSlotOf.try_emplace(processor.Get(), mPending.size());
    if (added) {
        mPending.push_back({processor, {}});
    }
    mPending[slot->second].entries.push_back({component, object});
}

void ProcessorRemovalBatch::Apply()
{
    // Taken out first: what the removals free may start another batch.
    std::vector<Pending> pending;
    pending.swap(mPending);
    mSlotOf.clear();
    for (const Pending& each : pending) {
        each.processor->RemoveEntries(each.entries);
    }
}

} // namespace KS
