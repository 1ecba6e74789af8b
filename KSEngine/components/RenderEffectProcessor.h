#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Draws the render effects of a scene.
class RenderEffectProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'REFT'> {
public:
    const char* GetName() const override;
};

} // namespace KS
