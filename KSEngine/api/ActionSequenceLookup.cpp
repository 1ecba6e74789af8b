/*
 * Resolves a command's id to a sequence by exact dynamic type; the null test must come first,
 * because typeid throws on a dereferenced null.
 */
#include "api/ActionSequenceLookup.h"

#include <typeinfo>

#include "actions/ActionSequence.h"
#include "api/CommandContext.h"

namespace KS::Command {

Handle<ActionSequence> ResolveSequence(uint64_t sequenceID)
{
    Handle<ActionSequence> sequence = Resolve<ActionSequence>(sequenceID);
    const ActionSequence* object = sequence.Get();
    return object != nullptr && typeid(*object) == typeid(ActionSequence) ? sequence : Handle<ActionSequence>();
}

} // namespace KS::Command
