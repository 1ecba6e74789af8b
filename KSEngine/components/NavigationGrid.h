#pragma once

#include <cstdint>
#include <vector>

#include "core/Region.h"
#include "core/Vector2.h"

namespace KS {

// The eight neighbours of a cell, in the one order every search walks them.
inline constexpr int32_t NEIGHBOR_X[8] = {-1, 0, -1, 1, 1, 0, 1, -1};
inline constexpr int32_t NEIGHBOR_Y[8] = {0, -1, -1, -1, 0, 1, 1, 1};
inline constexpr float NEIGHBOR_COST[8] = {1.0f, 1.0f, 1.4142135f, 1.4142135f, 1.0f, 1.0f, 1.4142135f, 1.4142135f};

// The distance of a cell no search reached, and the clearance walkable cells
// start from.
inline constexpr float UNREACHED = 1e30f;

// The walkable union of a set of world-space polygons, sampled on a square
// grid, with each cell's clearance: its distance in cells from the nearest
// unwalkable cell. A walker of radius r uses the cells whose clearance is at
// least r / cell size + 0.5. Paths are searched over it (FindPath) with up to
// four distance fields cached, reused in turn.
//
// The build adds one unwalkable ring around the regions' bounding box, so a
// cell with a positive clearance has all eight neighbours inside the grid;
// the searches rely on that and only ever use positive thresholds.
class NavigationGrid {
public:
    struct DistanceField {
        int32_t cell = -1;             // the resolved target cell it was flooded from
        float threshold = 0.0f;        // the clearance the flood respected
        std::vector<float> distances;  // walking cost to the cell, in cells; UNREACHED where unreachable
    };

    enum BuildResult : int32_t { kBuilt = 0, kNothingToBuild = 1, kTooLarge = 2 };

    static constexpr double kMaximumCells = 0x100000;
    static constexpr size_t kCacheSize = 4;

    void Clear();
    // Rebuilds the grid from the regions' union; regions without points are
    // ignored. Anything but kBuilt leaves the grid cleared.
    int32_t Build(const std::vector<Region>& regions, float cellSize);
    // Two-pass chamfer transform of one flag per cell; a list of another
    // size clears the clearance instead.
    void ComputeClearance(const std::vector<bool>& walkable);

    // -1 when the grid is empty or the point lies outside it (or is not a number).
    int32_t GetCellAt(const Vector2& point) const;
    Vector2 GetCellCenter(int32_t cell) const;
    // False for an index outside the grid.
    bool Passable(int32_t cell, float threshold) const;
    bool PassableAt(int32_t column, int32_t row, float threshold) const;
    // The step rule: the neighbour reaches the threshold and, for a diagonal,
    // both cells beside the step do too, so no path cuts a corner.
    bool EnterableFrom(int32_t cell, int32_t neighbor, float threshold) const;
    // Bilinear between cell centres; 0 outside the centres' span.
    float ClearanceAt(const Vector2& point) const;
    // The passable cell whose centre is nearest; lower index on ties; -1 if none.
    int32_t FindNearestPassableCell(const Vector2& point, float threshold) const;
    int32_t ResolvePassableCell(const Vector2& point, float threshold) const;
    // Every cell the segment crosses reaches the threshold; ties of the grid
    // walk step by row first.
    bool LineOfSight(const Vector2& a, const Vector2& b, float threshold) const;

    // A path for a walker of the radius from start towards target: it starts
    // at start and ends at target when that lies in a usable cell the start
    // reaches, else at the centre of the reached cell nearest the target.
    // False, with the path empty, when the grid is empty or no cell is usable.
    bool FindPath(const Vector2& start, const Vector2& target, float radius, bool stayAwayFromWalls,
                  std::vector<Vector2>& path);
    // The cached or newly flooded field of the target's resolved cell; null
    // when the target resolves to no cell.
    const DistanceField* GetDistanceField(const Vector2& target, float threshold);
    // Dijkstra over the eight neighbours with a binary heap, from the source.
    void FloodFromCell(int32_t source, float threshold, std::vector<float>& distances) const;
    // The steepest walk down the field from the start cell; ends at the
    // field's source when flooded with the same threshold.
    void TraceDownhill(const std::vector<float>& distances, float threshold, int32_t start,
                       std::vector<int32_t>& cells) const;
    // The reached cell whose centre is nearest the point; -1 if none.
    int32_t FindClosestReached(const std::vector<float>& distances, const Vector2& point) const;
    void SmoothPath(const std::vector<Vector2>& points, float threshold, std::vector<Vector2>& out) const;
    // Points at most four cells apart along the polyline.
    void ResamplePath(const std::vector<Vector2>& points, std::vector<Vector2>& out) const;
    // Pushes interior points towards higher clearance where both segments
    // to their neighbours keep their line of sight.
    void BiasFromWalls(std::vector<Vector2>& path, float threshold) const;

    // A radius at or below minus half a cell (or not a number) would give a
    // threshold the unwalkable ring reaches; such a walker is searched as one
    // of radius 0.
    float ThresholdForRadius(float radius) const;

    const Vector2& GetOrigin() const { return mOrigin; }
    float GetCellSize() const { return mCellSize; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    int32_t GetCellCount() const { return mWidth * mHeight; }
    float GetClearance(int32_t cell) const { return mClearance[size_t(cell)]; }
    const std::vector<DistanceField>& GetCache() const { return mCache; }
    int32_t GetNextSlot() const { return mNextSlot; }

private:
    // Column and row of a point in cell units, false outside the grid.
    bool LocateCell(const Vector2& point, int32_t& column, int32_t& row) const;
    // The step rule for an interior cell, without range checks.
    bool CanStep(int32_t cell, int32_t neighbor, float threshold) const;
    // The offset of neighbour k in cell indexes.
    int32_t NeighborOffset(int32_t k) const { return NEIGHBOR_Y[k] * mWidth + NEIGHBOR_X[k]; }
    // The accepted cell whose centre is nearest the point; -1 if none.
    template <typename Accept>
    int32_t FindNearestCell(const Vector2& point, Accept accept) const;
    // Walks from the point by step while the clearance strictly grows.
    Vector2 ClimbClearance(const Vector2& point, const Vector2& step, float& clearance) const;

    Vector2 mOrigin;                     // world corner of cell (0, 0)
    float mCellSize = 0.0f;              // world units per side
    int32_t mWidth = 0;                  // cells per row
    int32_t mHeight = 0;                 // rows
    std::vector<float> mClearance;       // row * width + column, in cells
    std::vector<DistanceField> mCache;   // at most kCacheSize
    int32_t mNextSlot = 0;               // the slot a full cache overwrites next
};

} // namespace KS
