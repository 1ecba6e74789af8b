#include "core/ExpressionBindings.h"

#include <atomic>

namespace KS {

namespace {

// Databases may be released on any thread that drops the last handle.
std::atomic<uint64_t> sGeneration{1};

} // namespace

uint64_t ExpressionBindings::GetGeneration()
{
    return sGeneration.load(std::memory_order_acquire);
}

void ExpressionBindings::Invalidate()
{
    sGeneration.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace KS
