#pragma once

#include <cstdint>
#include <map>

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Advances the flipbooks of a scene by their objects' clocks and hands each
// frame image to the object's image component, which draws it. An object
// without an image component does not advance its flipbook. A flipbook that
// plays when its object is disabled is paused until the object is enabled
// again. In the editor a flipbook plays only while its object is selected.
class FlipbookProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'FLIP'> {
public:
    FlipbookProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    const char* GetName() const override;
    void Process() override;

private:
    // Component unique id -> whether it was running when its object was disabled.
    std::map<uint64_t, bool> mDisabled;
};

} // namespace KS
