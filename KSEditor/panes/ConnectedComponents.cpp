#include "panes/ConnectedComponents.h"

#include "core/Log.h"

#include <algorithm>
#include <cstddef>

namespace KS {

bool labelConnectedComponents(const uint8_t* pixels, int32_t width, int32_t height,
                              std::vector<ConnectedComponent>& components) {
    if (!pixels || width <= 0 || height <= 0)
        return false;
    if (int64_t(width) * height > kMaxSheetPixels) {
        KS_ERROR("Sprite detection refused: %d by %d pixels is past the limit", width, height);
        return false;
    }
    // Runs of opaque pixels, row by row; a run joins every run of the row
    // above that it shares a column with (4-connected). Union-find keeps the
    // earliest run as a region's root, so regions come out in the order the
    // row-by-row scan meets their first pixel, as a flood fill from each new
    // seed would give them, at a cost that follows the runs and not the
    // flood's random walk over a dithered sheet.
    struct Run {
        int32_t x0, x1, y;
    };
    std::vector<Run> runs;
    std::vector<int32_t> parent;
    auto find = [&parent](int32_t run) {
        while (parent[size_t(run)] != run) {
            parent[size_t(run)] = parent[size_t(parent[size_t(run)])];
            run = parent[size_t(run)];
        }
        return run;
    };
    size_t above = 0, aboveEnd = 0; // the previous row's runs
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * size_t(width) * 4;
        const size_t rowStart = runs.size();
        size_t scan = above;
        for (int32_t x = 0; x < width;) {
            if (row[size_t(x) * 4 + 3] == 0) {
                ++x;
                continue;
            }
            const int32_t x0 = x;
            while (x < width && row[size_t(x) * 4 + 3] != 0)
                ++x;
            const int32_t run = int32_t(runs.size());
            runs.push_back({x0, x - 1, y});
            parent.push_back(run);
            while (scan < aboveEnd && runs[scan].x1 < x0)
                ++scan;
            for (size_t other = scan; other < aboveEnd && runs[other].x0 <= x - 1; ++other) {
                const int32_t a = find(run), b = find(int32_t(other));
                if (a != b)
                    parent[size_t(std::max(a, b))] = std::min(a, b);
            }
        }
        above = rowStart;
        aboveEnd = runs.size();
    }
    std::vector<int32_t> componentOf(runs.size(), -1);
    for (size_t i = 0; i < runs.size(); ++i) {
        const size_t root = size_t(find(int32_t(i)));
        const Run& r = runs[i];
        if (componentOf[root] < 0) {
            componentOf[root] = int32_t(components.size());
            components.push_back({int32_t(components.size()) + 1, r.x0, r.y, r.x1, r.y});
        }
        ConnectedComponent& c = components[size_t(componentOf[root])];
        c.minX = std::min(c.minX, r.x0);
        c.maxX = std::max(c.maxX, r.x1);
        c.minY = std::min(c.minY, r.y);
        c.maxY = std::max(c.maxY, r.y);
    }
    return true;
}

} // namespace KS
