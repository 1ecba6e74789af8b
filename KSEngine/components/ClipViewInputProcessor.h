#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Scrolls clipped views by input, before the other logic of the frame.
class ClipViewInputProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'CLPV', 50> {
public:
    const char* GetName() const override;
};

} // namespace KS
