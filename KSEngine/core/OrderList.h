#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KS {

// The entries 0 to n - 1 kept in an order that changes by blocks taken out
// and linked in elsewhere, each with a label that grows along the order, so
// any two entries compare in constant time. A block that finds no free
// labels between its neighbours relabels the smallest surrounding range of
// labels that is sparse enough, with the sparseness asked of a range falling
// as it widens: many blocks linked in at one spot cost an amortized
// logarithmic number of relabelled entries each, never a renumbering per block.
class OrderList {
public:
    static constexpr int32_t kNone = -1;

    // Entries 0 to count - 1, in that order.
    void Reset(int32_t count);

    int32_t GetFirst() const { return mFirst; }
    int32_t GetLast() const { return mLast; }
    // kNone past the ends.
    int32_t GetPrevious(int32_t entry) const { return mLinks[size_t(entry)].previous; }
    int32_t GetNext(int32_t entry) const { return mLinks[size_t(entry)].next; }
    // Whether a comes before b; only for linked entries.
    bool Before(int32_t a, int32_t b) const { return mLinks[size_t(a)].label < mLinks[size_t(b)].label; }

    // Takes the entry out of the order; it must be linked in again before anything reads it.
    void Unlink(int32_t entry);
    // Links the unlinked entries, in their order, as one block between
    // previous and next (neighbours in the order; kNone for an end). The
    // block's labels go next to next's with packHigh, else next to
    // previous's: the side a following block joins, so each takes only its own room.
    void LinkBlock(const std::vector<int32_t>& block, int32_t previous, int32_t next, bool packHigh);

private:
    struct Link {
        int32_t previous = kNone;
        int32_t next = kNone;
        uint64_t label = 0;  // 1 to kLabelLimit - 1; 0 is left for "before the first"
    };

    // New labels for the linked stretch first to last and its neighbours in
    // the smallest range around anchor (the label before the stretch) that can hold them.
    void Relabel(int32_t first, int32_t last, uint64_t anchor);

    std::vector<Link> mLinks;
    int32_t mFirst = kNone;
    int32_t mLast = kNone;
};

} // namespace KS
