#include "components/ClipViewProcessor.h"

namespace KS {

const char* ClipViewProcessor::GetName() const
{
    return "ClipViewProcessor";
}

} // namespace KS
