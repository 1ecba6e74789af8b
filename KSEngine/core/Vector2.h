#pragma once

#include <cmath>

namespace KS {

// Degrees to radians and back, as floats so every rotation rounds the same way.
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.295776f;

// A point or a size in stage or window space.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    static const Vector2 ZERO;
    static const Vector2 ONE;

    constexpr Vector2 operator+(const Vector2& other) const { return {x + other.x, y + other.y}; }
    constexpr Vector2 operator-(const Vector2& other) const { return {x - other.x, y - other.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float factor) const { return {x * factor, y * factor}; }
    constexpr Vector2 operator/(float divisor) const { return {x / divisor, y / divisor}; }
    constexpr Vector2 operator*(const Vector2& other) const { return {x * other.x, y * other.y}; }
    constexpr Vector2 operator/(const Vector2& other) const { return {x / other.x, y / other.y}; }
    constexpr bool operator==(const Vector2& other) const = default;

    // Component-wise product: scales apply per axis, never as a shear.
    constexpr Vector2 Scaled(const Vector2& factors) const { return {x * factors.x, y * factors.y}; }
    // Component-wise quotient; a zero divisor component leaves that component
    // as it is, since a collapsed axis has no inverse.
    constexpr Vector2 DividedWhereNonZero(const Vector2& divisors) const
    {
        return {divisors.x != 0.0f ? x / divisors.x : x, divisors.y != 0.0f ? y / divisors.y : y};
    }
    constexpr float LengthSquared() const { return x * x + y * y; }
    constexpr float Dot(const Vector2& other) const { return x * other.x + y * other.y; }

    // Signed angle in degrees from this vector to other, counter-clockwise
    // positive with y up, in (-180, 180]; a zero vector on either side gives 0.
    float AngleTo(const Vector2& other) const;

    // Where the infinite line through a and b meets the one through c and d.
    // Parallel lines divide by zero and give non-finite numbers: callers that
    // may meet them test the denominator themselves.
    static Vector2 Intersection(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d);
    // Segment p1-p2 properly crosses segment p3-p4: touching at an end,
    // meeting at a vertex and collinear overlap do not count.
    static bool SegmentsIntersect(const Vector2& p1, const Vector2& p2, const Vector2& p3, const Vector2& p4);
    // The z of (b - a) x (c - b): positive when a, b, c turn counter-clockwise.
    static float CrossProduct(const Vector2& a, const Vector2& b, const Vector2& c);
    // The point of segment a-b nearest to p; a when a == b.
    static Vector2 ClosestPointOnLine(const Vector2& a, const Vector2& b, const Vector2& p);

    // Turns the vector by degrees from +y towards +x, keeping its length:
    // (x cos R + y sin R, -x sin R + y cos R). Exactly 0 is skipped, so an
    // unrotated chain of transforms adds no rounding.
    Vector2 Rotated(float degrees) const
    {
        if (degrees == 0.0f) {
            return *this;
        }
        const float radians = degrees * kDegreesToRadians;
        const float cosine = std::cos(radians);
        const float sine = std::sin(radians);
        return {x * cosine + y * sine, -x * sine + y * cosine};
    }
};

inline constexpr Vector2 Vector2::ZERO{0.0f, 0.0f};
inline constexpr Vector2 Vector2::ONE{1.0f, 1.0f};

} // namespace KS
