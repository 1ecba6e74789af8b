#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Starts the actions of event components when their events happen.
class EventProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'EVNT'> {
public:
    const char* GetName() const override;
};

} // namespace KS
