#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Moves the input focus between focusable objects.
class FocusProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'FOCS'> {
public:
    const char* GetName() const override;
};

} // namespace KS
