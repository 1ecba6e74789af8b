/*
 * Copies an order into two parallel arrays, where entry k of the names belongs to entry k of the
 * ids.
 */
#include "editor/DataOrder.h"

namespace KS {

void DataOrder::Assign(const uint64_t* ids, const char* const* names, int32_t count, int32_t pool)
{
    // Cleared before the check, so a refused call also drops the earlier order.
    mIDs.clear();
    mNames.clear();
    if (count <= 0 || ids == nullptr || names == nullptr) {
        return;
    }
    mIDs.assign(ids, ids + count);
    for (int32_t i = 0; i < count; ++i) {
        mNames.push_back(StringObject::CreateFromCString(names[i], pool));
    }
}

} // namespace KS
