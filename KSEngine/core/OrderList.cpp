#include "core/OrderList.h"

namespace KS {

namespace {

constexpr int kTopLevel = 62;
// Labels stay below 2^62, so a label plus a range never overflows.
constexpr uint64_t kLabelLimit = uint64_t(1) << kTopLevel;
// Room left between neighbours by Reset: 2^31 entries still fit under the limit.
constexpr uint64_t kInitialGap = uint64_t(1) << 20;
// A range of 2^i labels counts as sparse while it holds fewer than (2 / kSparseness)^i
// entries; between 1 and 2, trading labels used up against entries relabelled.
constexpr double kSparseness = 1.4;

} // namespace

void OrderList::Reset(int32_t count)
{
    mLinks.assign(size_t(count > 0 ? count : 0), Link());
    for (int32_t entry = 0; entry < count; ++entry) {
        Link& link = mLinks[size_t(entry)];
        link.previous = entry - 1;
        link.next = entry + 1 < count ? entry + 1 : kNone;
        link.label = uint64_t(entry + 1) * kInitialGap;
    }
    mFirst = count > 0 ? 0 : kNone;
    mLast = count > 0 ? count - 1 : kNone;
}

void OrderList::Unlink(int32_t entry)
{
    Link& link = mLinks[size_t(entry)];
    (link.previous != kNone ? mLinks[size_t(link.previous)].next : mFirst) = link.next;
    (link.next != kNone ? mLinks[size_t(link.next)].previous : mLast) = link.previous;
    link.previous = kNone;
    link.next = kNone;
}

void OrderList::LinkBlock(const std::vector<int32_t>& block, int32_t previous, int32_t next, bool packHigh)
{
    if (block.empty()) {
        return;
    }
    const uint64_t low = previous != kNone ? mLinks[size_t(previous)].label : 0;
    const uint64_t high = next != kNone ? mLinks[size_t(next)].label : kLabelLimit;
    int32_t before = previous;
    for (int32_t entry : block) {
        mLinks[size_t(entry)].previous = before;
        (before != kNone ? mLinks[size_t(before)].next : mFirst) = entry;
        before = entry;
    }
    mLinks[size_t(before)].next = next;
    (next != kNone ? mLinks[size_t(next)].previous : mLast) = before;

    const uint64_t size = block.size();
    if (high - low > size) {
        uint64_t label = packHigh ? high - size - 1 : low;
        for (int32_t entry : block) {
            mLinks[size_t(entry)].label = ++label;
        }
        return;
    }
    Relabel(block.front(), block.back(), low);
}

void OrderList::Relabel(int32_t first, int32_t last, uint64_t anchor)
{
    uint64_t count = 1;
    for (int32_t entry = first; entry != last; entry = mLinks[size_t(entry)].next) {
        ++count;
    }
    double room = 1.0;  // (2 / kSparseness)^level
    for (int level = 1; level <= kTopLevel; ++level) {
        room *= 2.0 / kSparseness;
        // The aligned range of 2^level labels holding the anchor; the entries
        // labelled inside it lie together around the stretch.
        const uint64_t span = uint64_t(1) << level;
        const uint64_t base = anchor & ~(span - 1);
        const uint64_t end = base + span;
        for (int32_t below = mLinks[size_t(first)].previous; below != kNone && mLinks[size_t(below)].label >= base;
             below = mLinks[size_t(first)].previous) {
            first = below;
            ++count;
        }
        for (int32_t above = mLinks[size_t(last)].next; above != kNone && mLinks[size_t(above)].label < end;
             above = mLinks[size_t(last)].next) {
            last = above;
            ++count;
        }
        // The whole label space takes any count an int32 can index.
        if (double(count) >= room && level < kTopLevel) {
            continue;
        }
        const uint64_t step = span / (count + 1);
        uint64_t label = base;
        for (int32_t entry = first;; entry = mLinks[size_t(entry)].next) {
            mLinks[size_t(entry)].label = (label += step);
            if (entry == last) {
                return;
            }
        }
    }
}

} // namespace KS
