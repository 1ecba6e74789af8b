#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "core/Handle.h"
#include "scene/ComponentProcessor.h"

namespace KS {

// Collects the entries that many objects leaving a scene at once take out of
// its processors, so each processor drops them in one pass instead of one
// search and one erase each.
class ProcessorRemovalBatch {
public:
    void Add(const Handle<ComponentProcessor>& processor, const Handle<GameComponent>& component,
             const Handle<GameObject>& object);
    // Each processor's entries go in one pass, in the order the processors were
    // first named; the batch is empty afterwards. The collected handles keep
    // the components and objects alive until then.
    void Apply();

private:
    struct Pending {
        Handle<ComponentProcessor> processor;
        std::vector<ComponentProcessor::Entry> entries;
    };
    std::vector<Pending> mPending;
    std::unordered_map<const ComponentProcessor*, size_t> mSlotOf;  // into mPending
};

} // namespace KS
