#include "editor/RenderHitRegionProcessor.h"

namespace KS {

const char* RenderHitRegionProcessor::GetName() const
{
    return "RenderHitRegionProcessor";
}

} // namespace KS
