#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Plays the sound components of a running game, after the frame is drawn.
class SoundProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseAfterDraw, 'SNDC'> {
public:
    const char* GetName() const override;
};

} // namespace KS
