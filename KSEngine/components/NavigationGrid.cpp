/*
 * Turns a set of regions into a grid of cells and finds paths across it. Build marks the cells
 * whose centres lie in a region and gives each a clearance, its distance in cells to the nearest
 * unwalkable one. FindPath turns the walker's radius into a clearance threshold, floods distances
 * out from the target's cell, walks them downhill from the start, then smooths, resamples and, on
 * request, shifts the points away from walls. An unwalkable ring around the grid lets the inner
 * loops read neighbours without bounds checks. Target floods stay in a small cache that Clear
 * empties.
 */
#include "components/NavigationGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>

namespace KS {

namespace {

constexpr float kDiagonal = 1.4142135f;
constexpr float kRadiusZeroThreshold = 0.5f;

float Length(const Vector2& v)
{
    return std::sqrt(v.LengthSquared());
}

bool IsDiagonal(int32_t k)
{
    return NEIGHBOR_X[k] != 0 && NEIGHBOR_Y[k] != 0;
}

// Non-negative floats order like their bit patterns, so a cost and a cell
// pack into one integer key that orders by cost, then by lower cell.
uint64_t HeapKey(float cost, int32_t cell)
{
    return (uint64_t(std::bit_cast<uint32_t>(cost)) << 32) | uint32_t(cell);
}

// Positive thresholds keep every search off the unwalkable ring.
float UsableThreshold(float threshold)
{
    return threshold > 0.0f ? threshold : kRadiusZeroThreshold;
}

} // namespace

// ---------------------------------------------------------------------------
// Building

void NavigationGrid::Clear()
{
    mOrigin = Vector2::ZERO;
    mCellSize = 0.0f;
    mWidth = 0;
    mHeight = 0;
    // Swapping with an empty vector gives the memory back, which clear() would not do. The cached
    // floods go too, since their cell indices mean nothing in another grid.
    std::vector<float>().swap(mClearance);
    std::vector<DistanceField>().swap(mCache);
    mNextSlot = 0;
}

int32_t NavigationGrid::Build(const std::vector<Region>& regions, float cellSize)
{
    // Cleared before any check, so a build that is refused leaves an empty grid, on which FindPath
    // returns false.
    Clear();
    if (regions.empty()) {
        return kNothingToBuild;
    }
    struct Box {
        const Region* region;
        Vector2 low;
        Vector2 high;
    };
    std::vector<Box> boxes;
    Vector2 minimum;
    Vector2 maximum;
    for (const Region& region : regions) {
        if (region.points.empty()) {
            continue;
        }
        Box& box = boxes.emplace_back(Box{&region, {}, {}});
        region.GetExtents(box.low, box.high);
        const bool first = boxes.size() == 1;
        // The first box sets the extents outright; merging it with the starting values could
        // stretch the grid to a point that no region covers.
        minimum = first ? box.low : Vector2{std::min(minimum.x, box.low.x), std::min(minimum.y, box.low.y)};
        maximum = first ? box.high : Vector2{std::max(maximum.x, box.high.x), std::max(maximum.y, box.high.y)};
    }
    // Written as a negated comparison so that a cell size that is not a number is refused along
    // with zero and negative ones.
    if (boxes.empty() || !(cellSize > 0.0f)) {
        return kNothingToBuild;
    }
    // The 2 adds one ring cell on each side: an extent of 10 with cells of 4 gives 3 + 2 = 5
    // columns. The count stays in double until it has passed the limit, so a huge extent cannot
    // overflow an integer.
    const double columns = std::ceil((double(maximum.x) - double(minimum.x)) / double(cellSize)) + 2.0;
    const double rows = std::ceil((double(maximum.y) - double(minimum.y)) / double(cellSize)) + 2.0;
    // Also refuses extents that are not numbers.
    if (!(columns * rows <= kMaximumCells)) {
        return kTooLarge;
    }
    // Moving the origin out by one cell puts the regions' lowest corner at the start of column 1
    // and row 1, which leaves column 0 and row 0 to the ring.
    mOrigin = minimum - Vector2{cellSize, cellSize};
    mCellSize = cellSize;
    mWidth = int32_t(columns);
    mHeight = int32_t(rows);
    // With the full size reserved, adding a field never moves the ones already cached, so pointers
    // to them stay valid while the cache fills.
    mCache.reserve(kCacheSize);

    // Every box lies inside the grid, so the clamps only absorb rounding.
    const auto cellOf = [&](float value, float origin, int32_t count) {
        return std::clamp(int32_t(std::floor((value - origin) / cellSize)), 0, count - 1);
    };
    std::vector<bool> walkable(size_t(mWidth) * size_t(mHeight), false);
    // Only the cells under a region's box are tested. A cell counts as walkable when its centre
    // lies in at least one region, so overlapping regions merge and an already marked cell skips
    // the costlier point test.
    for (const Box& box : boxes) {
        const int32_t lastColumn = cellOf(box.high.x, mOrigin.x, mWidth);
        const int32_t lastRow = cellOf(box.high.y, mOrigin.y, mHeight);
        for (int32_t row = cellOf(box.low.y, mOrigin.y, mHeight); row <= lastRow; ++row) {
            for (int32_t column = cellOf(box.low.x, mOrigin.x, mWidth); column <= lastColumn; ++column) {
                const size_t cell = size_t(row) * size_t(mWidth) + size_t(column);
                if (!walkable[cell] && box.region->PointInRegion(GetCellCenter(int32_t(cell)))) {
                    walkable[cell] = true;
                }
            }
        }
    }
    ComputeClearance(walkable);
    return kBuilt;
}

// Fills in the clearance with two sweeps. The first carries distances from the left and the
// previous row, the second from the right and the next row, with 1 for a straight step and about
// 1.41 for a diagonal one. A block of 3 by 3 walkable cells ends with 1 in its outer cells and 2
// in the middle.
void NavigationGrid::ComputeClearance(const std::vector<bool>& walkable)
{
    const size_t count = size_t(mWidth) * size_t(mHeight);
    mClearance.assign(count, 0.0f);
    // Flags of the wrong size leave the whole grid unwalkable instead of being read past their
    // end.
    if (walkable.size() != count) {
        return;
    }
    // The ring stays unwalkable whatever the flags say, so the passes below
    // and every search read neighbours inside the grid.
    for (int32_t row = 1; row + 1 < mHeight; ++row) {
        for (int32_t column = 1; column + 1 < mWidth; ++column) {
            const size_t cell = size_t(row) * size_t(mWidth) + size_t(column);
            mClearance[cell] = walkable[cell] ? UNREACHED : 0.0f;
        }
    }
    const int32_t w = mWidth;
    float* c = mClearance.data();
    for (int32_t row = 1; row + 1 < mHeight; ++row) {
        for (int32_t column = 1; column + 1 < mWidth; ++column) {
            const int32_t i = row * w + column;
            // Unwalkable cells keep their 0, the source from which the distances grow.
            if (c[i] > 0.0f) {
                c[i] = std::min({c[i], c[i - 1] + 1.0f, c[i - w] + 1.0f, c[i - w - 1] + kDiagonal,
                                 c[i - w + 1] + kDiagonal});
            }
        }
    }
    for (int32_t row = mHeight - 2; row >= 1; --row) {
        for (int32_t column = mWidth - 2; column >= 1; --column) {
            const int32_t i = row * w + column;
            if (c[i] > 0.0f) {
                c[i] = std::min({c[i], c[i + 1] + 1.0f, c[i + w] + 1.0f, c[i + w + 1] + kDiagonal,
                                 c[i + w - 1] + kDiagonal});
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Cell queries

bool NavigationGrid::LocateCell(const Vector2& point, int32_t& column, int32_t& row) const
{
    if (mWidth == 0 || mHeight == 0) {
        return false;
    }
    const float x = std::floor((point.x - mOrigin.x) / mCellSize);
    const float y = std::floor((point.y - mOrigin.y) / mCellSize);
    // Compared as floats first, so huge values and NaN never reach a conversion.
    if (!(x >= 0.0f && x < float(mWidth) && y >= 0.0f && y < float(mHeight))) {
        return false;
    }
    column = int32_t(x);
    row = int32_t(y);
    return true;
}

// Gives -1 for a point off the grid, a value that Passable turns down, so the two can be chained
// without a check.
int32_t NavigationGrid::GetCellAt(const Vector2& point) const
{
    int32_t column = 0;
    int32_t row = 0;
    return LocateCell(point, column, row) ? row * mWidth + column : -1;
}

Vector2 NavigationGrid::GetCellCenter(int32_t cell) const
{
    if (mWidth == 0) {
        return mOrigin;
    }
    const int32_t column = cell % mWidth;
    const int32_t row = cell / mWidth;
    return mOrigin + Vector2{float(column) + 0.5f, float(row) + 0.5f} * mCellSize;
}

bool NavigationGrid::Passable(int32_t cell, float threshold) const
{
    return cell >= 0 && cell < GetCellCount() && mClearance[size_t(cell)] >= threshold;
}

bool NavigationGrid::PassableAt(int32_t column, int32_t row, float threshold) const
{
    if (column < 0 || column >= mWidth || row < 0 || row >= mHeight) {
        return false;
    }
    return mClearance[size_t(row) * size_t(mWidth) + size_t(column)] >= threshold;
}

// Does no bounds check: the cell must not lie on the ring, or a neighbour may fall outside the
// array. A diagonal step also needs both cells beside it to pass, so a path never cuts a wall's
// corner. A step from (2,2) to (3,3) needs (3,2) and (2,3) as well.
bool NavigationGrid::CanStep(int32_t cell, int32_t neighbor, float threshold) const
{
    const float* c = mClearance.data();
    if (c[cell + NeighborOffset(neighbor)] < threshold) {
        return false;
    }
    return !IsDiagonal(neighbor) ||
           (c[cell + NEIGHBOR_X[neighbor]] >= threshold && c[cell + NEIGHBOR_Y[neighbor] * mWidth] >= threshold);
}

bool NavigationGrid::EnterableFrom(int32_t cell, int32_t neighbor, float threshold) const
{
    if (cell < 0 || cell >= GetCellCount() || neighbor < 0 || neighbor > 7) {
        return false;
    }
    const int32_t column = cell % mWidth + NEIGHBOR_X[neighbor];
    const int32_t row = cell / mWidth + NEIGHBOR_Y[neighbor];
    // The cells beside a diagonal step lie between the two, so they are inside too.
    if (column < 0 || column >= mWidth || row < 0 || row >= mHeight) {
        return false;
    }
    return CanStep(cell, neighbor, threshold);
}

// Blends the clearances of the four cell centres around the point, so the value changes smoothly:
// halfway between neighbours of 1 and 2 it is 1.5. Values belong to centres, hence the shift by
// half a cell. Outside the outermost centres the result is 0.
float NavigationGrid::ClearanceAt(const Vector2& point) const
{
    if (mWidth == 0) {
        return 0.0f;
    }
    const float fx = (point.x - mOrigin.x) / mCellSize - 0.5f;
    const float fy = (point.y - mOrigin.y) / mCellSize - 0.5f;
    if (!(fx >= 0.0f && fx < float(mWidth - 1) && fy >= 0.0f && fy < float(mHeight - 1))) {
        return 0.0f;
    }
    const int32_t column = int32_t(std::floor(fx));
    const int32_t row = int32_t(std::floor(fy));
    // Rounding can put floor at the last centre; its right neighbour must exist.
    if (column + 1 >= mWidth || row + 1 >= mHeight) {
        return 0.0f;
    }
    const float tx = fx - float(column);
    const float ty = fy - float(row);
    const float* c = mClearance.data() + size_t(row) * size_t(mWidth) + size_t(column);
    return (1.0f - ty) * ((1.0f - tx) * c[0] + tx * c[1]) + ty * ((1.0f - tx) * c[mWidth] + tx * c[mWidth + 1]);
}

// Scans the whole grid and measures to cell centres, so its cost grows with the cell count, not
// with the distance. Returns -1 when no cell is accepted.
template <typename Accept>
int32_t NavigationGrid::FindNearestCell(const Vector2& point, Accept accept) const
{
    int32_t best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int32_t row = 0; row < mHeight; ++row) {
        const double dy = double(mOrigin.y + (float(row) + 0.5f) * mCellSize) - double(point.y);
        for (int32_t column = 0; column < mWidth; ++column) {
            const int32_t cell = row * mWidth + column;
            if (!accept(cell)) {
                continue;
            }
            const double dx = double(mOrigin.x + (float(column) + 0.5f) * mCellSize) - double(point.x);
            // Strictly nearer, so equal distances keep the lower index.
            if (dx * dx + dy * dy < bestDistance) {
                bestDistance = dx * dx + dy * dy;
                best = cell;
            }
        }
    }
    return best;
}

int32_t NavigationGrid::FindNearestPassableCell(const Vector2& point, float threshold) const
{
    return FindNearestCell(point, [&](int32_t cell) { return mClearance[size_t(cell)] >= threshold; });
}

// The cell holding the point wins if it passes, even when the point is near its edge; otherwise
// the nearest passing one is taken. The result is -1 only when no cell in the grid reaches the
// threshold.
int32_t NavigationGrid::ResolvePassableCell(const Vector2& point, float threshold) const
{
    const int32_t cell = GetCellAt(point);
    return Passable(cell, threshold) ? cell : FindNearestPassableCell(point, threshold);
}

// Walks the cells the segment crosses, one border at a time, and fails at the first whose
// clearance is below the threshold.
bool NavigationGrid::LineOfSight(const Vector2& a, const Vector2& b, float threshold) const
{
    int32_t column = 0;
    int32_t row = 0;
    int32_t endColumn = 0;
    int32_t endRow = 0;
    // A segment ending outside the grid cannot pass the end cell's test.
    if (!LocateCell(a, column, row) || !LocateCell(b, endColumn, endRow) || !PassableAt(column, row, threshold)) {
        return false;
    }
    const Vector2 ga = (a - mOrigin) / mCellSize;
    const Vector2 gb = (b - mOrigin) / mCellSize;
    // Each step crosses one border, so the cell difference gives the exact number of steps: 2
    // columns and 1 row take 3. A fixed count also ends the walk whatever rounding does to the
    // crossings.
    const int32_t steps = std::abs(endColumn - column) + std::abs(endRow - row);
    const int32_t stepX = gb.x > ga.x ? 1 : -1;
    const int32_t stepY = gb.y > ga.y ? 1 : -1;
    // Positions along the segment run from 0 to 1. The delta is the share between two borders, and
    // next is where the coming one is met. From x 1.25 to 3.25 in cells, the delta is 0.5 and the
    // first border, at 2, is met at 0.375.
    const float deltaX = gb.x != ga.x ? std::fabs(1.0f / (gb.x - ga.x)) : UNREACHED;
    const float deltaY = gb.y != ga.y ? std::fabs(1.0f / (gb.y - ga.y)) : UNREACHED;
    float nextX = UNREACHED;
    float nextY = UNREACHED;
    if (gb.x != ga.x) {
        nextX = deltaX * (stepX > 0 ? float(column) + 1.0f - ga.x : ga.x - float(column));
    }
    if (gb.y != ga.y) {
        nextY = deltaY * (stepY > 0 ? float(row) + 1.0f - ga.y : ga.y - float(row));
    }
    for (int32_t i = 0; i < steps; ++i) {
        // When both borders are met at once the row moves first, so a segment through a corner
        // tests the cell on that side only.
        if (nextY > nextX) {
            column += stepX;
            nextX += deltaX;
        } else {
            row += stepY;
            nextY += deltaY;
        }
        if (!PassableAt(column, row, threshold)) {
            return false;
        }
    }
    return true;
}

float NavigationGrid::ThresholdForRadius(float radius) const
{
    // Clearance runs to the centre of the unwalkable cell, whose edge is half a cell nearer, so
    // the radius in cells gets 0.5 added. With cells of 20, a radius of 10 needs 1, which a cell
    // right beside a wall has. The grid must be built, as the cell size divides.
    return UsableThreshold(radius / mCellSize + 0.5f);
}

// ---------------------------------------------------------------------------
// Path search

bool NavigationGrid::FindPath(const Vector2& start, const Vector2& target, float radius, bool stayAwayFromWalls,
                              std::vector<Vector2>& path)
{
    path.clear();
    if (mWidth == 0) {
        return false;
    }
    const float threshold = ThresholdForRadius(radius);
    const int32_t startCell = ResolvePassableCell(start, threshold);
    if (startCell < 0) {
        return false;
    }
    std::vector<Vector2> points{start};
    std::vector<int32_t> cells;
    const DistanceField* field = GetDistanceField(target, threshold);
    // The flood starts at the target, so a finite distance at the start cell means the two are
    // connected, and the same field serves any start.
    if (field != nullptr && field->distances[size_t(startCell)] < UNREACHED) {
        TraceDownhill(field->distances, threshold, startCell, cells);
        for (const int32_t cell : cells) {
            points.push_back(GetCellCenter(cell));
        }
        // The exact target is added only if its own cell passed; otherwise the path ends at the
        // centre of the nearest cell that did.
        if (field->cell == GetCellAt(target)) {
            points.push_back(target);
        }
    } else {
        std::vector<float> reached;
        // No connection to the target: flood from the start instead and head for the reached cell
        // nearest the target. Tracing downhill from there leads back to the start, so the cells
        // are added in reverse.
        FloodFromCell(startCell, threshold, reached);
        TraceDownhill(reached, threshold, FindClosestReached(reached, target), cells);
        for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) {
            points.push_back(GetCellCenter(*cell));
        }
    }
    std::vector<Vector2> smoothed;
    // The order matters: smoothing drops needless points, resampling then spaces new ones along
    // the straight pieces, and these are what the wall bias can move.
    SmoothPath(points, threshold, smoothed);
    ResamplePath(smoothed, path);
    if (stayAwayFromWalls) {
        BiasFromWalls(path, threshold);
    }
    return true;
}

// Floods are shared by cell and threshold, so targets inside one cell reuse a field. Once the
// cache is full, slots are overwritten in turn, so a returned pointer must not be kept past the
// next call.
const NavigationGrid::DistanceField* NavigationGrid::GetDistanceField(const Vector2& target, float threshold)
{
    const int32_t cell = ResolvePassableCell(target, threshold);
    for (const DistanceField& field : mCache) {
        if (field.cell == cell && field.threshold == threshold) {
            return &field;
        }
    }
    if (cell < 0) {
        return nullptr;
    }
    DistanceField* field = nullptr;
    if (mCache.size() < kCacheSize) {
        field = &mCache.emplace_back();
    } else {
        field = &mCache[size_t(mNextSlot)];
        mNextSlot = (mNextSlot + 1) % int32_t(kCacheSize);
    }
    field->cell = cell;
    field->threshold = threshold;
    FloodFromCell(cell, threshold, field->distances);
    return field;
}

// Finds the lowest cost from the source to each cell it can reach, always taking the cheapest open
// cell next; the rest stay UNREACHED. The source itself needs only some clearance, not the
// threshold.
void NavigationGrid::FloodFromCell(int32_t source, float threshold, std::vector<float>& distances) const
{
    const int32_t count = GetCellCount();
    distances.assign(size_t(count), UNREACHED);
    if (source < 0 || source >= count) {
        return;
    }
    distances[size_t(source)] = 0.0f;
    // An unwalkable source may lie on the ring: it is reached but never left.
    if (!(mClearance[size_t(source)] > 0.0f)) {
        return;
    }
    const float t = UsableThreshold(threshold);
    int32_t offsets[8];
    for (int32_t k = 0; k < 8; ++k) {
        offsets[k] = NeighborOffset(k);
    }
    float* d = distances.data();
    std::vector<uint64_t> heap;
    heap.reserve(1024);
    heap.push_back(HeapKey(0.0f, source));
    // The standard heap keeps its largest entry on top; comparing with greater turns that round,
    // so the lowest cost comes out first.
    const std::greater<uint64_t> later;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const uint64_t key = heap.back();
        heap.pop_back();
        const int32_t cell = int32_t(uint32_t(key));
        const float cost = std::bit_cast<float>(uint32_t(key >> 32));
        // A cell is closed once popped at its final cost; the entries it left
        // behind carry larger costs. A value is pushed only when it strictly
        // lowers a distance, so a closed neighbour is never lowered again.
        if (cost > d[cell]) {
            continue;
        }
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t neighbor = cell + offsets[k];
            const float value = cost + NEIGHBOR_COST[k];
            if (value < d[neighbor] && CanStep(cell, k, t)) {
                d[neighbor] = value;
                heap.push_back(HeapKey(value, neighbor));
                std::push_heap(heap.begin(), heap.end(), later);
            }
        }
    }
}

void NavigationGrid::TraceDownhill(const std::vector<float>& distances, float threshold, int32_t start,
                                   std::vector<int32_t>& cells) const
{
    cells.clear();
    const int32_t count = GetCellCount();
    if (start < 0 || start >= count || distances.size() != size_t(count)) {
        return;
    }
    cells.push_back(start);
    if (!(mClearance[size_t(start)] > 0.0f)) {
        return;
    }
    const float t = UsableThreshold(threshold);
    int32_t current = start;
    // Each step strictly lowers the distance, so the walk ends.
    for (;;) {
        int32_t best = -1;
        float bestDistance = distances[size_t(current)];
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t neighbor = current + NeighborOffset(k);
            // Uses the same step rule as the flood, so the trace cannot cut a corner that the
            // flood had to go round.
            if (distances[size_t(neighbor)] < bestDistance && CanStep(current, k, t)) {
                bestDistance = distances[size_t(neighbor)];
                best = neighbor;
            }
        }
        if (best < 0) {
            return;
        }
        cells.push_back(best);
        current = best;
    }
}

