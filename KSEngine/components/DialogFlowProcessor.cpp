/*
 * Defines only the name; the base template's arguments fix phase and tag.
 */
#include "components/DialogFlowProcessor.h"

namespace KS {

const char* DialogFlowProcessor::GetName() const
{
    return "DialogFlowProcessor";
}

} // namespace KS
