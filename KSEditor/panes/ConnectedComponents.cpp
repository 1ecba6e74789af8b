#include "panes/ConnectedComponents.h"

#include "core/Log.h"

#include <algorithm>
#include <bit>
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
    explicit RunSets(size_t capacity) { mParent.reserve(capacity); }
    void Add() { mParent.push_back(int32_t(mParent.size())); }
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

// Counted in the word itself: without a popcount instruction in the target
// std::popcount becomes a library call per word.
int32_t CountBits(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return int32_t((x * 0x0101010101010101u) >> 56);
}

// One row as bits, 64 columns a word (bit i of word w is column 64w + i):
// its opaque pixels, the columns where its runs start, and the runs that
// start in the words before each, so a column finds its run by counting.
class RowBits {
public:
    explicit RowBits(size_t words) : mOpaque(words), mStarts(words), mStartsBefore(words) {}

    // Reads the row and appends its runs, and a set for each.
    void Read(const uint8_t* alpha, int32_t width, std::vector<Run>& runs, RunSets& sets) {
        mFirst = runs.size();
        const size_t words = mOpaque.size();
        for (size_t w = 0; w < words; ++w) {
            const int32_t x0 = int32_t(w) * 64, count = std::min(64, width - x0);
            uint64_t bits = 0;
            for (int32_t i = 0; i < count; ++i)
                bits |= uint64_t(alpha[size_t(x0 + i) * 4] != 0) << i;
            mOpaque[w] = bits;
        }
        uint64_t carry = 0;
        size_t ends = mFirst;
        int32_t before = 0;
        for (size_t w = 0; w < words; ++w) {
            const uint64_t bits = mOpaque[w];
            mStarts[w] = bits & ~((bits << 1) | carry);
            mStartsBefore[w] = before;
            before += CountBits(mStarts[w]);
            carry = bits >> 63;
            for (uint64_t s = mStarts[w]; s != 0; s &= s - 1) {
                runs.push_back({int32_t(w) * 64 + std::countr_zero(s), 0});
                sets.Add();
            }
            const uint64_t next = w + 1 < words ? mOpaque[w + 1] & 1 : 0;
            for (uint64_t e = bits & ~((bits >> 1) | (next << 63)); e != 0; e &= e - 1)
                runs[ends++].x1 = int32_t(w) * 64 + std::countr_zero(e);
        }
    }

    // Joins each run to the runs of the row above that share a column with it:
    // one join where each stretch of shared columns begins.
    void JoinTo(const RowBits& above, RunSets& sets) const {
        uint64_t carry = 0;
        for (size_t w = 0; w < mOpaque.size(); ++w) {
            const uint64_t shared = mOpaque[w] & above.mOpaque[w];
            for (uint64_t s = shared & ~((shared << 1) | carry); s != 0; s &= s - 1) {
                const int i = std::countr_zero(s);
                sets.Join(above.RunAt(w, i), RunAt(w, i));
            }
            carry = shared >> 63;
        }
    }

private:
    // The run holding the opaque column at bit i of word w.
    int32_t RunAt(size_t w, int i) const {
        const uint64_t upTo = i == 63 ? ~uint64_t(0) : (uint64_t(2) << i) - 1;
        return int32_t(mFirst) + mStartsBefore[w] + CountBits(mStarts[w] & upTo) - 1;
    }

    std::vector<uint64_t> mOpaque;
    std::vector<uint64_t> mStarts;
    std::vector<int32_t> mStartsBefore;
    size_t mFirst = 0;
};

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
    const size_t most = size_t(width / 2 + 1) * size_t(height);
    std::vector<Run> runs;
    runs.reserve(most);
    RunSets sets(most);
    std::vector<size_t> rowStart(size_t(height) + 1, 0);
    const size_t words = (size_t(width) + 63) / 64;
    RowBits above(words), row(words);
    for (int32_t y = 0; y < height; ++y) {
        rowStart[size_t(y)] = runs.size();
        row.Read(pixels + size_t(y) * size_t(width) * 4 + 3, width, runs, sets);
        if (y > 0)
            row.JoinTo(above, sets);
        std::swap(above, row);
    }
    rowStart[size_t(height)] = runs.size();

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
