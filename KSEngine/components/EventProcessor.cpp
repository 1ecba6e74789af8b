/*
 * Defines only the name; the base template's arguments fix the rest.
 */
#include "components/EventProcessor.h"

namespace KS {

const char* EventProcessor::GetName() const
{
    return "EventProcessor";
}

} // namespace KS
