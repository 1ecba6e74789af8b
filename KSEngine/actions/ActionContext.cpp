/*
 * Makes a context with default fields and a newly created invocation id.
 */
#include "actions/ActionContext.h"

#include "core/EngineUtilities.h"

namespace KS {

ActionContext ActionContext::MakeDefault()
{
    ActionContext context;
    context.invocationID = CreatePersistentIdentifier();
    return context;
}

} // namespace KS
