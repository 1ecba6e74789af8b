/*
 * Times path finding and flood filling on a large grid of random walls, each beside a hand-written
 * Dijkstra that serves as its yardstick. The four benchmarks share one world, built on first use,
 * with a grid, a start point and a list of targets, so their figures come from the same searches.
 * Each timed iteration goes through the whole target list and counts as kSearches items. The
 * hand-written versions copy the usable cells into a byte array before timing starts and index it
 * row by row, kSide cells to a row.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "components/NavigationGrid.h"
#include "core/Region.h"
#include "core/Vector2.h"

namespace {

constexpr int32_t kSide = 1024;       // cells per side, the largest grid, ring included
constexpr int32_t kObstacles = 6000;  // random walls of 1 to 12 cells a side
constexpr int32_t kSearches = 100;
constexpr float kThreshold = 0.5f;    // a walker of radius 0

// A 1024 x 1024 grid of one-unit cells with random rectangular walls, and
// 100 distinct usable target cells.
class NavigationBench {
public:
    NavigationBench()
    {
        // The ring takes one cell on each side, so the region spans 1024 - 2 = 1022 units and the
        // built grid comes to kSide cells a side. The walkable array below is sized by kSide and
        // has to match that.
        const float side = float(kSide - 2);
        mGrid.Build({KS::Region{{{0, 0}, {side, 0}, {side, side}, {0, side}}}}, 1.0f);
        std::vector<bool> walkable(size_t(kSide) * kSide, true);
        // The seed is fixed, so runs with the same standard library get the same walls, start and
        // targets and can be compared.
        std::mt19937 random(42);
        std::uniform_int_distribution<int32_t> place(0, kSide - 1);
        std::uniform_int_distribution<int32_t> size(1, 12);
        for (int32_t i = 0; i < kObstacles; ++i) {
            const int32_t column = place(random);
            const int32_t row = place(random);
            const int32_t width = size(random);
            const int32_t height = size(random);
            // Walls are cut off at the grid's edge: one at row 1020 with height 12 fills rows 1020
            // to 1023 only. Walls may overlap.
            for (int32_t y = row; y < std::min(row + height, kSide); ++y) {
                for (int32_t x = column; x < std::min(column + width, kSide); ++x) {
                    walkable[size_t(y) * kSide + size_t(x)] = false;
                }
            }
        }
        // The walls must be in the grid before the first FindUsable, or the start and the targets
        // could land inside one.
        mGrid.ComputeClearance(walkable);
        mStart = FindUsable(random, place);
        while (int32_t(mTargets.size()) < kSearches) {
            const KS::Vector2 target = FindUsable(random, place);
            // A target in the start's own cell is drawn again, so each search has to leave its
            // first cell.
            if (mGrid.GetCellAt(target) != mGrid.GetCellAt(mStart)) {
                mTargets.push_back(target);
            }
        }
    }

    KS::NavigationGrid& Grid() { return mGrid; }
    const KS::Vector2& Start() const { return mStart; }
    const std::vector<KS::Vector2>& Targets() const { return mTargets; }

private:
    // Draws random cells until one is passable at kThreshold, then returns its centre. The
    // generator comes by reference so that successive calls continue one sequence. It would loop
    // forever on a grid without a passable cell.
    KS::Vector2 FindUsable(std::mt19937& random, std::uniform_int_distribution<int32_t>& place) const
    {
        for (;;) {
            const int32_t cell = place(random) * kSide + place(random);
            if (mGrid.Passable(cell, kThreshold)) {
                return mGrid.GetCellCenter(cell);
            }
        }
    }

    KS::NavigationGrid mGrid;
    KS::Vector2 mStart;
    std::vector<KS::Vector2> mTargets;
};

// The static is built by the first caller. The benchmarks call this before their timed loops, so
// building the grid is not measured.
NavigationBench& Bench()
{
    static NavigationBench bench;
    return bench;
}

// 1 for each cell a walker of radius 0 may stand on, the floors' grid.
std::vector<uint8_t> UsableCells(const KS::NavigationGrid& grid)
{
    std::vector<uint8_t> usable(size_t(grid.GetCellCount()), 0);
    for (int32_t cell = 0; cell < grid.GetCellCount(); ++cell) {
        usable[size_t(cell)] = grid.Passable(cell, kThreshold) ? 1 : 0;
    }
    return usable;
}

// 100 paths from one start to 100 distinct targets: with four fields cached
// every search floods, then traces, smooths and resamples.
void BM_FindPath(benchmark::State& state)
{
    NavigationBench& bench = Bench();
    // Reused by all searches, so its storage can be kept from one to the next.
    std::vector<KS::Vector2> path;
    size_t points = 0;
    for (auto _ : state) {
        for (const KS::Vector2& target : bench.Targets()) {
            bench.Grid().FindPath(bench.Start(), target, 0.0f, false, path);
            // Summing the path lengths and handing the total to DoNotOptimize gives the results a
            // use, so the compiler can't drop them.
            points += path.size();
        }
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(state.iterations() * kSearches);
}
BENCHMARK(BM_FindPath)->Unit(benchmark::kMillisecond);

// Floor: a plain 8-neighbour Dijkstra with std::priority_queue from each
// target over the same usable cells, without the corner rule or a path.
void BM_FindPathFloor(benchmark::State& state)
{
    NavigationBench& bench = Bench();
    const KS::NavigationGrid& grid = bench.Grid();
    const int32_t count = grid.GetCellCount();
    const std::vector<uint8_t> usable = UsableCells(grid);
    int32_t offsets[8];
    for (int32_t k = 0; k < 8; ++k) {
        // Turns a column and row step into a step in the cell index: one column right and one row
        // up is -1024 + 1 = -1023.
        offsets[k] = KS::NEIGHBOR_Y[k] * kSide + KS::NEIGHBOR_X[k];
    }
    std::vector<float> distances;
    using Entry = std::pair<float, int32_t>;
    for (auto _ : state) {
        for (const KS::Vector2& target : bench.Targets()) {
            const int32_t source = grid.GetCellAt(target);
            distances.assign(size_t(count), KS::UNREACHED);
            distances[size_t(source)] = 0.0f;
            // std::greater puts the smallest pair on top: lowest cost first, then lowest cell
            // index among equal costs.
            std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
            queue.push({0.0f, source});
            while (!queue.empty()) {
                const auto [cost, cell] = queue.top();
                queue.pop();
                // A cell is pushed again whenever its distance improves, and the older entry stays
                // queued. If a cell was pushed at 5 and later at 4, the 4 is handled first and the
                // 5 is skipped here.
                if (cost > distances[size_t(cell)]) {
                    continue;
                }
                for (int32_t k = 0; k < 8; ++k) {
                    // There is no bounds check, so this relies on the outermost cells being
                    // unusable and never expanded. From cell 0 the step up and left would give
                    // index -1025.
                    const int32_t neighbor = cell + offsets[k];
                    const float value = cost + KS::NEIGHBOR_COST[k];
                    if (usable[size_t(neighbor)] != 0 && value < distances[size_t(neighbor)]) {
                        distances[size_t(neighbor)] = value;
                        queue.push({value, neighbor});
                    }
                }
            }
            benchmark::DoNotOptimize(distances.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSearches);
}
BENCHMARK(BM_FindPathFloor)->Unit(benchmark::kMillisecond);

// The engine's flood alone from each target, the part of a search the floor below measures.
void BM_Flood(benchmark::State& state)
{
    NavigationBench& bench = Bench();
    std::vector<float> distances;
    for (auto _ : state) {
        for (const KS::Vector2& target : bench.Targets()) {
            // Uses the same threshold as UsableCells, so the flood and its floor agree on which
            // cells count as usable.
            bench.Grid().FloodFromCell(bench.Grid().GetCellAt(target), kThreshold, distances);
            benchmark::DoNotOptimize(distances.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSearches);
}
BENCHMARK(BM_Flood)->Unit(benchmark::kMillisecond);

// Floor, the same work by the plainest means: the flood's 8-neighbour
// Dijkstra with its corner rule, over a usable-cell array, on the same heap
// (cost and cell packed into one key, std::push_heap and std::pop_heap) with
// the same skipping of stale entries.
void BM_FloodFloor(benchmark::State& state)
{
    NavigationBench& bench = Bench();
    const KS::NavigationGrid& grid = bench.Grid();
    const int32_t count = grid.GetCellCount();
    const std::vector<uint8_t> usable = UsableCells(grid);
    // Packs the cost's bits above the cell index, so comparing two integers orders by cost and
    // then by cell. This holds because non-negative floats sort like their bit patterns: 1.0f is
    // 0x3F800000 and 2.0f is 0x40000000. A negative cost would break the order.
    const auto key = [](float cost, int32_t cell) {
        return (uint64_t(std::bit_cast<uint32_t>(cost)) << 32) | uint32_t(cell);
    };
    std::vector<float> distances;
    std::vector<uint64_t> heap;
    const std::greater<uint64_t> later;
    for (auto _ : state) {
        for (const KS::Vector2& target : bench.Targets()) {
            const int32_t source = grid.GetCellAt(target);
            distances.assign(size_t(count), KS::UNREACHED);
            distances[size_t(source)] = 0.0f;
            // A single entry is already a valid heap, so no std::make_heap is needed.
            heap.assign(1, key(0.0f, source));
            while (!heap.empty()) {
                // Moves the smallest key to the back, where it is read and removed. Pop and push
                // must use the same comparison, or the heap order is lost.
                std::pop_heap(heap.begin(), heap.end(), later);
                const uint64_t top = heap.back();
                heap.pop_back();
                const int32_t cell = int32_t(uint32_t(top));
                const float cost = std::bit_cast<float>(uint32_t(top >> 32));
                if (cost > distances[size_t(cell)]) {
                    continue;
                }
                for (int32_t k = 0; k < 8; ++k) {
                    const int32_t neighbor = cell + KS::NEIGHBOR_Y[k] * kSide + KS::NEIGHBOR_X[k];
                    const float value = cost + KS::NEIGHBOR_COST[k];
                    // A diagonal step is allowed only if both cells it passes between are usable:
                    // going right and down needs the cell to the right and the cell below.
                    // Straight steps skip that test.
                    const bool diagonal = KS::NEIGHBOR_X[k] != 0 && KS::NEIGHBOR_Y[k] != 0;
                    if (value < distances[size_t(neighbor)] && usable[size_t(neighbor)] != 0 &&
                        (!diagonal || (usable[size_t(cell + KS::NEIGHBOR_X[k])] != 0 &&
                                       usable[size_t(cell + KS::NEIGHBOR_Y[k] * kSide)] != 0))) {
                        // The distance is lowered before the push, so the entry just made matches
                        // it and older ones for this cell become stale.
                        distances[size_t(neighbor)] = value;
                        heap.push_back(key(value, neighbor));
                        std::push_heap(heap.begin(), heap.end(), later);
                    }
                }
            }
            benchmark::DoNotOptimize(distances.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSearches);
}
BENCHMARK(BM_FloodFloor)->Unit(benchmark::kMillisecond);

} // namespace
