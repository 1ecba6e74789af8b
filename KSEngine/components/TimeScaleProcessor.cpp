#include "components/TimeScaleProcessor.h"

#include "components/TimeScaleComponent.h"

namespace KS {

const char* TimeScaleProcessor::GetName() const
{
    return "TimeScaleProcessor";
}

void TimeScaleProcessor::Process()
{
    for (const Entry& entry : GetEntries()) {
        if (entry.object.Valid() && entry.component.Valid()) {
            entry.object->SetClockIdentifier(static_cast<const TimeScaleComponent&>(*entry.component).GetClockIdentifier());
        }
    }
}

} // namespace KS
