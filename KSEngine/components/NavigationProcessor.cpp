#include "components/NavigationProcessor.h"

namespace KS {

const char* NavigationProcessor::GetName() const
{
    return "NavigationProcessor";
}

} // namespace KS
