#include "editor/RenderPhysicsConstraintProcessor.h"

namespace KS {

const char* RenderPhysicsConstraintProcessor::GetName() const
{
    return "RenderPhysicsConstraintProcessor";
}

} // namespace KS
