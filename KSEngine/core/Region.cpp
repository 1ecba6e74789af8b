/*
 * Measures, tests and transforms a polygon held as a list of points. The area and crossing loops
 * pair point i with point (i + 1) % count, which brings in the closing edge without storing its
 * end twice. Intersects first asks PointInRegion about containment and only then compares edges.
 * The transforms change a copy and leave the source alone; rotation, inflation and alignment take
 * their reference point from GetCentroid unless the caller gives one.
 */
#include "core/Region.h"

#include <algorithm>
#include <cmath>

namespace KS {

namespace {

// Tolerances the callers rely on bit for bit.
constexpr float kEqualDistanceSquared = 0.0001f * 0.0001f;
// Used both to widen the boxes of InSegmentBox and as the cutoff below which IntersectsLineSegment
// takes two lines as parallel.
constexpr float kSegmentTolerance = 1e-10f;

// The crossing lies within the segment's box widened by the tolerance; a box
// thinner than the tolerance in one axis is tested along the other only.
bool InSegmentBox(const Vector2& point, const Vector2& a, const Vector2& b)
{
    const float minX = std::min(a.x, b.x) - kSegmentTolerance;
    const float maxX = std::max(a.x, b.x) + kSegmentTolerance;
    const float minY = std::min(a.y, b.y) - kSegmentTolerance;
    const float maxY = std::max(a.y, b.y) + kSegmentTolerance;
    const bool inX = point.x >= minX && point.x <= maxX;
    const bool inY = point.y >= minY && point.y <= maxY;
    // Rounding can put the computed crossing slightly off the x of a vertical segment, which so
    // thin a box would reject, so y alone decides.
    if (std::fabs(a.x - b.x) < kSegmentTolerance) {
        return inY;
    }
    if (std::fabs(a.y - b.y) < kSegmentTolerance) {
        return inX;
    }
    return inX && inY;
}

} // namespace

Vector2 Region::GetCentroid() const
{
    if (points.empty()) {
        return Vector2::ZERO;
    }
    Vector2 sum;
    for (const Vector2& point : points) {
        sum = sum + point;
    }
    return sum / float(points.size());
}

float Region::GetArea() const
{
    const size_t count = points.size();
    if (count < 3) {
        return 0.0f;
    }
    float area = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const Vector2& p = points[i];
        const Vector2& q = points[(i + 1) % count];
        // The signed area of the triangle from the origin to this edge. The square (0,0), (1,0),
        // (1,1), (0,1) adds 0, 0.5, 0.5 and 0, giving 1.
        area += 0.5f * (p.x * q.y - q.x * p.y);
    }
    return area;
}

void Region::GetExtents(Vector2& min, Vector2& max) const
{
    min = Vector2::ZERO;
    max = Vector2::ZERO;
    if (points.empty()) {
        return;
    }
    // Starting from a real point keeps the origin out of the box when the region lies away from
    // it.
    min = points.front();
    max = points.front();
    for (const Vector2& point : points) {
        min = {std::min(min.x, point.x), std::min(min.y, point.y)};
        max = {std::max(max.x, point.x), std::max(max.y, point.y)};
    }
}

Vector2 Region::GetSize() const
{
    Vector2 min;
    Vector2 max;
    GetExtents(min, max);
    return max - min;
}

bool Region::Equals(const Region& other) const
{
    if (points.size() != other.points.size()) {
        return false;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        // Written as a negated less-than so that a NaN distance makes the regions unequal.
        if (!((points[i] - other.points[i]).LengthSquared() < kEqualDistanceSquared)) {
            return false;
        }
    }
    return true;
}

bool Region::PointInRegion(const Vector2& point) const
{
    const size_t count = points.size();
    if (count < 3) {
        return false;
    }
    int crossings = 0;
    for (size_t i = 0; i < count; ++i) {
        const Vector2& p1 = points[i];
        const Vector2& p2 = points[(i + 1) % count];
        // Leaving out the lower end makes a ray through a corner shared by a rising pair of edges
        // count once, not twice. The test for differing y also guards the division below.
        if (point.y > std::min(p1.y, p2.y) && point.y <= std::max(p1.y, p2.y) && point.x <= std::max(p1.x, p2.x) &&
            p1.y != p2.y) {
            // For (0.5, 0.5) in the unit square, the right edge counts through the equal-x case
            // and the left edge has already failed the x test: one crossing, odd, so inside.
            if (p1.x == p2.x || point.x <= (point.y - p1.y) * (p2.x - p1.x) / (p2.y - p1.y) + p1.x) {
                ++crossings;
            }
        }
    }
    return crossings % 2 == 1;
}

bool Region::Intersects(const Region& other) const
{
    if (points.empty() || other.points.empty()) {
        return false;
    }
    // A region wholly inside the other crosses none of its edges, so the edge loop alone would
    // miss it. Both directions are asked because either may be the inner one.
    if (other.PointInRegion(points.front()) || PointInRegion(other.points.front())) {
        return true;
    }
    const size_t count = points.size();
    const size_t otherCount = other.points.size();
    for (size_t i = 0; i < count; ++i) {
        const Vector2& a = points[i];
        const Vector2& b = points[(i + 1) % count];
        for (size_t j = 0; j < otherCount; ++j) {
            if (Vector2::SegmentsIntersect(a, b, other.points[j], other.points[(j + 1) % otherCount])) {
                return true;
            }
        }
    }
    return false;
}

