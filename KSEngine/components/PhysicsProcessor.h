#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Runs the physics of a game once a scene frame: makes the bodies of new
// components, pushes the objects' state into the world, steps it through
// the physics manager and writes the bodies' motion back onto the objects.
class PhysicsProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'PHYS'> {
public:
    // Makes the root's world unless it has one.
    void Init() override;
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
