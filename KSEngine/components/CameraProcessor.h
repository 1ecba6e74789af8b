#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Drives the root's camera from the camera components, after the simulation
// moved them: the enabled camera registered last pans to its object, at
// once or at its speed limit, and sets the zoom.
class CameraProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseFollow, 'CNIM'> {
public:
    CameraProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
