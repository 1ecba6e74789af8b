#include "components/CameraProcessor.h"

namespace KS {

const char* CameraProcessor::GetName() const
{
    return "CameraAnimationProcessor";
}

} // namespace KS
