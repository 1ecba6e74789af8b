#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Draws physics constraints in the editor; it serves no component type.
class RenderPhysicsConstraintProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 0> {
public:
    const char* GetName() const override;
};

} // namespace KS
