#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// The editor's handles for editing object bounds.
class BoundsEditorProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseFollow, 'RBND'> {
public:
    const char* GetName() const override;
};

} // namespace KS
