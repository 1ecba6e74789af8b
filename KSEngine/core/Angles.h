#pragma once

namespace KS {

// As floats, so every rotation and every blend rounds the same way.
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.295776f;

} // namespace KS
