#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Moves objects along their paths.
class FollowPathProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'FOPA'> {
public:
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
