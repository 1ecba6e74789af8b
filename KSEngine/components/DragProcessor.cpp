#include "components/DragProcessor.h"

namespace KS {

const char* DragProcessor::GetName() const
{
    return "DragProcessor";
}

} // namespace KS
