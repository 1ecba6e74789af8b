#include "components/SoundProcessor.h"

namespace KS {

const char* SoundProcessor::GetName() const
{
    return "SoundProcessor";
}

} // namespace KS
