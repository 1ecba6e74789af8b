#include "components/TimeScaleProcessor.h"

#include "components/TimeScaleComponent.h"

namespace KS {

const char* TimeScaleProcessor::GetName() const
{
    return "TimeScaleProcessor";
}

void TimeScaleProcessor::Process()
{
    // Registered pairs are held alive until they are unregistered.
    for (const Entry& entry : GetEntries()) {
        const auto& scale = static_cast<const TimeScaleComponent&>(*entry.component.Get());
        entry.object.Get()->SetClockIdentifier(scale.GetClockIdentifier());
    }
}

} // namespace KS