bool Region::IntersectsLineSegment(const Vector2& a, const Vector2& b, Vector2& hit) const
{
    const size_t count = points.size();
    if (count < 2) {
        return false;
    }
    bool found = false;
    Vector2 nearest;
    float nearestDistance = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const Vector2& p = points[i];
        const Vector2& q = points[(i + 1) % count];
        // The cross product of the two directions, 0 for parallel lines, which have no single
        // crossing. It is also 0 when a equals b, so a segment of no length hits nothing.
        const float denominator = (p - q).y * (a - b).x - (a - b).y * (p - q).x;
        if (std::fabs(denominator) < kSegmentTolerance) {
            continue;
        }
        const Vector2 crossing = Vector2::Intersection(a, b, p, q);
        if (!InSegmentBox(crossing, a, b) || !InSegmentBox(crossing, p, q)) {
            continue;
        }
        const float distance = (crossing - a).LengthSquared();
        // Squared distances order the same way as distances, so no root is needed. On a tie, as at
        // a corner shared by two edges, the earlier edge stays.
        if (!found || distance < nearestDistance) {
            found = true;
            nearest = crossing;
            nearestDistance = distance;
        }
    }
    if (found) {
        hit = nearest;
    }
    return found;
}

Vector2 Region::ClosestPointOnSegment(const Vector2& point, const Vector2& a, const Vector2& b) const
{
    const Vector2 d = b - a;
    const float lengthSquared = d.Dot(d);
    // Both ends coincide, and the division below would be by zero.
    if (lengthSquared == 0.0f) {
        return a;
    }
    // The fraction of the way from a to b, held to the segment. For a = (0,0), b = (4,0) and point
    // (6,3) it is 24 / 16 = 1.5, clamped to 1, which gives b.
    const float t = std::clamp((point - a).Dot(d) / lengthSquared, 0.0f, 1.0f);
    return a + d * t;
}

Vector2 Region::ClosestPointOnEdge(const Vector2& point) const
{
    const size_t count = points.size();
    if (count == 0) {
        return point;
    }
    // The closing edge first, then the edges in order; ties keep the earlier.
    Vector2 best = ClosestPointOnSegment(point, points.back(), points.front());
    float bestDistance = (best - point).LengthSquared();
    // With a single point this loop does not run: the closing edge above went from that point to
    // itself and already gave it.
    for (size_t i = 0; i + 1 < count; ++i) {
        const Vector2 candidate = ClosestPointOnSegment(point, points[i], points[i + 1]);
        const float distance = (candidate - point).LengthSquared();
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

Region Region::ApplyOffset(const Vector2& offset) const
{
    Region result = *this;
    for (Vector2& point : result.points) {
        point = point + offset;
    }
    return result;
}

Region Region::ApplyScale(const Vector2& factors) const
{
    Region result = *this;
    for (Vector2& point : result.points) {
        // Scales about the origin, not the centroid, so a region away from the origin also moves:
        // by a factor of 2, (3,1) goes to (6,2).
        point = point.Scaled(factors);
    }
    return result;
}

Region Region::ApplyRotation(float degrees) const
{
    return ApplyRotationWithCentroid(degrees, GetCentroid());
}

Region Region::ApplyRotationWithCentroid(float degrees, const Vector2& centre) const
{
    Region result = *this;
    // Returns before the arithmetic below, which could round coordinates even for no turn.
    if (degrees == 0.0f) {
        return result;
    }
    const float radians = degrees * kDegreesToRadians;
    const double sine = std::sin(radians);
    const double cosine = std::cos(radians);
    // Summed in double so a far-off centre does not round the turn away.
    for (Vector2& point : result.points) {
        const double dx = double(point.x) - double(centre.x);
        const double dy = double(point.y) - double(centre.y);
        // The signs make a positive angle clockwise with y up: 90 degrees about (0,0) takes (1,0)
        // to about (0,-1).
        point = {float(double(centre.x) + dx * cosine + dy * sine), float(double(centre.y) - dx * sine + dy * cosine)};
    }
    return result;
}

Region Region::Inflate(float distance) const
{
    const Vector2 centroid = GetCentroid();
    // With the centroid at 1 and a distance of 1, coordinates 0 and 2 become -1 and 3. A negative
    // distance pulls inwards, and one larger than the gap carries the coordinate past the
    // centroid.
    auto push = [distance](float value, float middle) {
        if (value - middle > 0.0f) {
            return value + distance;
        }
        if (value - middle < 0.0f) {
            return value - distance;
        }
        return value;
    };
    Region result = *this;
    for (Vector2& point : result.points) {
        point = {push(point.x, centroid.x), push(point.y, centroid.y)};
    }
    return result;
}

Region Region::AlignCentroid(const Vector2& target) const
{
    // Moving every point by one offset moves their average by the same offset, so the difference
    // is the whole shift.
    return ApplyOffset(target - GetCentroid());
}

} // namespace KS
