#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Rebuilds the camera's shake offset every frame as the sum of the playing
// shakes, advancing each by its object's clock.
class ScreenShakeProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseFollow, 'CSHK'> {
public:
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
