/*
 * Checks a proposed reorder of a display order against the entries really present, without
 * changing either. The constructor keeps the entries in display order and, apart from that, their
 * nonzero ids sorted. Accepts compares the old order with the first and the new order's ids with
 * the second.
 */
#include "api/DataOrderCheck.h"

#include <algorithm>
#include <cstring>

namespace KS {

DataOrderCheck::DataOrderCheck(std::vector<DataOrderEntry> present) : mPresent(std::move(present))
{
    for (const DataOrderEntry& entry : mPresent) {
        if (entry.id != 0) {
            mPresentIDs.push_back(entry.id);
        }
    }
    std::sort(mPresentIDs.begin(), mPresentIDs.end());
}

bool DataOrderCheck::IsPresentOrder(const uint64_t* ids, const char* const* names, int32_t count) const
{
    // Equal counts also keep the index below within mPresent.
    if (count < 0 || size_t(count) != mPresent.size()) {
        return false;
    }
    if (count > 0 && (ids == nullptr || names == nullptr)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const DataOrderEntry& entry = mPresent[size_t(i)];
        if (ids[i] != entry.id || names[i] == nullptr || entry.name == nullptr ||
            std::strcmp(names[i], entry.name) != 0) {
            return false;
        }
    }
    return true;
}

// Folder names are only tested for null, so empty folders may come and go freely. Ids are
// appended, so sorted must arrive empty.
bool DataOrderCheck::CollectNewIDs(const uint64_t* ids, const char* const* names, int32_t count,
                                   std::vector<uint64_t>& sorted) const
{
    if (count < 0 || size_t(count) > mPresent.size() + kMaxAddedFolders) {
        return false;
    }
    if (count > 0 && (ids == nullptr || names == nullptr)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (names[i] == nullptr) {
            return false;
        }
        if (ids[i] != 0) {
            sorted.push_back(ids[i]);
        }
    }
    std::sort(sorted.begin(), sorted.end());
    // Sorting puts repeats side by side: 7, 3, 7 becomes 3, 7, 7 and is refused.
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        return false;
    }
    return std::includes(mPresentIDs.begin(), mPresentIDs.end(), sorted.begin(), sorted.end());
}

bool DataOrderCheck::Accepts(const uint64_t* oldIDs, const char* const* oldNames, int32_t oldCount,
                             const uint64_t* newIDs, const char* const* newNames, int32_t newCount,
                             bool mayLeaveOutOne, uint64_t& leftOut) const
{
    // Cleared first, so a refusal also reports 0.
    leftOut = 0;
    std::vector<uint64_t> kept;
    if (!IsPresentOrder(oldIDs, oldNames, oldCount) || !CollectNewIDs(newIDs, newNames, newCount, kept)) {
        return false;
    }
    // The new ids are distinct and all present: the difference in counts is how many were left out.
    const size_t left = mPresentIDs.size() - kept.size();
    if (left == 0) {
        return true;
    }
    if (left != 1 || !mayLeaveOutOne) {
        return false;
    }
    // Present 3, 7, 9 and kept 3, 9 first differ at 7, the id left out. With 3, 7 kept runs out
    // and the iterator rests on 9.
    auto gap = std::mismatch(kept.begin(), kept.end(), mPresentIDs.begin()).second;
    leftOut = *gap;
    return true;
}

} // namespace KS
