/*
 * Plane geometry built on 2D cross and dot products: angles, line and segment intersection, turn
 * direction and the nearest point on a segment.
 */
#include "core/Vector2.h"

namespace KS {

float Vector2::AngleTo(const Vector2& other) const
{
    // The cross product goes in as sine and the dot product as cosine, so neither vector needs
    // normalising: (1, 0) to (0, 1) gives atan2(1, 0), about 90 degrees.
    return std::atan2(x * other.y - other.x * y, x * other.x + y * other.y) * kRadiansToDegrees;
}

Vector2 Vector2::Intersection(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d)
{
    const float det1 = a.x * b.y - a.y * b.x;
    const float det2 = c.x * d.y - c.y * d.x;
    const Vector2 ab = a - b;
    const Vector2 cd = c - d;
    const float denominator = ab.x * cd.y - ab.y * cd.x;
    // For the lines (0,0)-(2,2) and (0,2)-(2,0), det1 is 0, det2 is -4 and the denominator is -8,
    // which gives (1, 1).
    return (cd * det1 - ab * det2) / denominator;
}

bool Vector2::SegmentsIntersect(const Vector2& p1, const Vector2& p2, const Vector2& p3, const Vector2& p4)
{
    // Each pair must lie strictly on opposite sides of the other's line.
    const float d1 = (p4.y - p3.y) * (p3.x - p1.x) - (p4.x - p3.x) * (p3.y - p1.y);
    const float d2 = (p4.y - p3.y) * (p3.x - p2.x) - (p4.x - p3.x) * (p3.y - p2.y);
    // Written as a negation so that a NaN product is rejected too, along with zero for an end on
    // the line.
    if (!(d1 * d2 < 0.0f)) {
        return false;
    }
    const float e1 = (p2.y - p1.y) * (p1.x - p3.x) - (p2.x - p1.x) * (p1.y - p3.y);
    const float e2 = (p2.y - p1.y) * (p1.x - p4.x) - (p2.x - p1.x) * (p1.y - p4.y);
    return e1 * e2 < 0.0f;
}

float Vector2::CrossProduct(const Vector2& a, const Vector2& b, const Vector2& c)
{
    return (c.y - b.y) * (b.x - a.x) - (c.x - b.x) * (b.y - a.y);
}

Vector2 Vector2::ClosestPointOnLine(const Vector2& a, const Vector2& b, const Vector2& p)
{
    Vector2 direction = b - a;
    const float length = std::sqrt(direction.LengthSquared());
    // Only non-zero components are divided, so a point segment keeps (0, 0).
    if (direction.x != 0.0f) {
        direction.x /= length;
    }
    if (direction.y != 0.0f) {
        direction.y /= length;
    }
    // Distance along the unit direction, clamped to the segment: with a (0,0), b (4,0) and p
    // (6,3), t drops from 6 to 4 and the result is b.
    float t = (p - a).Dot(direction);
    if (t > length) {
        t = length;
    } else if (t < 0.0f) {
        t = 0.0f;
    }
    return a + direction * t;
}

} // namespace KS
