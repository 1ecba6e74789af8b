/*
 * Checks the grid that walkers are routed over, from its building out of regions to the finished
 * path. Build lays cells over the regions with an unwalkable ring around them, and
 * ComputeClearance gives each cell its distance to the nearest unwalkable one, in cells. Walkers
 * are matched against that clearance through a threshold made from their radius. FindPath floods
 * distances out from the target's cell, keeps that field in a small cache, traces downhill from
 * the start and spaces out the points. The tests take squares from SquareGrid or text maps from
 * MapGrid, and Cell and Centre turn a column and row into an index or a point.
 */
#include "components/NavigationGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Region.h"
#include "core/Vector2.h"

using KS::NavigationGrid;
using KS::Region;
using KS::Vector2;

namespace {

// Corners run counter-clockwise from the bottom left, in world units.
Region Box(float left, float bottom, float right, float top)
{
    return Region{{{left, bottom}, {right, bottom}, {right, top}, {left, top}}};
}

// A grid drawn as text, top row first: '#' unwalkable, anything else
// walkable. Cells are 1 unit wide with the bottom-left cell's corner at
// (-1, -1), so cell (column, row) has its centre at (column - 0.5, row - 0.5).
NavigationGrid MapGrid(const std::vector<std::string>& rows)
{
    const int32_t height = int32_t(rows.size());
    const int32_t width = int32_t(rows[0].size());
    NavigationGrid grid;
    // Build adds a ring one cell wide on each side, so the box is two units smaller than the text
    // each way: rows of 6 characters give a box 4 wide and a grid 6 wide. The drawn border then
    // falls on the ring.
    EXPECT_EQ(grid.Build({Box(0.0f, 0.0f, float(width - 2), float(height - 2))}, 1.0f), NavigationGrid::kBuilt);
    std::vector<bool> walkable(size_t(width * height), false);
    for (int32_t line = 0; line < height; ++line) {
        for (int32_t column = 0; column < width; ++column) {
            walkable[size_t((height - 1 - line) * width + column)] = rows[size_t(line)][size_t(column)] != '#';
        }
    }
    // Replaces the clearance Build worked out for the plain box with that of the drawn map;
    // without this the inner walls would not exist.
    grid.ComputeClearance(walkable);
    return grid;
}

Vector2 Centre(int32_t column, int32_t row)
{
    return {float(column) - 0.5f, float(row) - 0.5f};
}

// Cells are numbered along the rows from the bottom left, so in a grid 12 wide column 1 of row 2
// is 2 * 12 + 1 = 25.
int32_t Cell(const NavigationGrid& grid, int32_t column, int32_t row)
{
    return row * grid.GetWidth() + column;
}

// The 100 x 100 square at cell size 10.
NavigationGrid SquareGrid()
{
    NavigationGrid grid;
    EXPECT_EQ(grid.Build({Box(0.0f, 0.0f, 100.0f, 100.0f)}, 10.0f), NavigationGrid::kBuilt);
    return grid;
}

} // namespace

// A side of 100 at cell size 10 gives 10 cells plus one ring cell at each end, hence 12, and the
// origin lies one cell below and left of the square. Exactly the ring has clearance 0.
TEST(NavigationGridTest, SquareBuildsWithAnUnwalkableRing)
{
    const NavigationGrid grid = SquareGrid();
    EXPECT_EQ(grid.GetWidth(), 12);
    EXPECT_EQ(grid.GetHeight(), 12);
    EXPECT_EQ(grid.GetOrigin(), (Vector2{-10.0f, -10.0f}));
    for (int32_t row = 0; row < 12; ++row) {
        for (int32_t column = 0; column < 12; ++column) {
            const bool inner = row >= 1 && row <= 10 && column >= 1 && column <= 10;
            EXPECT_EQ(grid.GetClearance(Cell(grid, column, row)) > 0.0f, inner) << column << "," << row;
        }
    }
    // Clearance is measured to the nearest ring cell: one step from column 1, two from column 2.
    // Columns 5 and 6 are both five steps from their nearer side, so the four middle cells share
    // the maximum of 5.
    EXPECT_FLOAT_EQ(grid.GetClearance(Cell(grid, 1, 1)), 1.0f);
    EXPECT_FLOAT_EQ(grid.GetClearance(Cell(grid, 10, 10)), 1.0f);
    EXPECT_FLOAT_EQ(grid.GetClearance(Cell(grid, 2, 2)), 2.0f);
    EXPECT_FLOAT_EQ(grid.GetClearance(Cell(grid, 1, 5)), 1.0f);
    for (const int32_t column : {5, 6}) {
        for (const int32_t row : {5, 6}) {
            EXPECT_FLOAT_EQ(grid.GetClearance(Cell(grid, column, row)), 5.0f);
        }
    }
}

