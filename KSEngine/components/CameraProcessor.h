#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Drives the root's camera from the camera components, after the simulation moved them.
class CameraProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseFollow, 'CNIM'> {
public:
    const char* GetName() const override;
};

} // namespace KS
