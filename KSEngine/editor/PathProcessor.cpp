#include "editor/PathProcessor.h"

namespace KS {

const char* PathProcessor::GetName() const
{
    return "PathProcessor";
}

} // namespace KS
