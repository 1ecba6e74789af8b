#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Fills the collision shapes of the selected objects; it serves no component type.
class RenderPhysicsShapeProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 0> {
public:
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
