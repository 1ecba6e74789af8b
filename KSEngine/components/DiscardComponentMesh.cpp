/*
 * Finds the render context through the component's pool and drops the mesh kept under the
 * component's id.
 */
#include "components/DiscardComponentMesh.h"

#include "core/RootServices.h"
#include "render/RenderContext.h"

namespace KS {

void DiscardComponentMesh(const Object& component)
{
    if (Handle<RenderContext> context = RootServices::Of<RenderContext>(component.GetPool()); context.Valid()) {
        context->DiscardMesh(component.GetUniqueID());
    }
}

} // namespace KS
