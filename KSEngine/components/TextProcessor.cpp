#include "components/TextProcessor.h"

namespace KS {

const char* TextProcessor::GetName() const
{
    return "TextProcessor";
}

} // namespace KS
