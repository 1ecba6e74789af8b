#include "core/Region.h"

namespace KS {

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
        point = point.Scaled(factors);
    }
    return result;
}

Region Region::ApplyRotation(float degrees) const
{
    Region result = *this;
    if (degrees == 0.0f) {
        return result;
    }
    const Vector2 centroid = GetCentroid();
    for (Vector2& point : result.points) {
        point = centroid + (point - centroid).Rotated(degrees);
    }
    return result;
}

bool Region::PointInRegion(const Vector2& point) const
{
    const size_t count = points.size();
    if (count < 3) {
        return false;
    }
    bool inside = false;
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const Vector2& a = points[i];
        const Vector2& b = points[j];
        // Only edges that straddle the point's horizontal line can cross the
        // ray to +x, so the division never sees a horizontal edge.
        if ((a.y > point.y) != (b.y > point.y)) {
            const float crossingX = (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x;
            if (point.x < crossingX) {
                inside = !inside;
            }
        }
    }
    return inside;
}

} // namespace KS
