#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Runs the root's screen fade; it serves no component type.
class FadeScreenProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, -1> {
public:
    const char* GetName() const override;
};

} // namespace KS
