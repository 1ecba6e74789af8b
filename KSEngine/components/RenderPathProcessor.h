#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Draws the paths of a scene.
class RenderPathProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'PTHC'> {
public:
    const char* GetName() const override;
};

} // namespace KS
