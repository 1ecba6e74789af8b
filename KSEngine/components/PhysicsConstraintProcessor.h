#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Makes the joint of each enabled physics constraint once both its bodies
// exist; it runs after the physics processor, which makes the bodies.
class PhysicsConstraintProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'PSCN'> {
public:
    PhysicsConstraintProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
