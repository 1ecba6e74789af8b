/*
 * Thin helpers through which other actions create, start, stop and query the sequences they own.
 * Starting goes through the pool's action monitor, and an invalid sequence or a pool without a
 * monitor turns the start into a silent no-op. Stopping and the idle query act on the sequence
 * itself and need no monitor.
 */
#include "actions/NestedSequence.h"

#include "actions/ActionContext.h"
#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "core/ObjectTracker.h"

namespace KS {

Handle<ActionSequence> NestedSequence::Create(int32_t pool)
{
    return Handle<ActionSequence>(ObjectTracker::GetInstance()->CreateObject<ActionSequence>(pool));
}

void NestedSequence::StartInCurrentContext(int32_t pool, const Handle<ActionSequence>& sequence, const char* name)
{
    ActionMonitor* monitor = ActionMonitor::ForPool(pool);
    if (monitor != nullptr && sequence.Valid()) {
        monitor->RunActionWithCurrentContext(sequence, name);
    }
}

void NestedSequence::StartInContext(int32_t pool, const Handle<ActionSequence>& sequence, const char* name,
                                    const ActionContext& context)
{
    ActionMonitor* monitor = ActionMonitor::ForPool(pool);
    if (monitor != nullptr && sequence.Valid()) {
        monitor->RunActionWithCustomContext(sequence, name, context);
    }
}

// Returned by value, so a context kept for a later StartInContext does not depend on the monitor's
// top context still existing.
ActionContext NestedSequence::CopyCurrentContext(int32_t pool)
{
    const ActionContext* top = ActionMonitor::TopContextOf(pool);
    return top != nullptr ? *top : ActionContext::MakeDefault();
}

void NestedSequence::Stop(const Handle<ActionSequence>& sequence)
{
    if (sequence.Valid() && !sequence->IsIdle()) {
        sequence->Reset();
    }
}

bool NestedSequence::IsIdle(const Handle<ActionSequence>& sequence)
{
    return !sequence.Valid() || sequence->IsIdle();
}

Handle<ActionSequence> NestedSequence::FromUniqueID(uint64_t uniqueID)
{
    const Handle<Object> object = ResolveUniqueID(uniqueID);
    // The cast gives null for an object of another type, so a wrong id ends as an invalid handle.
    return Handle<ActionSequence>(dynamic_cast<ActionSequence*>(object.Get()));
}

} // namespace KS
