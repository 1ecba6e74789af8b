#include "components/RenderPathProcessor.h"

namespace KS {

const char* RenderPathProcessor::GetName() const
{
    return "RenderPathProcessor";
}

} // namespace KS
