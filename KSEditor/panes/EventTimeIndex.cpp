/*
 * Keeps a row's events sorted by time so that two binary searches count those in a span.
 */
#include "panes/EventTimeIndex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace KS {

void EventTimeIndex::Build(const std::vector<float>& times, const std::vector<bool>& removed) {
    mEntries.clear();
    for (size_t i = 0; i < times.size(); ++i)
        if (std::isfinite(times[i]) && !(i < removed.size() && removed[i]))
            mEntries.push_back({times[i], int(i)});
    // NaN was dropped above because it would break this ordering; equal times keep their event
    // order.
    std::stable_sort(mEntries.begin(), mEntries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
}

EventTimeIndex::Count EventTimeIndex::CountIn(float start, float length) const {
    Count result;
    const float end = start + length;
    // Also catches a NaN start or length.
    if (!(end > start))
        return result;
    auto before = [](const Entry& e, float t) { return e.time < t; };
    const auto from = std::lower_bound(mEntries.begin(), mEntries.end(), start, before);
    const auto to = std::lower_bound(from, mEntries.end(), end, before);
    result.count = int(to - from);
    // Time order is not index order, so the lowest index needs a scan: times {2, 1} in [1, 3) give
    // first 0.
    for (auto it = from; it != to; ++it)
        result.first = result.first < 0 ? it->index : std::min(result.first, it->index);
    return result;
}

} // namespace KS
