#include "components/AnimationProcessor.h"

namespace KS {

const char* AnimationProcessor::GetName() const
{
    return "AnimationProcessor";
}

} // namespace KS
