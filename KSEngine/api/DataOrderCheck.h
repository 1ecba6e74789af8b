#pragma once

#include <cstdint>
#include <vector>

namespace KS {

// One entry of a database's display order: a variable or list by id, or an
// empty folder (id 0) by its path.
struct DataOrderEntry {
    uint64_t id = 0;
    const char* name = nullptr;
};

// The panes and agents hand a reorder in as two orders, which are outside
// input: the old one must be the database's present order, entry for entry,
// and the new one must name its entries at most once each, with no id it
// lacks and no null name, so a duplicate standing in for another
// can never make an entry vanish. New empty folders are allowed, up to a
// bound, so a count cannot make the work unbounded.
class DataOrderCheck {
public:
    static constexpr int32_t kMaxAddedFolders = 4096;

    explicit DataOrderCheck(std::vector<DataOrderEntry> present);

    // True when the orders are acceptable and the new one holds every present
    // id, or with mayLeaveOutOne all but one; leftOut gets that one, else 0.
    bool Accepts(const uint64_t* oldIDs, const char* const* oldNames, int32_t oldCount, const uint64_t* newIDs,
                 const char* const* newNames, int32_t newCount, bool mayLeaveOutOne, uint64_t& leftOut) const;

private:
    bool IsPresentOrder(const uint64_t* ids, const char* const* names, int32_t count) const;
    // The new order's ids other than 0, sorted; false when one repeats or is not present.
    bool CollectNewIDs(const uint64_t* ids, const char* const* names, int32_t count,
                       std::vector<uint64_t>& sorted) const;

    std::vector<DataOrderEntry> mPresent;
    std::vector<uint64_t> mPresentIDs;  // other than 0, sorted
};

} // namespace KS
