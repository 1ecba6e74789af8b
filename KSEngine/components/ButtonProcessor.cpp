#include "components/ButtonProcessor.h"

namespace KS {

const char* ButtonProcessor::GetName() const
{
    return "ButtonProcessor";
}

} // namespace KS
