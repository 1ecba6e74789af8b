#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Updates the states of button components.
class ButtonProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'BUTT'> {
public:
    const char* GetName() const override;
};

} // namespace KS
