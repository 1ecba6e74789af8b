#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Sets the camera's shake offset from the screen-shake components.
class ScreenShakeProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseFollow, 'CSHK'> {
public:
    const char* GetName() const override;
};

} // namespace KS
