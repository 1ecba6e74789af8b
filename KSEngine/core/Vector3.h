#pragma once

namespace KS {

// Three components: a colour in RGB or CIELAB, a point in space.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr bool operator==(const Vector3& other) const = default;
};

} // namespace KS
