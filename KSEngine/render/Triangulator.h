#pragma once

#include <cstdint>
#include <vector>

#include "core/Vector2.h"

namespace KS {

// Ear clipping of one simple polygon ring without holes, listed in either
// direction. Repeated neighbouring points are dropped first; points in a
// straight line are kept and are clipped last, so a ring of n distinct points
// gives n - 2 triangles whose areas add up to the polygon's. A ring with no
// area, or fewer than three distinct points, gives no triangles. Triangles
// keep the ring's direction and index the given points.
//
// The work is quadratic in the number of points, which suits the hand-drawn
// regions and circles it serves.
class Triangulator {
public:
    // Replaces indices with three per triangle.
    static void Triangulate(const std::vector<Vector2>& points, std::vector<uint32_t>& indices);
};

} // namespace KS
