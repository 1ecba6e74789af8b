#include "network/NetworkProcessor.h"

namespace KS {

const char* NetworkProcessor::GetName() const
{
    return "NetworkProcessor";
}

} // namespace KS
