#include "panes/ConnectedComponents.h"

#include "core/Log.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace KS {

namespace {

// Labels handed to runs as the scan meets them, one for each run that
// touches none above, joined as rows meet: union-find whose roots are the
// lowest label of their set. A region's first run in scan order gets its
// lowest label, so the roots in label order are the regions in scan order.
// Each label keeps the bounds of its own runs until the roots take them.
class RegionLabels {
public:
    explicit RegionLabels(size_t expected) {
        mParent.reserve(expected);
        mBounds.reserve(expected);
    }
    int32_t New(int32_t x0, int32_t x1, int32_t y) {
        mParent.push_back(int32_t(mParent.size()));
        mBounds.push_back({0, x0, y, x1, y});
        return mParent.back();
    }
    void Widen(int32_t label, int32_t x0, int32_t x1, int32_t y) { Widen(mBounds[size_t(label)], x0, x1, y); }
    void Join(int32_t a, int32_t b) {
        a = Find(a);
        b = Find(b);
        if (a < b)
            mParent[size_t(b)] = a;
        else if (b < a)
            mParent[size_t(a)] = b;
    }
    // Appends one component per root, in label order.
    void Emit(std::vector<ConnectedComponent>& out) {
        // In label order a label's parent is lower, so its root is known already.
        size_t roots = 0;
        for (size_t l = 0; l < mParent.size(); ++l) {
            const int32_t root = mParent[size_t(mParent[l])];
            mParent[l] = root;
            if (size_t(root) == l) {
                ++roots;
                continue;
            }
            const ConnectedComponent& from = mBounds[l];
            Widen(mBounds[size_t(root)], from.minX, from.maxX, from.maxY);
        }
        out.reserve(out.size() + roots);
        int32_t label = 0;
        for (size_t l = 0; l < mParent.size(); ++l) {
            if (size_t(mParent[l]) != l)
                continue;
            out.push_back(mBounds[l]);
            out.back().label = ++label;
        }
    }

private:
    // A root's first row is its region's, as its label is the lowest.
    static void Widen(ConnectedComponent& b, int32_t x0, int32_t x1, int32_t y) {
        b.minX = std::min(b.minX, x0);
        b.maxX = std::max(b.maxX, x1);
        b.maxY = std::max(b.maxY, y);
    }
    int32_t Find(int32_t label) {
        while (mParent[size_t(label)] != label) {
            mParent[size_t(label)] = mParent[size_t(mParent[size_t(label)])];
            label = mParent[size_t(label)];
        }
        return label;
    }

    std::vector<int32_t> mParent;
    std::vector<ConnectedComponent> mBounds; // label unset till emitted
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
// start in the words before each, so a column finds its run by counting;
// and its runs with their labels.
class RowBits {
public:
    explicit RowBits(size_t words) : mOpaque(words), mStarts(words), mStartsBefore(words) {}

    // Reads a row's runs, unlabelled.
    void Read(const uint8_t* alpha, int32_t width) {
        const size_t words = mOpaque.size();
        for (size_t w = 0; w < words; ++w) {
            const int32_t x0 = int32_t(w) * 64, count = std::min(64, width - x0);
            uint64_t bits = 0;
            for (int32_t i = 0; i < count; ++i)
                bits |= uint64_t(alpha[size_t(x0 + i) * 4] != 0) << i;
            mOpaque[w] = bits;
        }
        mRuns.clear();
        uint64_t carry = 0;
        size_t ends = 0;
        int32_t before = 0;
        for (size_t w = 0; w < words; ++w) {
            const uint64_t bits = mOpaque[w];
            mStarts[w] = bits & ~((bits << 1) | carry);
            mStartsBefore[w] = before;
            before += CountBits(mStarts[w]);
            carry = bits >> 63;
            for (uint64_t s = mStarts[w]; s != 0; s &= s - 1)
                mRuns.push_back({int32_t(w) * 64 + std::countr_zero(s), 0, -1});
            const uint64_t next = w + 1 < words ? mOpaque[w + 1] & 1 : 0;
            for (uint64_t e = bits & ~((bits >> 1) | (next << 63)); e != 0; e &= e - 1)
                mRuns[ends++].x1 = int32_t(w) * 64 + std::countr_zero(e);
        }
    }

    // Each run takes the label of a run above it shares a column with, the
    // others it meets joined to it (one meeting where each stretch of shared
    // columns begins); a run meeting none gets a new label, in column order.
    void LabelBelow(const RowBits* above, int32_t y, RegionLabels& labels) {
        if (above) {
            uint64_t carry = 0;
            for (size_t w = 0; w < mOpaque.size(); ++w) {
                const uint64_t shared = mOpaque[w] & above->mOpaque[w];
                for (uint64_t s = shared & ~((shared << 1) | carry); s != 0; s &= s - 1) {
                    const int i = std::countr_zero(s);
                    int32_t& mine = mRuns[size_t(RunAt(w, i))].label;
                    const int32_t theirs = above->mRuns[size_t(above->RunAt(w, i))].label;
                    if (mine < 0)
                        mine = theirs;
                    else
                        labels.Join(mine, theirs);
                }
                carry = shared >> 63;
            }
        }
        for (Run& run : mRuns) {
            if (run.label < 0)
                run.label = labels.New(run.x0, run.x1, y);
            else
                labels.Widen(run.label, run.x0, run.x1, y);
        }
    }

private:
    struct Run {
        int32_t x0, x1, label;
    };

    // The row's run holding the opaque column at bit i of word w.
    int32_t RunAt(size_t w, int i) const {
        const uint64_t upTo = i == 63 ? ~uint64_t(0) : (uint64_t(2) << i) - 1;
        return mStartsBefore[w] + CountBits(mStarts[w] & upTo) - 1;
    }

    std::vector<uint64_t> mOpaque;
    std::vector<uint64_t> mStarts;
    std::vector<int32_t> mStartsBefore;
    std::vector<Run> mRuns;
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
    // Room for a label every 8 pixels (a noise sheet needs one every 12):
    // past it the lists double.
    RegionLabels labels(size_t(width) * size_t(height) / 8 + 1);
    const size_t words = (size_t(width) + 63) / 64;
    RowBits above(words), row(words);
    for (int32_t y = 0; y < height; ++y) {
        row.Read(pixels + size_t(y) * size_t(width) * 4 + 3, width);
        row.LabelBelow(y > 0 ? &above : nullptr, y, labels);
        std::swap(above, row);
    }
    labels.Emit(components);
    return true;
}

} // namespace KS
