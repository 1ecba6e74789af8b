#include "components/ParticleProcessor.h"

namespace KS {

const char* ParticleProcessor::GetName() const
{
    return "ParticleProcessor";
}

} // namespace KS
