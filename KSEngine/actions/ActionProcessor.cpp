/*
 * Drives the root's action monitor each frame, ending an expired debug pause before the update so
 * that sequences resume in that same frame.
 */
#include "actions/ActionProcessor.h"

#include "actions/ActionMonitor.h"
#include "core/RootServices.h"

namespace KS {

void ActionProcessor::Process()
{
    const Handle<ActionMonitor> monitor(RootServices::Find<ActionMonitor>(GetPool()));
    if (monitor.Valid()) {
        monitor->ClearExecutionPaused();
        monitor->UpdateActions();
    }
}

const char* ActionProcessor::GetName() const
{
    return "ActionProcessor";
}

} // namespace KS
