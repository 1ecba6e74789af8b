#pragma once

#include <cstdint>

#include "scene/ComponentProcessor.h"

namespace KS {

// A processor whose phase, served component type and priority belong to its
// class, as with every processor a scene creates. Until a processor's
// subsystem gives it work, its frame does nothing; it still keeps its entries,
// so queries by component type already find the objects.
template <ComponentProcessor::ProcessPhase Phase, int32_t TypeIdentifier, int32_t Priority = 100>
class FixedPhaseProcessor : public ComponentProcessor {
public:
    // Read by the processor table without an instance.
    static constexpr ProcessPhase kPhase = Phase;
    static constexpr int32_t kTypeIdentifier = TypeIdentifier;
    static constexpr int32_t kPriority = Priority;

    explicit FixedPhaseProcessor(EmptyFrames emptyFrames = kRunsWithoutEntries) : ComponentProcessor(emptyFrames) {}

    void Process() override {}
    ProcessPhase GetProcessPhase() const override { return Phase; }
    int32_t GetTypeIdentifier() const override { return TypeIdentifier; }
    int32_t GetPhasePriority() const override { return Priority; }
};

} // namespace KS
