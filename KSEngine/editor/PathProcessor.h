#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// The editor's handles for editing path points.
class PathProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseFollow, 'PTHC'> {
public:
    const char* GetName() const override;
};

} // namespace KS
