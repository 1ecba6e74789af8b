#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Runs the action sequences of a running game once per frame.
class ActionProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, -1> {
public:
    const char* GetName() const override;
};

} // namespace KS
