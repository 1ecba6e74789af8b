#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Outlines the bounds of objects with a render-bounds component: the
// selected ones, and helper objects whenever enabled. An outline keeps its
// width in pixels; it is rebuilt when next drawn at a zoom it was not built for.
class RenderBoundsProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'RBND'> {
public:
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
