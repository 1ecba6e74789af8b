#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Steps the physics bodies of a running game.
class PhysicsProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'PHYS'> {
public:
    const char* GetName() const override;
};

} // namespace KS
