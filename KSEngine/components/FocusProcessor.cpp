#include "components/FocusProcessor.h"

namespace KS {

const char* FocusProcessor::GetName() const
{
    return "FocusProcessor";
}

} // namespace KS