TEST(NavigationGridTest, ClearanceCountsDiagonalsAsTheirLength)
{
    const NavigationGrid grid = MapGrid({
        "#######",
        "#.....#",
        "#.....#",
        "#..#..#",
        "#.....#",
        "#.....#",
        "#######",
    });
    // The pillar stands at column 3, row 3. Cell (4, 4) touches it only by a corner, so it gets
    // the square root of 2 and not 1 or 2, while (1, 1) is nearer to the border and gets 1.
    EXPECT_FLOAT_EQ(grid.GetClearance(Cell(grid, 3, 3)), 0.0f);
    EXPECT_FLOAT_EQ(grid.GetClearance(Cell(grid, 4, 3)), 1.0f);
    EXPECT_FLOAT_EQ(grid.GetClearance(Cell(grid, 4, 4)), 1.4142135f);
    EXPECT_FLOAT_EQ(grid.GetClearance(Cell(grid, 2, 2)), 1.4142135f);
    EXPECT_FLOAT_EQ(grid.GetClearance(Cell(grid, 1, 1)), 1.0f);
}

TEST(NavigationGridTest, NothingToBuildOrTooLargeLeavesTheGridEmpty)
{
    struct Case {
        const char* name;
        std::vector<Region> regions;
        float cellSize;
        int32_t result;
    };
    // The ring counts towards the limit of 1024 cells a side: a box 1023 wide needs 1025 columns
    // and is refused although its 1024 rows would fit. Infinite extents have to be refused before
    // they become a cell count.
    const Case cases[] = {
        {"no regions", {}, 10.0f, NavigationGrid::kNothingToBuild},
        {"only empty regions", {Region{}, Region{}}, 10.0f, NavigationGrid::kNothingToBuild},
        {"cell size 0", {Box(0, 0, 10, 10)}, 0.0f, NavigationGrid::kNothingToBuild},
        {"negative cell size", {Box(0, 0, 10, 10)}, -1.0f, NavigationGrid::kNothingToBuild},
        {"cell size not a number", {Box(0, 0, 10, 10)}, std::nanf(""), NavigationGrid::kNothingToBuild},
        {"1025 by 1024 with the ring", {Box(0, 0, 1023, 1022)}, 1.0f, NavigationGrid::kTooLarge},
        {"infinite extents", {Box(0, 0, INFINITY, 10)}, 1.0f, NavigationGrid::kTooLarge},
    };
    for (const Case& c : cases) {
        // Each case starts from a built grid, so the checks below show that a failed Build also
        // clears what was there before and leaves queries that answer without a grid.
        NavigationGrid grid = SquareGrid();
        std::vector<Vector2> path;
        EXPECT_EQ(grid.Build(c.regions, c.cellSize), c.result) << c.name;
        EXPECT_EQ(grid.GetWidth(), 0) << c.name;
        EXPECT_EQ(grid.GetHeight(), 0) << c.name;
        EXPECT_EQ(grid.GetCellSize(), 0.0f) << c.name;
        EXPECT_EQ(grid.GetCellAt({5, 5}), -1) << c.name;
        EXPECT_FALSE(grid.FindPath({5, 5}, {6, 6}, 0.0f, false, path)) << c.name;
        EXPECT_TRUE(path.empty()) << c.name;
    }
}

// 1022 cells and the two of the ring make exactly 1024, which the limit still admits.
TEST(NavigationGridTest, TheLargestGridIsStillBuilt)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Box(0, 0, 1022, 1022)}, 1.0f), NavigationGrid::kBuilt);
    EXPECT_EQ(grid.GetCellCount(), 1024 * 1024);
}

