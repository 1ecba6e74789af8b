#include "editor/BoundsEditorProcessor.h"

namespace KS {

const char* BoundsEditorProcessor::GetName() const
{
    return "BoundsEditorProcessor";
}

} // namespace KS
