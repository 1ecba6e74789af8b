#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Draws the pins of the selected objects' constraints, and a line between
// the pins of a distance constraint; it serves no component type.
class RenderPhysicsConstraintProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 0> {
public:
    void Process() override;
    void Shutdown() override;
    const char* GetName() const override;

private:
    float mZoom = 0.0f;  // of the last frame
};

} // namespace KS