TEST(NavigationGridTest, RegionsUniteWhereTheyOverlapAndStayApartOtherwise)
{
    NavigationGrid grid;
    // The first two boxes share the ground from x 40 to 50 and so join into one strip. The third
    // begins 40 units above them, four rows of cells with no way across.
    ASSERT_EQ(grid.Build({Box(0, 0, 50, 20), Box(40, 0, 100, 20), Box(0, 60, 100, 80)}, 10.0f),
              NavigationGrid::kBuilt);
    std::vector<Vector2> path;
    ASSERT_TRUE(grid.FindPath({5, 5}, {95, 15}, 0.0f, false, path));
    EXPECT_EQ(path.back(), (Vector2{95, 15}));
    // The upper strip is an island: the walk ends at the reached centre nearest the target.
    ASSERT_TRUE(grid.FindPath({5, 5}, {95, 75}, 0.0f, false, path));
    EXPECT_EQ(path.front(), (Vector2{5, 5}));
    EXPECT_EQ(path.back(), (Vector2{95, 15}));
}

TEST(NavigationGridTest, CellQueriesRefuseWhatLiesOutside)
{
    const NavigationGrid grid = SquareGrid();
    // A cell owns its lower and left edges but not the upper and right ones: the origin itself is
    // in cell 0, 109.9 is still in the last cell, 11 * 12 + 11 = 143, and 110 is off the grid.
    EXPECT_EQ(grid.GetCellAt({-10, -10}), 0);
    EXPECT_EQ(grid.GetCellAt({5, 15}), Cell(grid, 1, 2));
    EXPECT_EQ(grid.GetCellAt({109.9f, 109.9f}), 143);
    // Not-a-number and huge values stand here beside plain misses because converting them to an
    // integer cell number is undefined in C++; they must be turned away first. A line of sight
    // fails whichever end lies outside.
    for (const Vector2 outside : {Vector2{-10.1f, 0}, Vector2{0, 110}, Vector2{std::nanf(""), 0},
                                  Vector2{1e30f, 1e30f}, Vector2{-INFINITY, 5}}) {
        EXPECT_EQ(grid.GetCellAt(outside), -1);
        EXPECT_EQ(grid.ClearanceAt(outside), 0.0f);
        EXPECT_FALSE(grid.LineOfSight(outside, {5, 5}, 0.5f));
        EXPECT_FALSE(grid.LineOfSight({5, 5}, outside, 0.5f));
    }
    EXPECT_EQ(grid.GetCellCenter(Cell(grid, 1, 2)), (Vector2{5, 15}));
    EXPECT_FALSE(grid.Passable(-1, 0.5f));
    EXPECT_FALSE(grid.Passable(144, 0.5f));
    // Column 12 is off the grid and fails at any threshold, while the ring's column 11 has
    // clearance 0 and passes at threshold 0. The comparison includes equality, as clearance 1
    // against threshold 1 shows below.
    EXPECT_FALSE(grid.PassableAt(12, 5, 0.0f));
    EXPECT_TRUE(grid.PassableAt(11, 5, 0.0f));
    EXPECT_FALSE(grid.PassableAt(11, 5, 0.5f));
    EXPECT_TRUE(grid.PassableAt(1, 1, 1.0f));
    EXPECT_FALSE(grid.PassableAt(1, 1, 1.5f));
    // Ring cells have neighbours off the grid.
    EXPECT_FALSE(grid.EnterableFrom(0, 0, -1.0f));
    EXPECT_FALSE(grid.EnterableFrom(Cell(grid, 11, 3), 4, -1.0f));
    // Direction 8 is refused even from a cell that has walkable neighbours, so a bad direction
    // number reads as no step.
    EXPECT_FALSE(grid.EnterableFrom(Cell(grid, 1, 1), 8, 0.5f));
}

TEST(NavigationGridTest, ClearanceIsInterpolatedBetweenCellCentres)
{
    const NavigationGrid grid = SquareGrid();
    EXPECT_FLOAT_EQ(grid.ClearanceAt({5, 5}), 1.0f);
    EXPECT_FLOAT_EQ(grid.ClearanceAt({45, 45}), 5.0f);
    // Halfway between the centres at x 5 and x 15, whose clearances are 1 and 2, in a row that is
    // hit exactly: 1.5.
    EXPECT_FLOAT_EQ(grid.ClearanceAt({10, 45}), 1.5f);
    // The point is equally far from four centres, three of them in the ring with clearance 0 and
    // one with clearance 1, so the blend is a quarter.
    EXPECT_FLOAT_EQ(grid.ClearanceAt({0, 0}), 0.25f);
    // Past the last centre there is no right-hand neighbour to blend with.
    EXPECT_EQ(grid.ClearanceAt({105, 50}), 0.0f);
}

