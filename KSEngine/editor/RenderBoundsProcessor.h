#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Draws object bounds in the editor.
class RenderBoundsProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'RBND'> {
public:
    const char* GetName() const override;
};

} // namespace KS
