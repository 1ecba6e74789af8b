#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Draws the clipped views of a scene, after everything else of the drawing phase.
class ClipViewProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'CLPV', 1000> {
public:
    const char* GetName() const override;
};

} // namespace KS
