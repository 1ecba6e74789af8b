#include "components/TimeScaleProcessor.h"

namespace KS {

const char* TimeScaleProcessor::GetName() const
{
    return "TimeScaleProcessor";
}

} // namespace KS
