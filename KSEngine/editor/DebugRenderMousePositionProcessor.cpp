#include "editor/DebugRenderMousePositionProcessor.h"

namespace KS {

const char* DebugRenderMousePositionProcessor::GetName() const
{
    return "DebugRenderMousePositionProcessor";
}

} // namespace KS
