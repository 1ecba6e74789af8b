#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Draws the editor's rulers; it serves no component type.
class RulerProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 0> {
public:
    const char* GetName() const override;
};

} // namespace KS
