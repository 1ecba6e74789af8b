#pragma once

#include <algorithm>
#include <cmath>

#include "core/Vector2.h"
#include "physics/PhysicsDefinitions.h"

namespace KS {

// What the physics facade does with numbers handed in by game data: a value
// that is not finite is refused, a finite one is held within a bound that
// keeps the world's sums finite.
class PhysicsValues {
public:
    // Coordinates, lengths, velocities, forces and impulses.
    static constexpr float kLimit = 1.0e6f;
    // The least extent of a shape: the world's linear slop, below which a
    // shape has no area to weigh or to collide with.
    static constexpr float kMinExtent = 0.005f;

    // False for a value that is not finite; otherwise writes it clamped.
    static bool Clamp(float value, float& out)
    {
        if (!std::isfinite(value)) {
            return false;
        }
        out = std::clamp(value, -kLimit, kLimit);
        return true;
    }
    static bool Clamp(const Vector2& value, Vector2& out)
    {
        return Clamp(value.x, out.x) && Clamp(value.y, out.y);
    }
    // An extent (a radius, a half size) at least kMinExtent; not finite gives kMinExtent.
    static float Extent(float value)
    {
        return std::isfinite(value) ? std::clamp(value, kMinExtent, kLimit) : kMinExtent;
    }
    // A material number (density, friction, restitution): 0 or more, not finite gives 0.
    static float NonNegative(float value)
    {
        return std::isfinite(value) ? std::clamp(value, 0.0f, kLimit) : 0.0f;
    }
    // The angle of a rotation of any length but zero; 0 for one that is zero or not finite.
    static float Angle(const PhysicsRotation& rotation)
    {
        const bool usable = std::isfinite(rotation.c) && std::isfinite(rotation.s) &&
                            (rotation.c != 0.0f || rotation.s != 0.0f);
        return usable ? rotation.Angle() : 0.0f;
    }
};

} // namespace KS
