#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Simulates and draws the particle emitters of a scene.
class ParticleProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'PART'> {
public:
    const char* GetName() const override;
};

} // namespace KS
