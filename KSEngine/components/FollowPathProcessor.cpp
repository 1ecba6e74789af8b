#include "components/FollowPathProcessor.h"

namespace KS {

const char* FollowPathProcessor::GetName() const
{
    return "FollowPathProcessor";
}

} // namespace KS
