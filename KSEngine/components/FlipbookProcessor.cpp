#include "components/FlipbookProcessor.h"

namespace KS {

const char* FlipbookProcessor::GetName() const
{
    return "FlipbookProcessor";
}

} // namespace KS
