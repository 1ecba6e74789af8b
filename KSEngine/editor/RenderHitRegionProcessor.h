#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Draws hit regions in the editor.
class RenderHitRegionProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'HTRG'> {
public:
    const char* GetName() const override;
};

} // namespace KS
