#include "components/PhysicsConstraintProcessor.h"

namespace KS {

const char* PhysicsConstraintProcessor::GetName() const
{
    return "PhysicsConstraintProcessor";
}

} // namespace KS
