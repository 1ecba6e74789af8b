#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Plays the tweens of a running game: advances each by its object's clock,
// writes its value and stops it at its end; takes off the stopped ones marked
// for removal once every tween has run.
class AnimationProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'ANIM'> {
public:
    AnimationProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
