#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Marks the mouse position while the scene's debug tools are on.
class DebugRenderMousePositionProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, -1> {
public:
    void Process() override;
    void Shutdown() override;
    const char* GetName() const override;
};

} // namespace KS
