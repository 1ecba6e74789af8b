#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Fills the bounds of every enabled object with a hit region, selected or not.
class RenderHitRegionProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'HTRG'> {
public:
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
