#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Rebuilds walking characters' paths when their navigation space changed and
// removes their navigation components once they arrived.
class NavigationProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'NVCH'> {
public:
    NavigationProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
