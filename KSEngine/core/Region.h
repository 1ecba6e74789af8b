#pragma once

#include <vector>

#include "core/Vector2.h"

namespace KS {

// A polygon: an ordered sequence of points, closed from the last back to the first.
struct Region {
    std::vector<Vector2> points;

    // The average of the points; (0, 0) for an empty region.
    Vector2 GetCentroid() const;

    // Copies with every point translated, or multiplied component-wise.
    Region ApplyOffset(const Vector2& offset) const;
    Region ApplyScale(const Vector2& factors) const;
    // A copy turned by degrees about the centroid, not the origin, with the
    // rotation of Vector2::Rotated; 0 leaves the points exactly as they are.
    Region ApplyRotation(float degrees) const;

    // Crossing-count parity; fewer than three points contain nothing.
    bool PointInRegion(const Vector2& point) const;

    bool operator==(const Region& other) const = default;
};

} // namespace KS
