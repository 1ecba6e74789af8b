#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Moves objects along their paths: advances each playing follower by its
// object's clock and puts the object where it stands, every frame, paused too.
class FollowPathProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'FOPA'> {
public:
    FollowPathProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
