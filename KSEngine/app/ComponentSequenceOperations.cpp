/*
 * Supplies the functions through which component sequences create, test, run and store action
 * sequences. Install hands them over as one table, so it has to run before components use their
 * sequences.
 */
#include "app/ComponentSequenceOperations.h"

#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "components/ComponentSequence.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"

namespace KS {

namespace {

Handle<ActionSequence> Create(int32_t pool)
{
    return Handle<ActionSequence>(ObjectTracker::GetInstance()->CreateObject<ActionSequence>(pool));
}

bool IsIdle(const Handle<ActionSequence>& sequence)
{
    return sequence->IsIdle();
}

// The monitor comes from the root of the sequence's own pool, not from the current root. Without
// one, the sequence is not started.
void Run(const Handle<ActionSequence>& sequence, const char* name, const Handle<GameObject>& owner, DebugTag tag)
{
    Handle<ActionMonitor> monitor = RootServices(sequence->GetPool()).Get<ActionMonitor>();
    if (monitor.Valid()) {
        monitor->RunAction(sequence, name, owner, tag);
    }
}

int32_t Serialize(const Handle<ActionSequence>& sequence, const Handle<Archive>& archive, int32_t parent,
                  bool exportFlag)
{
    return sequence->Serialize(archive, parent, exportFlag);
}

void Deserialize(const Handle<ActionSequence>& sequence, const Handle<Archive>& archive, int32_t entry)
{
    sequence->Deserialize(archive, entry);
}

} // namespace

void ComponentSequenceOperations::Install()
{
    // The entries are matched by position, so their order must follow the table's fields.
    ComponentSequence::Install({&Create, &IsIdle, &Run, &Serialize, &Deserialize});
}

} // namespace KS
