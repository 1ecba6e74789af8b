#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Draws the mouse position while the scene's debug tools are on.
class DebugRenderMousePositionProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, -1> {
public:
    const char* GetName() const override;
};

} // namespace KS
