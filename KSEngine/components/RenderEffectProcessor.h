#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Sends one command record per enabled effect layer and frame, at the
// layer's object, carrying the effect's parameters.
class RenderEffectProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'REFT'> {
public:
    RenderEffectProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    void Init() override;
    void Process() override;
    const char* GetName() const override;

    float GetNoiseTime() const { return mNoiseTime; }

private:
    float mNoiseTime = 0.0f;  // seconds; shared by every noise layer
};

} // namespace KS
