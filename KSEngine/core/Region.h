#pragma once

#include <cstddef>
#include <vector>

#include "core/Vector2.h"

namespace KS {

// A polygon: an ordered sequence of points, closed from the last back to the
// first (that edge is never stored twice). No winding, size or convexity is
// enforced; every operation says what it does with fewer than three points.
// Transforming operations return a copy with the same points in the same order.
struct Region {
    std::vector<Vector2> points;

    // Point i; (0, 0) outside the list, so builders reading a short region
    // make degenerate geometry instead of reading past its end.
    Vector2 GetPoint(size_t index) const { return index < points.size() ? points[index] : Vector2::ZERO; }

    // The average of the points, not the area centre; (0, 0) for an empty region.
    Vector2 GetCentroid() const;
    // Shoelace area: positive for counter-clockwise points with y up,
    // negative for clockwise; 0 below three points.
    float GetArea() const;
    // The bounding box; both (0, 0) for an empty region.
    void GetExtents(Vector2& min, Vector2& max) const;
    // Width and height of the bounding box.
    Vector2 GetSize() const;
    // Same count and every pair of points closer than 0.0001; order matters.
    bool Equals(const Region& other) const;

    // Crossing parity of a ray towards +x: the lower end of each edge is
    // excluded and the upper end included, horizontal edges never count, so
    // top and right edges are inside. Fewer than three points contain nothing.
    bool PointInRegion(const Vector2& point) const;
    // Either first point lies inside the other region, or two edges properly
    // cross; regions that only touch do not intersect.
    bool Intersects(const Region& other) const;
    // On true, hit is the crossing with an edge nearest to a (edges parallel
    // to the segment are skipped); on false hit is left as it was.
    bool IntersectsLineSegment(const Vector2& a, const Vector2& b, Vector2& hit) const;
    // The nearest point of the outline; the query point for an empty region.
    Vector2 ClosestPointOnEdge(const Vector2& point) const;
    // The nearest point of segment a-b (the region's points are not used).
    Vector2 ClosestPointOnSegment(const Vector2& point, const Vector2& a, const Vector2& b) const;

    // Copies with every point translated, or multiplied component-wise.
    Region ApplyOffset(const Vector2& offset) const;
    Region ApplyScale(const Vector2& factors) const;
    // A copy turned by degrees about the centroid: positive turns clockwise
    // with y up, like object rotation; 0 leaves the points exactly as they are.
    Region ApplyRotation(float degrees) const;
    // The same about a given centre.
    Region ApplyRotationWithCentroid(float degrees, const Vector2& centre) const;
    // Each coordinate pushed away from the centroid by distance, per axis;
    // a coordinate on the centroid stays. Not a true polygon offset.
    Region Inflate(float distance) const;
    // Translated so that the centroid lands on target.
    Region AlignCentroid(const Vector2& target) const;

    bool operator==(const Region& other) const = default;
};

} // namespace KS
