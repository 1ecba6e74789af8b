#pragma once

#include "core/Vector2.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Switches the looks of every button as the mouse moves over it and presses
// it, and so runs a button's action when the press is released over it.
// There is no top-most rule: overlapping buttons all react. It looks again
// only when the mouse moved or the primary button changed.
class ButtonProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'BUTT'> {
public:
    // Mouse coordinates closer than this to the last ones count as unmoved.
    static constexpr float kMoveTolerance = 1e-5f;

    void Init() override;
    const char* GetName() const override;
    void Process() override;

private:
    Vector2 mLastPosition;  // stage
    bool mLastHeld = false;
};

} // namespace KS
