#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Runs the action sequences of a running game once per frame: on the root's
// action monitor it ends a debug break whose frame has passed, then updates
// every running sequence. It walks no components.
class ActionProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, -1> {
public:
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
