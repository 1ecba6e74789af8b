#include "editor/RenderPhysicsShapeProcessor.h"

namespace KS {

const char* RenderPhysicsShapeProcessor::GetName() const
{
    return "RenderPhysicsShapeProcessor";
}

} // namespace KS
