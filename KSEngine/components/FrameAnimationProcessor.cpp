#include "components/FrameAnimationProcessor.h"

namespace KS {

const char* FrameAnimationProcessor::GetName() const
{
    return "FrameAnimationProcessor";
}

} // namespace KS
