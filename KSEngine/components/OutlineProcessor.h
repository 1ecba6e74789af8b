#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Draws outlines and drop shadows.
class OutlineProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'OUTL'> {
public:
    const char* GetName() const override;
};

} // namespace KS
