#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Moves draggable objects with the mouse.
class DragProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'DRAG'> {
public:
    const char* GetName() const override;
};

} // namespace KS
