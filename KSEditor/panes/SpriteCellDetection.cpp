/*
 * Cuts a sheet's pixels into sprite rectangles in stages that edit two lists in place: regions big
 * enough to stand alone, and smaller fragments. DetectSpriteCells fills both from the connected
 * components, then merges, absorbs and groups in that order, because each stage works on
 * rectangles the one before has grown or left over. The stages share one scheme: an item's list
 * position is its id in a bucket grid, merged-away items are marked dead in a parallel array, and
 * KeepAlive closes the gaps last, so ids stay valid while a stage runs.
 */
#include "panes/SpriteCellDetection.h"

#include "panes/CellBucketGrid.h"
#include "panes/ConnectedComponents.h"

#include <cstddef>
#include <algorithm>
#include <climits>

namespace KS {

namespace {

constexpr int32_t kMinCellSide = 4;  // pixels, for a region or a group to be a sprite
constexpr int64_t kGroupGap = 6;     // pixels between fragments of one sprite

bool TouchesOrContains(const ImImageSpriteCell& inner, const ImImageSpriteCell& outer) {
    return inner.IsCellInside(outer) || inner.IsOverlapping(outer);
}

// Both axes must be within the gap, so diagonal neighbours count; overlapping spans give negative
// distances and pass. With b at x 0 and width 3, a cell at x 9 is 9 - 3 = 6 away and joins, one at
// x 10 does not. The sums are 64-bit so that a far edge cannot overflow.
bool WithinGroupGap(const ImImageSpriteCell& a, const ImImageSpriteCell& b) {
    return int64_t(a.x) - (int64_t(b.x) + b.width) <= kGroupGap && int64_t(b.x) - (int64_t(a.x) + a.width) <= kGroupGap &&
           int64_t(a.y) - (int64_t(b.y) + b.height) <= kGroupGap &&
           int64_t(b.y) - (int64_t(a.y) + a.height) <= kGroupGap;
}

// The lowest live id in targets whose cell the probe lies in or overlaps, skipping skip; -1 for none.
int32_t FirstTouching(CellBucketGrid& grid, const std::vector<ImImageSpriteCell>& targets,
                      const std::vector<char>& alive, const ImImageSpriteCell& probe, int32_t skip) {
    // Starts above any real id. The visit runs on after a hit and keeps the minimum, so the result
    // does not depend on the order in which buckets yield ids.
    int32_t first = INT32_MAX;
    grid.Visit(probe.x, probe.y, int64_t(probe.x) + probe.width, int64_t(probe.y) + probe.height, [&](int32_t id) {
        if (!alive[size_t(id)])
            return false;
        if (id != skip && id < first && TouchesOrContains(probe, targets[size_t(id)]))
            first = id;
        return true;
    });
    return first == INT32_MAX ? -1 : first;
}

void GrowInto(CellBucketGrid& grid, std::vector<ImImageSpriteCell>& cells, int32_t target,
              const ImImageSpriteCell& other) {
    // The grid needs the old rectangle as well as the new one, so it is copied before the merge
    // overwrites it.
    const ImImageSpriteCell before = cells[size_t(target)];
    cells[size_t(target)].MergeCells(other);
    grid.Grow(target, before, cells[size_t(target)]);
}

// Compacts in place and keeps the order; kept never passes i, so no item is overwritten before it
// has been read.
template <typename T> void KeepAlive(std::vector<T>& items, const std::vector<char>& alive) {
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (alive[i])
            items[kept++] = items[i];
    items.resize(kept);
}

// One pass from the last cell down: each goes into the first other cell it lies in or overlaps.
void MergeOverlappingCells(std::vector<ImImageSpriteCell>& cells, int32_t width, int32_t height) {
    CellBucketGrid grid(width, height);
    std::vector<char> alive(cells.size(), 1);
    for (size_t i = 0; i < cells.size(); ++i)
        grid.Add(int32_t(i), cells[i]);
    // A target with a lower index is visited later with its grown rectangle and can merge onward.
    // One already passed is not probed again, though lower cells can still go into it.
    for (size_t i = cells.size(); i-- > 0;) {
        const int32_t target = FirstTouching(grid, cells, alive, cells[i], int32_t(i));
        if (target < 0)
            continue;
        GrowInto(grid, cells, target, cells[i]);
        alive[i] = 0;
    }
    KeepAlive(cells, alive);
}

void AbsorbFragmentsIntoCells(std::vector<ImImageSpriteCell>& cells, std::vector<ImImageSpriteCell>& fragments,
                              int32_t width, int32_t height) {
    if (cells.empty())
        return;
    CellBucketGrid grid(width, height);
    // No cell dies in this stage; the array is there because FirstTouching asks for one.
    const std::vector<char> cellAlive(cells.size(), 1);
    std::vector<char> fragmentAlive(fragments.size(), 1);
    for (size_t i = 0; i < cells.size(); ++i)
        grid.Add(int32_t(i), cells[i]);
    for (size_t f = fragments.size(); f-- > 0;) {
        // The grid holds cells alone, so there is no id to skip. Cells grow as they absorb, so a
        // later fragment may touch a cell that it did not touch at the start.
        const int32_t target = FirstTouching(grid, cells, cellAlive, fragments[f], -1);
        if (target < 0)
            continue;
        GrowInto(grid, cells, target, fragments[f]);
        fragmentAlive[f] = 0;
    }
    KeepAlive(fragments, fragmentAlive);
}

// Merges fragments within the gap until no two groups are: merging only
// brings more pairs within it, so any order ends in the same groups, each
// kept where its first fragment stood.
void GroupFragments(std::vector<ImImageSpriteCell>& groups, int32_t width, int32_t height) {
    CellBucketGrid grid(width, height);
    std::vector<char> alive(groups.size(), 1);
    // The probe that last took each id, so an id listed in several buckets
    // is taken once without marking it dead before the survivor is known.
    std::vector<int32_t> takenBy(groups.size(), -1);
    int32_t probes = 0;
    std::vector<int32_t> pending;
    std::vector<int32_t> near;
    for (size_t i = 0; i < groups.size(); ++i) {
        grid.Add(int32_t(i), groups[i]);
        // Pushed in reverse so that the stack pops fragment 0 first.
        pending.push_back(int32_t(groups.size() - 1 - i));
    }
    while (!pending.empty()) {
        const int32_t g = pending.back();
        pending.pop_back();
        // An id can still be waiting here after another probe merged it away.
        if (!alive[size_t(g)])
            continue;
        const ImImageSpriteCell probe = groups[size_t(g)];
        // A fresh number for each probe makes all older takenBy marks stale at once, so the array
        // needs no clearing; the initial -1 matches no probe.
        const int32_t probeNumber = probes++;
        near.clear();
        grid.Visit(int64_t(probe.x) - kGroupGap, int64_t(probe.y) - kGroupGap,
                   int64_t(probe.x) + probe.width + kGroupGap, int64_t(probe.y) + probe.height + kGroupGap,
                   [&](int32_t id) {
                       if (!alive[size_t(id)])
                           return false;
                       if (id != g && takenBy[size_t(id)] != probeNumber && WithinGroupGap(probe, groups[size_t(id)])) {
                           near.push_back(id);
                           takenBy[size_t(id)] = probeNumber;
                       }
                       return true;
                   });
        if (near.empty())
            continue;
        near.push_back(g);
        // The lowest id survives, which keeps the group at its first fragment's place in the list.
        const int32_t survivor = *std::min_element(near.begin(), near.end());
        ImImageSpriteCell merged = groups[size_t(survivor)];
        for (int32_t id : near) {
            merged.MergeCells(groups[size_t(id)]);
            alive[size_t(id)] = 0;
        }
        alive[size_t(survivor)] = 1;
        const ImImageSpriteCell before = groups[size_t(survivor)];
        groups[size_t(survivor)] = merged;
        grid.Grow(survivor, before, merged);
        // The grown rectangle may now reach more fragments, so it is probed again. One-pixel
        // fragments at x 0, 7 and 14 in a row: the first takes the second (gap 6) but not the
        // third (gap 13); the merged width of 8 then brings the third within 6. Each merge kills
        // at least one id, so the loop ends.
        pending.push_back(survivor);
    }
    KeepAlive(groups, alive);
}

} // namespace

void DetectSpriteCells(const uint8_t* pixels, int32_t width, int32_t height, std::vector<ImImageSpriteCell>& out) {
    std::vector<ConnectedComponent> components;
    if (!labelConnectedComponents(pixels, width, height, components))
        return;
    std::vector<ImImageSpriteCell> cells;
    std::vector<ImImageSpriteCell> fragments;
    size_t large = 0;
    // Component bounds are inclusive, hence the + 1: minX 2 and maxX 5 make a width of 4. The test
    // must match the one that splits the lists below, or the reserved sizes would be off.
    for (const ConnectedComponent& c : components)
        large += c.maxX - c.minX + 1 >= kMinCellSide && c.maxY - c.minY + 1 >= kMinCellSide;
    cells.reserve(large);
    fragments.reserve(components.size() - large);
    for (const ConnectedComponent& c : components) {
        // Both sides have to reach the minimum, so a 3 by 20 region starts as a fragment. It can
        // still end up in a cell or a group, but alone it is dropped by the last loop.
        const ImImageSpriteCell cell{c.minX, c.minY, c.maxX - c.minX + 1, c.maxY - c.minY + 1, 0};
        (cell.width >= kMinCellSide && cell.height >= kMinCellSide ? cells : fragments).push_back(cell);
    }
    MergeOverlappingCells(cells, width, height);
    AbsorbFragmentsIntoCells(cells, fragments, width, height);
    GroupFragments(fragments, width, height);
    out.insert(out.end(), cells.begin(), cells.end());
    for (const ImImageSpriteCell& group : fragments)
        if (group.width >= kMinCellSide && group.height >= kMinCellSide)
            out.push_back(group);
}

} // namespace KS
