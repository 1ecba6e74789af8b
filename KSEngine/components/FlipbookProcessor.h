#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Advances the flipbooks of a scene.
class FlipbookProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'FLIP'> {
public:
    const char* GetName() const override;
};

} // namespace KS
