#include "actions/ActionProcessor.h"

namespace KS {

const char* ActionProcessor::GetName() const
{
    return "ActionProcessor";
}

} // namespace KS
