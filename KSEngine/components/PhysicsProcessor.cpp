#include "components/PhysicsProcessor.h"

namespace KS {

const char* PhysicsProcessor::GetName() const
{
    return "PhysicsProcessor";
}

} // namespace KS