TEST(NavigationGridTest, StepsNeverCutACorner)
{
    const NavigationGrid grid = MapGrid({
        "######",
        "#....#",
        "#....#",
        "#.#..#",
        "#....#",
        "######",
    });
    // Direction 6 leads one column right and one row up. From (1, 1) it meets the pillar at (2, 2)
    // itself. From (1, 2) the goal (2, 3) is open, but the step would brush the pillar's corner.
    // From (1, 3) both cells beside the step are open, so it is allowed.
    EXPECT_FALSE(grid.EnterableFrom(Cell(grid, 1, 1), 6, 0.5f));
    EXPECT_FALSE(grid.EnterableFrom(Cell(grid, 1, 2), 6, 0.5f));
    EXPECT_FALSE(grid.EnterableFrom(Cell(grid, 1, 2), 3, 0.5f));
    EXPECT_TRUE(grid.EnterableFrom(Cell(grid, 1, 3), 6, 0.5f));
    EXPECT_TRUE(grid.EnterableFrom(Cell(grid, 1, 1), 4, 0.5f));
    EXPECT_FALSE(grid.EnterableFrom(Cell(grid, 2, 1), 5, 0.5f));
    std::vector<float> distances;
    grid.FloodFromCell(Cell(grid, 1, 2), 0.5f, distances);
    // Both diagonals past the pillar are refused, so each takes two steps.
    EXPECT_FLOAT_EQ(distances[size_t(Cell(grid, 2, 3))], 2.0f);
    EXPECT_FLOAT_EQ(distances[size_t(Cell(grid, 2, 1))], 2.0f);
    // One step up to (1, 3) clears the pillar, and from there the diagonal is free.
    EXPECT_FLOAT_EQ(distances[size_t(Cell(grid, 2, 4))], 1.0f + 1.4142135f);
    EXPECT_EQ(distances[size_t(Cell(grid, 2, 2))], KS::UNREACHED);
    EXPECT_EQ(distances[0], KS::UNREACHED);
}

TEST(NavigationGridTest, LineOfSightWalksTheCellsOfTheSegment)
{
    // Diagonal from (1, 1) to (2, 2) crosses the shared corner exactly: the
    // walk moves by row first, so it visits (1, 2) and not (2, 1).
    const NavigationGrid rowOpen = MapGrid({
        "####",
        "#..#",
        "#.##",
        "####",
    });
    const NavigationGrid rowBlocked = MapGrid({
        "####",
        "##.#",
        "#..#",
        "####",
    });
    EXPECT_TRUE(rowOpen.LineOfSight(Centre(1, 1), Centre(2, 2), 0.5f));
    EXPECT_FALSE(rowBlocked.LineOfSight(Centre(1, 1), Centre(2, 2), 0.5f));
    // Within one cell only that cell counts.
    EXPECT_TRUE(rowBlocked.LineOfSight({0.1f, 0.2f}, {0.9f, 0.6f}, 0.5f));
    // Both points lie in cell (1, 2), which is a wall in this map.
    EXPECT_FALSE(rowBlocked.LineOfSight({0.1f, 1.2f}, {0.9f, 1.6f}, 0.5f));
    // A segment of no length still tests its cell: clearance 1 is less than 1.5.
    EXPECT_FALSE(rowBlocked.LineOfSight(Centre(1, 1), Centre(1, 1), 1.5f));
}

// ---------------------------------------------------------------------------
// Path search

