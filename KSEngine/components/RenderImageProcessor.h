#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Draws the image components of a scene.
class RenderImageProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'RDIM'> {
public:
    const char* GetName() const override;
};

} // namespace KS
