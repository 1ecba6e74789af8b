#include "components/RenderEffectProcessor.h"

namespace KS {

const char* RenderEffectProcessor::GetName() const
{
    return "RenderEffectProcessor";
}

} // namespace KS