int32_t NavigationGrid::FindClosestReached(const std::vector<float>& distances, const Vector2& point) const
{
    if (distances.size() != size_t(GetCellCount())) {
        return -1;
    }
    return FindNearestCell(point, [&](int32_t cell) { return distances[size_t(cell)] < UNREACHED; });
}

// Drops a point while the last kept one still sees the point after it. If point 0 sees 2 but not
// 3, and 2 sees 4, then 0, 2 and 4 remain of five. The first and last points are kept.
void NavigationGrid::SmoothPath(const std::vector<Vector2>& points, float threshold, std::vector<Vector2>& out) const
{
    out.clear();
    if (points.empty()) {
        return;
    }
    out.push_back(points[0]);
    size_t lastTaken = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        if (i + 1 == points.size() || !LineOfSight(points[lastTaken], points[i + 1], threshold)) {
            out.push_back(points[i]);
            lastTaken = i;
        }
    }
}

void NavigationGrid::ResamplePath(const std::vector<Vector2>& points, std::vector<Vector2>& out) const
{
    out.clear();
    if (points.empty()) {
        return;
    }
    // A segment inside the grid never needs more pieces; one from a start far
    // off the grid gets no more either, so its length cannot blow up the path.
    const double maximumPieces = double(mWidth) + double(mHeight) + 1.0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vector2 a = points[i];
        const Vector2 b = points[i + 1];
        // Pieces are at most four cells long unless the cap applies: with cells of 10, a segment
        // of 100 gives 2.5, so 3 pieces. Equal points give 0 and fall back to one piece.
        const double pieces = std::ceil(double(Length(b - a)) / (4.0 * double(mCellSize)));
        const int32_t n = pieces >= 1.0 ? int32_t(std::min(pieces, maximumPieces)) : 1;
        for (int32_t piece = 0; piece < n; ++piece) {
            out.push_back(a + (b - a) * (float(piece) / float(n)));
        }
    }
    out.push_back(points.back());
}

