#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Moves the keyboard focus on Tab (to the focused object's next neighbour)
// and Shift+Tab (its previous one), or, with nothing focused, to the
// top-most focusable (greatest world y, then the left-most); runs the lost
// and acquired sequences. The focus itself lives in the root's focus manager.
class FocusProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'FOCS'> {
public:
    // World y values closer than this count as level.
    static constexpr float kLevelTolerance = 1e-5f;

    const char* GetName() const override;
    void Process() override;

private:
    // The registered object the first Tab focuses; null when none is registered.
    Handle<GameObject> FindFirstFocus() const;
};

} // namespace KS
