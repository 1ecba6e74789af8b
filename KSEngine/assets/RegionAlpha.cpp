/*
 * Outlines one shape of an image as a polygon for a region, a pixel being filled when its alpha is
 * not zero. BoundaryTracer walks clockwise around the shape holding the first filled pixel in row
 * order, Simplify thins the chain, and GenerateRegionAlpha moves the points to the image's centre
 * with y upward. Holes and other separate shapes are not outlined. The walk relies on the step
 * tables and DeltaToTestIndex using the same numbering of the eight neighbours.
 */
#include "assets/RegionAlpha.h"

#include <cmath>
#include <vector>

#include "assets/ImageAsset.h"
#include "core/ByteOrder.h"

namespace KS {

namespace {

// Neighbour offsets clockwise from straight up, with y growing downward: 2 is right, 4 down, 6
// left.
constexpr int32_t kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr float kMinTwiceArea = 20.0f;  // corners spanning less than 10 square pixels go

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point& other) const = default;
};

class BoundaryTracer {
public:
    BoundaryTracer(const uint32_t* pixels, int32_t width, int32_t height)
        : mPixels(pixels), mWidth(width), mHeight(height)
    {
    }

    std::vector<Point> Trace() const
    {
        std::vector<Point> chain;
        Point start;
        if (!FindStart(start)) {
            return chain;
        }
        chain.push_back(start);
        // Every boundary pixel is entered at most once from each of its 8
        // neighbours, so a longer chain can only be a loop that never closes.
        const size_t limit = 8 * size_t(mWidth) * size_t(mHeight) + 8;
        Point current = start;
        // The start is the first filled pixel in row order, so its left neighbour is empty and the
        // search can begin there.
        int32_t direction = 6;
        bool haveFirstStep = false;
        Point firstStep;
        while (chain.size() <= limit) {
            Point next;
            Point back;
            if (!FindNext(current, direction, next, back)) {
                break;  // an isolated pixel
            }
            if (next == start && next.x - back.x > 0) {
                break;  // re-entering the start from its left, as the trace first left it
            }
            // Two pixels side by side end here: the walk goes right, comes back from below and
            // would go right again, leaving a chain of two.
            if (current == start && haveFirstStep && next == firstStep) {
                // The first step would repeat: a shape never re-entered from
                // the left. The start closes the outline as it did the other.
                chain.pop_back();
                break;
            }
            if (!haveFirstStep) {
                firstStep = next;
                haveFirstStep = true;
            }
            chain.push_back(next);
            direction = DeltaToTestIndex(next.x - back.x, next.y - back.y);
            current = next;
        }
        return chain;
    }

private:
    bool Filled(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < mWidth && y < mHeight && (mPixels[size_t(y) * size_t(mWidth) + size_t(x)] >> 24) != 0;
    }
    bool FindStart(Point& start) const
    {
        for (int32_t y = 0; y < mHeight; ++y) {
            for (int32_t x = 0; x < mWidth; ++x) {
                if (Filled(x, y)) {
                    start = {x, y};
                    return true;
                }
            }
        }
        return false;
    }
    // Tries the eight neighbours clockwise from direction. back receives the position examined
    // just before the hit, an empty one because the caller starts at an empty neighbour.
    bool FindNext(const Point& current, int32_t direction, Point& next, Point& back) const
    {
        Point examined = current;
        for (int32_t k = 0; k < 8; ++k) {
            Point at = current;
            if (IsAdjacentPixelFilled(mPixels, mWidth, mHeight, at.x, at.y, (direction + k) % 8)) {
                next = at;
                back = examined;
                return true;
            }
            examined = at;
        }
        return false;
    }

    const uint32_t* mPixels;
    int32_t mWidth;
    int32_t mHeight;
};

// Passes that drop the middle of every nearly straight or tiny triple until a
// pass drops nothing. The list is linked so a pass is linear.
std::vector<Point> Simplify(const std::vector<Point>& chain)
{
    size_t count = chain.size();
    if (count < 4) {
        return chain;
    }
    std::vector<size_t> next(count);
    for (size_t i = 0; i < count; ++i) {
        next[i] = i + 1 < count ? i + 1 : 0;
    }
    bool removed = true;
    // A small shape can shrink to its first point alone, as a 2 x 2 block does.
    while (removed && count > 1) {
        removed = false;
        size_t a = 0;  // the first point is never removed
        // Whether b is dropped or kept, a stands at place i of the shrinking list, so b at place i
        // + 1 never wraps round to the first point, though c can.
        for (size_t i = 0; i + 1 < count; ++i) {
            const size_t b = next[a];
            const size_t c = next[b];
            const float ax = float(chain[a].x);
            const float ay = float(chain[a].y);
            // Twice the signed area of the triangle a, b, c: (0,0), (6,0), (6,6) gives -36 and
            // keeps b, while (0,0), (4,0), (4,4) gives -16 and drops it.
            const float cross = (ay - float(chain[b].y)) * (ax - float(chain[c].x)) -
                                (ax - float(chain[b].x)) * (ay - float(chain[c].y));
            if (std::fabs(cross) < kMinTwiceArea) {
                next[a] = c;
                --count;
                removed = true;
                // Going on from c means one pass never drops two neighbouring points.
                a = c;
            } else {
                a = b;
            }
        }
    }
    std::vector<Point> kept;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        kept.push_back(chain[at]);
        at = next[at];
    }
    return kept;
}

} // namespace

// x and y are moved even when the answer is false, which FindNext needs to remember the last empty
// neighbour. A direction outside 0 to 7 tests the pixel itself.
bool IsAdjacentPixelFilled(const uint32_t* pixels, int32_t width, int32_t height, int32_t& x, int32_t& y,
                           int32_t direction)
{
    if (direction >= 0 && direction < 8) {
        x += kStepX[direction];
        y += kStepY[direction];
    }
    return pixels != nullptr && x >= 0 && y >= 0 && x < width && y < height &&
           (pixels[size_t(y) * size_t(width) + size_t(x)] >> 24) != 0;
}

// Takes the entered pixel minus the empty one examined before it and returns the direction back to
// the empty one. Entered (1,1) and empty (2,1) give dx -1, so 2, right.
int32_t DeltaToTestIndex(int32_t dx, int32_t dy)
{
    if (dx > 0) {
        return 6;
    }
    if (dx < 0) {
        return 2;
    }
    return dy < 0 ? 4 : 0;
}

void GenerateRegionAlpha(const Handle<ImageAsset>& image, Region& region)
{
    // An invalid handle leaves the region as it was, while an image without usable pixels clears
    // its points.
    if (!image.Valid()) {
        return;
    }
    const ImageAsset::Image& level = image->GetImage();
    std::vector<Point> chain;
    if (level.pixels != nullptr && level.channels == 4 && level.width > 0 && level.height > 0) {
        std::vector<uint32_t> words(size_t(level.width) * size_t(level.height));
        for (size_t i = 0; i < words.size(); ++i) {
            words[i] = LoadLittleEndian32(level.pixels + i * 4);
        }
        chain = Simplify(BoundaryTracer(words.data(), level.width, level.height).Trace());
    }
    region.points.clear();
    // The centre is rounded to whole pixels, halves away from zero: width 5 gives 3. In a 64 x 32
    // image, pixel (0,0) becomes (-32, 16).
    const float cx = std::round(float(level.width) * 0.5f);
    const float cy = std::round(float(level.height) * 0.5f);
    for (const Point& point : chain) {
        region.points.push_back({float(point.x) - cx, -(float(point.y) - cy)});
    }
}

} // namespace KS
