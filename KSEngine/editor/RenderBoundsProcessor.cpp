#include "editor/RenderBoundsProcessor.h"

namespace KS {

const char* RenderBoundsProcessor::GetName() const
{
    return "RenderBoundsProcessor";
}

} // namespace KS
