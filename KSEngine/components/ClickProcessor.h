#pragma once

#include "components/DragProcessor.h"
#include "core/Handle.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Sends clicks to clickable objects. It asks the scene's drag processor
// whether a press started a drag, so the scene hands it that processor right
// after creating both.
class ClickProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'CLIK'> {
public:
    void Shutdown() override;
    const char* GetName() const override;

    void SetDragProcessor(const Handle<DragProcessor>& dragProcessor) { mDragProcessor = dragProcessor; }
    const Handle<DragProcessor>& GetDragProcessor() const { return mDragProcessor; }

private:
    Handle<DragProcessor> mDragProcessor;
};

} // namespace KS
