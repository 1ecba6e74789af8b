/*
 * Names the processor that keeps the tagged objects of a scene.
 */
#include "components/TagProcessor.h"

namespace KS {

const char* TagProcessor::GetName() const
{
    return "TagProcessor";
}

} // namespace KS
