#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Plays the animation components of a running game.
class AnimationProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'ANIM'> {
public:
    const char* GetName() const override;
};

} // namespace KS
