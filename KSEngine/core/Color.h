#pragma once

namespace KS {

// Red, green, blue and alpha, each nominally 0 to 1; values outside that stay as they are.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    bool operator==(const Color& other) const = default;
    // Every component within 1e-5 of the other's.
    bool Equal(const Color& other) const;

    // Component-wise product, alpha included.
    static Color Multiply(const Color& a, const Color& b);
    // t is not clamped: outside 0 to 1 it extrapolates.
    static Color Lerp(const Color& a, const Color& b, float t);
    // Hue as a fraction of a turn. The components are not raised by the
    // lightness offset: the smallest is always 0 and the largest is the chroma.
    static Color HslToRgb(float hue, float saturation, float lightness);

    static const Color WHITE;
    static const Color BLACK;
    static const Color RED;
    static const Color ORANGE;
    static const Color YELLOW;
    static const Color GREEN;
    static const Color BLUE;
    static const Color VIOLET;
    static const Color MAGENTA;
    static const Color TRANSPARENT;
};

inline constexpr Color Color::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
inline constexpr Color Color::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::VIOLET{0.5f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::TRANSPARENT{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace KS
