#include "components/ClickProcessor.h"

namespace KS {

void ClickProcessor::Shutdown()
{
    mDragProcessor.Clear();
}

const char* ClickProcessor::GetName() const
{
    return "ClickProcessor";
}

} // namespace KS
