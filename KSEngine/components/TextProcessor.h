#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Lays out and draws the text boxes of a scene.
class TextProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'TEXT'> {
public:
    const char* GetName() const override;
};

} // namespace KS
