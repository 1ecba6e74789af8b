#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Moves objects along their navigation routes.
class NavigationProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'NVCH'> {
public:
    const char* GetName() const override;
};

} // namespace KS