TEST(NavigationGridTest, ThresholdsFollowTheRadius)
{
    // The threshold is the radius in cells plus one half: 10 / 10 + 0.5 = 1.5, and -4 / 10 + 0.5 =
    // 0.1. At -5 the sum reaches 0, which would let ring cells through, so radius 0 is used
    // instead, as for not-a-number.
    const NavigationGrid grid = SquareGrid();
    struct Case {
        float radius;
        float threshold;
    };
    // At or below minus half a cell a walker is searched as one of radius 0.
    const Case cases[] = {{0.0f, 0.5f}, {10.0f, 1.5f}, {-4.0f, 0.1f}, {-5.0f, 0.5f}, {-100.0f, 0.5f},
                          {std::nanf(""), 0.5f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(grid.ThresholdForRadius(c.radius), c.threshold) << c.radius;
    }
}

TEST(NavigationGridTest, StartAndTargetInOneCellGiveTheTwoPoints)
{
    NavigationGrid grid = SquareGrid();
    std::vector<Vector2> path;
    // With no cells to cross, the exact points are kept and no cell centre is put between them.
    ASSERT_TRUE(grid.FindPath({41, 42}, {48, 47}, 0.0f, false, path));
    EXPECT_EQ(path, (std::vector<Vector2>{{41, 42}, {48, 47}}));
}

TEST(NavigationGridTest, LongStraightWalksAreResampledFourCellsApart)
{
    NavigationGrid grid = SquareGrid();
    std::vector<Vector2> path;
    ASSERT_TRUE(grid.FindPath({5, 50}, {95, 50}, 0.0f, false, path));
    // Four cells are the largest spacing, not a fixed one. The walk is 90 long and 90 / 40 is
    // 2.25, so it is cut into three equal pieces of 30, with inner points at x 35 and 65.
    ASSERT_EQ(path.size(), 4u);
    EXPECT_EQ(path[0], (Vector2{5, 50}));
    EXPECT_FLOAT_EQ(path[1].x, 35.0f);
    EXPECT_FLOAT_EQ(path[2].x, 65.0f);
    EXPECT_EQ(path[3], (Vector2{95, 50}));
}

TEST(NavigationGridTest, AStartInsideAWallSetsOffFromTheNearestUsableCell)
{
    NavigationGrid grid = MapGrid({
        "########",
        "#......#",
        "#......#",
        "#......#",
        "###....#",
        "###....#",
        "########",
    });
    std::vector<Vector2> path;
    // This lies in cell (1, 1), a wall. The centre of (3, 1) is about 1.9 away and that of (1, 3)
    // about 2.3, so the walk first goes right. The start itself stays the first point, although it
    // is in the wall.
    const Vector2 start{0.6f, 0.2f};
    ASSERT_TRUE(grid.FindPath(start, Centre(6, 5), 0.0f, false, path));
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path[0], start);
    EXPECT_EQ(path[1], Centre(3, 1));
    EXPECT_EQ(path.back(), Centre(6, 5));
}

TEST(NavigationGridTest, PathsGoAroundWallsAndTraceToTheTarget)
{
    NavigationGrid grid = MapGrid({
        "#########",
        "#.......#",
        "#.......#",
        "#.#####.#",
        "#.......#",
        "#########",
    });
    std::vector<Vector2> path;
    const Vector2 start = Centre(2, 1);
    const Vector2 target = Centre(4, 4);
    ASSERT_TRUE(grid.FindPath(start, target, 0.0f, false, path));
    EXPECT_EQ(path.front(), start);
    EXPECT_EQ(path.back(), target);
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        EXPECT_TRUE(grid.LineOfSight(path[i], path[i + 1], 0.5f)) << i;
    }
    std::vector<int32_t> cells;
    // Radius 0 gives threshold 0.5, so this asks for the same target cell and threshold that
    // FindPath used.
    const NavigationGrid::DistanceField* field = grid.GetDistanceField(target, 0.5f);
    ASSERT_NE(field, nullptr);
    grid.TraceDownhill(field->distances, 0.5f, grid.GetCellAt(start), cells);
    EXPECT_EQ(cells.back(), field->cell);
    // Both ends count. One such way is (2, 1), (1, 1), (1, 2), (1, 3), (2, 4), (3, 4), (4, 4); the
    // corner rule forbids diagonals beside the wall's end at (2, 2).
    EXPECT_EQ(cells.size(), 7u);
}

TEST(NavigationGridTest, NoCellWideEnoughFails)
{
    NavigationGrid grid = SquareGrid();
    std::vector<Vector2> path{{1, 1}};
    // Radius 50 needs 50 / 10 + 0.5 = 5.5, more than the largest clearance of 5, and the point
    // left in the vector must be cleared. Radius 44.9 needs 4.99, which the four middle cells
    // still offer.
    EXPECT_FALSE(grid.FindPath({50, 50}, {60, 60}, 50.0f, false, path));
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(grid.FindPath({50, 50}, {60, 60}, 44.9f, false, path));
}

