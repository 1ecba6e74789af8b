#include "components/FadeScreenProcessor.h"

namespace KS {

const char* FadeScreenProcessor::GetName() const
{
    return "FadeScreenProcessor";
}

} // namespace KS
