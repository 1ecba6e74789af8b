#include "components/OutlineProcessor.h"

namespace KS {

const char* OutlineProcessor::GetName() const
{
    return "OutlineProcessor";
}

} // namespace KS