TEST(NavigationGridTest, TheFifthTargetOverwritesTheFirstCachedField)
{
    NavigationGrid grid = SquareGrid();
    const Vector2 targets[] = {{15, 15}, {25, 25}, {35, 35}, {45, 45}, {55, 55}};
    std::vector<Vector2> path;
    for (const Vector2& target : targets) {
        ASSERT_TRUE(grid.FindPath({85, 85}, target, 0.0f, false, path));
    }
    // The cache has four slots filled in turn, and the next slot wraps to 0 after the fourth. The
    // fifth target therefore replaces the first however recently that one was used, and slot 1 is
    // next.
    const auto cachedCell = [&](size_t slot) { return grid.GetCache()[slot].cell; };
    ASSERT_EQ(grid.GetCache().size(), 4u);
    EXPECT_EQ(cachedCell(0), grid.GetCellAt(targets[4]));
    EXPECT_EQ(cachedCell(1), grid.GetCellAt(targets[1]));
    EXPECT_EQ(grid.GetNextSlot(), 1);
    // The first target's field is gone, so it floods again into the next slot.
    ASSERT_TRUE(grid.FindPath({85, 85}, targets[0], 0.0f, false, path));
    EXPECT_EQ(cachedCell(1), grid.GetCellAt(targets[0]));
    EXPECT_EQ(grid.GetNextSlot(), 2);
    // A cached one is reused without moving the counter.
    ASSERT_TRUE(grid.FindPath({75, 75}, targets[4], 0.0f, false, path));
    EXPECT_EQ(grid.GetNextSlot(), 2);
    // A rebuild drops every field.
    ASSERT_EQ(grid.Build({Box(0, 0, 100, 100)}, 10.0f), NavigationGrid::kBuilt);
    EXPECT_TRUE(grid.GetCache().empty());
    EXPECT_EQ(grid.GetNextSlot(), 0);
}

TEST(NavigationGridTest, ThresholdsThatDifferByOneStepUseTwoFields)
{
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Box(0, 0, 20, 20)}, 1.0f), NavigationGrid::kBuilt);
    // Floats between 1 and 2 are evenly spaced, so adding one half to the neighbour of 1 gives
    // exactly the neighbour of 1.5. Cached fields are told apart by the exact threshold; a
    // tolerance would hand one walker the other's field.
    const float wider = std::nextafter(1.0f, 2.0f);
    ASSERT_EQ(grid.ThresholdForRadius(1.0f), 1.5f);
    ASSERT_EQ(grid.ThresholdForRadius(wider), std::nextafter(1.5f, 2.0f));
    std::vector<Vector2> path;
    ASSERT_TRUE(grid.FindPath({5, 5}, {15, 15}, 1.0f, false, path));
    ASSERT_TRUE(grid.FindPath({5, 5}, {15, 15}, wider, false, path));
    ASSERT_EQ(grid.GetCache().size(), 2u);
    EXPECT_EQ(grid.GetCache()[0].cell, grid.GetCache()[1].cell);
    EXPECT_NE(grid.GetCache()[0].threshold, grid.GetCache()[1].threshold);
}

TEST(NavigationGridTest, RadiiFarBelowZeroStayOffTheRing)
{
    NavigationGrid grid = SquareGrid();
    std::vector<float> distances;
    // Ring cells have clearance 0, which is above -3, so comparing with the threshold alone would
    // let the flood onto them. The far corner is nine diagonal steps away.
    grid.FloodFromCell(Cell(grid, 1, 1), -3.0f, distances);
    EXPECT_EQ(distances[0], KS::UNREACHED);
    EXPECT_EQ(distances[size_t(Cell(grid, 0, 1))], KS::UNREACHED);
    EXPECT_NEAR(distances[size_t(Cell(grid, 10, 10))], 9.0f * 1.4142135f, 1e-4f);
    // Walls and ring cells are reached as sources but never left.
    grid.FloodFromCell(0, 0.5f, distances);
    EXPECT_EQ(distances[0], 0.0f);
    EXPECT_EQ(distances[1], KS::UNREACHED);
    std::vector<int32_t> cells;
    grid.TraceDownhill(distances, -3.0f, 0, cells);
    EXPECT_EQ(cells, (std::vector<int32_t>{0}));

    std::vector<Vector2> below;
    std::vector<Vector2> zero;
    // Compares whole paths, biased from the walls, so the replacement of the radius holds for
    // every step of the search.
    ASSERT_TRUE(grid.FindPath({5, 95}, {95, 5}, -100.0f, true, below));
    ASSERT_TRUE(grid.FindPath({5, 95}, {95, 5}, 0.0f, true, zero));
    EXPECT_EQ(below, zero);
}

