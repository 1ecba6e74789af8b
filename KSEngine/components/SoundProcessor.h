#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Plays the looping sounds of a running game after the frame is drawn, and is
// the one caller of the mixer's frame step: fades, linked volumes and the
// release of finished channels advance only while a scene runs its sound phase.
class SoundProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseAfterDraw, 'SNDC'> {
public:
    void Process() override;
    const char* GetName() const override;
};

} // namespace KS