Vector2 NavigationGrid::ClimbClearance(const Vector2& point, const Vector2& step, float& clearance) const
{
    Vector2 current = point;
    clearance = ClearanceAt(current);
    // Clearance is 0 off the grid, so a strictly rising walk leaves it at the latest.
    for (;;) {
        const Vector2 next = current + step;
        const float value = ClearanceAt(next);
        if (!(value > clearance)) {
            return current;
        }
        current = next;
        clearance = value;
    }
}

// Shifts the inner points sideways to where clearance is higher and leaves both ends in place.
// Directions come from the unshifted copy, so one point's shift does not turn the next one's.
void NavigationGrid::BiasFromWalls(std::vector<Vector2>& path, float threshold) const
{
    if (path.size() < 3) {
        return;
    }
    const std::vector<Vector2> input = path;
    const float step = mCellSize / 4.0f;
    for (size_t j = 1; j + 1 < input.size(); ++j) {
        const Vector2 d = input[j + 1] - input[j - 1];
        // Equal neighbours give no direction, and the division by the length below would be by
        // zero.
        if (d.x == 0.0f && d.y == 0.0f) {
            continue;
        }
        const Vector2 across = Vector2{-d.y, d.x} / Length(d) * step;
        const Vector2 p = input[j];
        const float c0 = ClearanceAt(p);
        float cA = 0.0f;
        float cB = 0.0f;
        const Vector2 pA = ClimbClearance(p, -across, cA);
        const Vector2 pB = ClimbClearance(p, across, cB);
        Vector2 candidate = p;
        if (cB > c0 && cB > cA) {
            candidate = pB;
        } else if (cA > c0) {
            candidate = pA;
        }
        // Halves the shift until both neighbours are in sight: 6 steps are tried at 6, 3 and 1.5,
        // after which the point stays put. Sight is tested against the current path, whose
        // previous point may already have moved.
        while (Length(candidate - p) >= step) {
            if (LineOfSight(path[j - 1], candidate, threshold) && LineOfSight(candidate, path[j + 1], threshold)) {
                path[j] = candidate;
                break;
            }
            candidate = p + (candidate - p) / 2.0f;
        }
    }
}

} // namespace KS