TEST(NavigationGridTest, StartsFarOffTheGridStayBounded)
{
    NavigationGrid grid = SquareGrid();
    std::vector<Vector2> path;
    // Spaced at most 40 units apart, a billion units would need about 25 million points, so the
    // resampling has to be capped.
    ASSERT_TRUE(grid.FindPath({1e9f, 50}, {50, 50}, 0.0f, false, path));
    EXPECT_EQ(path.front(), (Vector2{1e9f, 50}));
    EXPECT_LE(path.size(), 30u);
    EXPECT_FALSE(grid.FindPath({std::nanf(""), 50}, {50, 50}, 0.0f, false, path));
    EXPECT_TRUE(path.empty());
}

TEST(NavigationGridTest, StayingAwayFromWallsMovesPointsToTheMiddleOfACorridor)
{
    // A corridor two cells high: clearance 1 on both rows, rising from the
    // walls to the row centres.
    NavigationGrid grid;
    ASSERT_EQ(grid.Build({Box(0, 0, 20, 2)}, 1.0f), NavigationGrid::kBuilt);
    const Vector2 start{1.0f, 0.1f};
    const Vector2 target{19.0f, 0.1f};
    std::vector<Vector2> straight;
    std::vector<Vector2> biased;
    ASSERT_TRUE(grid.FindPath(start, target, 0.0f, false, straight));
    ASSERT_TRUE(grid.FindPath(start, target, 0.0f, true, biased));
    // The 18 units between the ends are 4.5 times the spacing of 4, so there are five pieces and
    // six points.
    ASSERT_EQ(straight.size(), 6u);
    ASSERT_EQ(biased.size(), straight.size());
    EXPECT_EQ(biased.front(), start);
    EXPECT_EQ(biased.back(), target);
    for (size_t j = 1; j + 1 < biased.size(); ++j) {
        EXPECT_FLOAT_EQ(straight[j].y, 0.1f) << j;
        EXPECT_FLOAT_EQ(biased[j].x, straight[j].x) << j;
        // Two quarter-cell steps up, where the two rows' clearance levels off.
        EXPECT_NEAR(biased[j].y, 0.6f, 1e-5f) << j;
    }
}

TEST(NavigationGridTest, PointsOnlyMoveWhereBothSegmentsKeepClear)
{
    // The middle point would climb towards the open room above, but from
    // there the way back down to the corridor ends clips the walls.
    const NavigationGrid grid = MapGrid({
        "###########",
        "####...####",
        "####...####",
        "####...####",
        "#.........#",
        "###########",
    });
    std::vector<Vector2> path{Centre(1, 1), {4.5f, 0.1f}, Centre(9, 1)};
    const std::vector<Vector2> before = path;
    // Quarter steps lead from y 0.1 to 1.6, but a line from (0.5, 0.5) to there rises past y 1 at
    // about x 2.3, where column 3 is wall above the corridor. Half the climb of 1.5 gives 0.1 +
    // 0.75 = 0.85, below that edge.
    grid.BiasFromWalls(path, 0.5f);
    // The climb ends at y 1.6, inside the room, out of sight of the ends;
    // half way there both lines stay in the corridor.
    EXPECT_EQ(path.front(), before.front());
    EXPECT_EQ(path.back(), before.back());
    EXPECT_FLOAT_EQ(path[1].x, 4.5f);
    EXPECT_NEAR(path[1].y, 0.85f, 1e-5f);
    EXPECT_TRUE(grid.LineOfSight(path[0], path[1], 0.5f));
    EXPECT_TRUE(grid.LineOfSight(path[1], path[2], 0.5f));
}
