#include "panes/ConnectedComponents.h"

#include "core/Log.h"

#include <algorithm>
#include <cstddef>

namespace KS {

namespace {

// A run of opaque pixels in one row, x0 to x1 inclusive.
struct Run {
    int32_t x0;
    int32_t x1;
};

// Union-find over runs whose roots are the lowest run of their set, so each
// run points at an earlier run of its region, or at itself when it is the
// region's first in scan order: the run holding the pixel a row-by-row scan
// meets first.
class RunSets {
public:
    explicit RunSets(size_t count) : mParent(count) {
        for (size_t r = 0; r < count; ++r)
            mParent[r] = int32_t(r);
    }
    int32_t Find(int32_t run) {
        while (mParent[size_t(run)] != run) {
            mParent[size_t(run)] = mParent[size_t(mParent[size_t(run)])];
            run = mParent[size_t(run)];
        }
        return run;
    }
    void Join(int32_t a, int32_t b) {
        a = Find(a);
        b = Find(b);
        if (a < b)
            mParent[size_t(b)] = a;
        else if (b < a)
            mParent[size_t(a)] = b;
    }
    // In scan order a run's parent is numbered already, so one pass numbers
    // every region as the scan meets it: afterwards each run holds its region.
    std::vector<int32_t>& Parents() { return mParent; }

private:
    std::vector<int32_t> mParent;
};

void AppendRuns(const uint8_t* alpha, int32_t width, std::vector<Run>& runs) {
    int32_t x = 0;
    while (x < width) {
        while (x < width && alpha[size_t(x) * 4] == 0)
            ++x;
        if (x == width)
            return;
        const int32_t start = x;
        while (x < width && alpha[size_t(x) * 4] != 0)
            ++x;
        runs.push_back({start, x - 1});
    }
}

// Joins each run of the row to the runs of the row above that share a column with it.
void JoinToRowAbove(const std::vector<Run>& runs, size_t above, size_t row, size_t end, RunSets& sets) {
    size_t i = above, j = row;
    while (i < row && j < end) {
        const Run& up = runs[i];
        const Run& here = runs[j];
        if (up.x1 >= here.x0 && here.x1 >= up.x0)
            sets.Join(int32_t(i), int32_t(j));
        if (up.x1 < here.x1)
            ++i;
        else
            ++j;
    }
}

} // namespace

bool labelConnectedComponents(const uint8_t* pixels, int32_t width, int32_t height,
                              std::vector<ConnectedComponent>& components) {
    if (!pixels || width <= 0 || height <= 0)
        return false;
    if (int64_t(width) * height > kMaxSheetPixels) {
        KS_ERROR("Sprite detection refused: %d by %d pixels is past the limit", width, height);
        return false;
    }
    // At most a run for every other pixel, and one a row: reserved, not
    // touched, so the list never moves while it grows.
    std::vector<Run> runs;
    runs.reserve(size_t(width / 2 + 1) * size_t(height));
    std::vector<size_t> rowStart(size_t(height) + 1, 0);
    for (int32_t y = 0; y < height; ++y) {
        rowStart[size_t(y)] = runs.size();
        AppendRuns(pixels + size_t(y) * size_t(width) * 4 + 3, width, runs);
    }
    rowStart[size_t(height)] = runs.size();

    RunSets sets(runs.size());
    for (int32_t y = 1; y < height; ++y)
        JoinToRowAbove(runs, rowStart[size_t(y) - 1], rowStart[size_t(y)], rowStart[size_t(y) + 1], sets);

    const size_t first = components.size();
    std::vector<int32_t>& region = sets.Parents();
    size_t roots = 0;
    for (size_t r = 0; r < runs.size(); ++r)
        roots += size_t(region[r]) == r;
    components.reserve(first + roots);
    for (int32_t y = 0; y < height; ++y) {
        for (size_t r = rowStart[size_t(y)]; r < rowStart[size_t(y) + 1]; ++r) {
            const Run& run = runs[r];
            if (size_t(region[r]) == r) {
                region[r] = int32_t(components.size() - first);
                components.push_back({region[r] + 1, run.x0, y, run.x1, y});
                continue;
            }
            region[r] = region[size_t(region[r])];
            ConnectedComponent& c = components[first + size_t(region[r])];
            c.minX = std::min(c.minX, run.x0);
            c.maxX = std::max(c.maxX, run.x1);
            c.maxY = y;
        }
    }
    return true;
}

} // namespace KS
