#include "actions/ActionContext.h"

#include "core/EngineUtilities.h"

namespace KS {

namespace {

// A persistent identifier costs a clock read and a turn of the shared C
// generator, which every start would pay. One seeds the thread's counter;
// each invocation then takes the next value, so no two invocations on a
// thread ever share an id, where two fresh identifiers of one clock tick may.
uint64_t NextInvocationIdentifier()
{
    thread_local uint64_t sLast = 0;
    if (sLast == 0) {
        sLast = CreatePersistentIdentifier();
    }
    return ++sLast;
}

} // namespace

ActionContext ActionContext::MakeDefault()
{
    ActionContext context;
    context.invocationID = NextInvocationIdentifier();
    return context;
}

} // namespace KS
