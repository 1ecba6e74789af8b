#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Advances the sprite animations of a scene.
class FrameAnimationProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'FRAN'> {
public:
    const char* GetName() const override;
};

} // namespace KS
