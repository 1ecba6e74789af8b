#pragma once

#include <set>

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Sends the outline renderer its records: per outlined object one OUTLINE
// record, a DROP_SHADOW record when it has a shadow, and one OUTLINE_LAYER
// record for each further layer of its outlined set.
class OutlineProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'OUTL'> {
public:
    OutlineProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    void Process() override;
    const char* GetName() const override;

    // The layers of the object's enabled descendants; a disabled child hides its subtree.
    static void CollectChildLayers(const Handle<GameObject>& object, std::set<int32_t>& layers);
};

} // namespace KS
