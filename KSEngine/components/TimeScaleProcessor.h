#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Gives objects with a time-scale component their clock, before any other logic reads it.
class TimeScaleProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'TIME', 0> {
public:
    TimeScaleProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
