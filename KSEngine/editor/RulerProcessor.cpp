#include "editor/RulerProcessor.h"

namespace KS {

const char* RulerProcessor::GetName() const
{
    return "RulerProcessor";
}

} // namespace KS
