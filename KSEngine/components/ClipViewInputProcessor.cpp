#include "components/ClipViewInputProcessor.h"

namespace KS {

const char* ClipViewInputProcessor::GetName() const
{
    return "ClipViewInputProcessor";
}

} // namespace KS
