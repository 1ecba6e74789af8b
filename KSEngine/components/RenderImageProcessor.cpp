#include "components/RenderImageProcessor.h"

namespace KS {

const char* RenderImageProcessor::GetName() const
{
    return "RenderImageProcessor";
}

} // namespace KS
