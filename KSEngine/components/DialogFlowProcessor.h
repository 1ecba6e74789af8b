#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Runs the dialog flows of a running game.
class DialogFlowProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'DGFL'> {
public:
    const char* GetName() const override;
};

} // namespace KS
