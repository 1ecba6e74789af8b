#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Keeps the physics constraints of a running game.
class PhysicsConstraintProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'PSCN'> {
public:
    const char* GetName() const override;
};

} // namespace KS
