#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

// Keeps the tagged objects of a scene; tag queries read its entries, so it has no frame work.
class TagProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'TAGS'> {
public:
    TagProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    const char* GetName() const override;
};

} // namespace KS
