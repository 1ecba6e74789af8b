#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Draws physics shapes in the editor; it serves no component type.
class RenderPhysicsShapeProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 0> {
public:
    const char* GetName() const override;
};

} // namespace KS
