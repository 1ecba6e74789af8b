#pragma once

namespace KS {

// Red, green, blue and alpha, each nominally 0 to 1; values outside that stay as they are.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    bool operator==(const Color& other) const = default;

    static const Color WHITE;
    static const Color BLACK;
    static const Color RED;
    static const Color GREEN;
};

inline constexpr Color Color::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::GREEN{0.0f, 1.0f, 0.0f, 1.0f};

} // namespace KS
