#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Replicates networked objects, after the frame is drawn.
class NetworkProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseAfterDraw, 'NETC'> {
public:
    const char* GetName() const override;
};

} // namespace KS
