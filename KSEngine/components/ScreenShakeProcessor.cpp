#include "components/ScreenShakeProcessor.h"

namespace KS {

const char* ScreenShakeProcessor::GetName() const
{
    return "ScreenShakeProcessor";
}

} // namespace KS
