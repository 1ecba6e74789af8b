/*
 * Checks colour comparison, component-wise multiply and lerp, and the conversion from hue,
 * saturation and lightness, against fixed expected values.
 */
#include <gtest/gtest.h>

#include "core/Color.h"

namespace {

void ExpectColor(const KS::Color& actual, const KS::Color& expected, const char* what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-6f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-6f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-6f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-6f) << what;
}

TEST(ColorTest, EqualAllowsOnlyTinyDifferencesInEachComponent)
{
    const KS::Color base{0.25f, 0.5f, 0.75f, 1.0f};
    // Shifts one component at a time, so a comparison that skipped one would be noticed. The
    // tolerance must lie between 0.000005, still equal, and 0.00002, already different.
    for (int component = 0; component < 4; ++component) {
        KS::Color near = base;
        KS::Color far = base;
        (&near.r)[component] += 0.000005f;
        (&far.r)[component] += 0.00002f;
        EXPECT_TRUE(base.Equal(near)) << component;
        EXPECT_FALSE(base.Equal(far)) << component;
    }
}

TEST(ColorTest, MultiplyAndLerpWorkComponentWiseWithoutClamping)
{
    ExpectColor(KS::Color::Multiply({0.5f, 1.0f, 0.2f, 0.5f}, {0.5f, 0.25f, 1.0f, 0.5f}), {0.25f, 0.25f, 0.2f, 0.25f},
                "multiply");
    ExpectColor(KS::Color::Lerp(KS::Color::BLACK, KS::Color::WHITE, 0.5f), {0.5f, 0.5f, 0.5f, 1.0f}, "half");
    // A factor of 2 goes past the end colour: 0 + (1 - 0) * 2 = 2, while alpha stays 1 because
    // both ends have it.
    ExpectColor(KS::Color::Lerp(KS::Color::BLACK, KS::Color::WHITE, 2.0f), {2.0f, 2.0f, 2.0f, 1.0f}, "beyond");
    ExpectColor(KS::Color::Lerp(KS::Color::TRANSPARENT, KS::Color::ORANGE, 1.0f), KS::Color::ORANGE, "end");
}

// The largest component is (1 - |2l - 1|) * s: for s 0.8 and l 0.45 that is 0.9 * 0.8 = 0.72. At
// hue 0.1 the middle one is 0.72 * 0.6 = 0.432. No lightness offset is added, so l = 1 gives black
// just as l = 0 does.
TEST(ColorTest, HslToRgbLeavesTheSmallestComponentAtZero)
{
    const struct {
        float h, s, l;
        KS::Color expected;
    } cases[] = {
        {0.0f, 1.0f, 0.5f, {1.0f, 0.0f, 0.0f, 1.0f}},
        {1.0f / 3.0f, 1.0f, 0.5f, {0.0f, 1.0f, 0.0f, 1.0f}},
        {0.5f, 0.8f, 0.45f, {0.0f, 0.72f, 0.72f, 1.0f}},
        {0.1f, 0.8f, 0.45f, {0.72f, 0.432f, 0.0f, 1.0f}},
        {0.6f, 0.8f, 0.45f, {0.0f, 0.288f, 0.72f, 1.0f}},
        {0.75f, 0.8f, 0.45f, {0.36f, 0.0f, 0.72f, 1.0f}},
        {0.9f, 0.8f, 0.45f, {0.72f, 0.0f, 0.432f, 1.0f}},
        {0.3f, 1.0f, 0.0f, {0.0f, 0.0f, 0.0f, 1.0f}},
        {0.3f, 1.0f, 1.0f, {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        ExpectColor(KS::Color::HslToRgb(c.h, c.s, c.l), c.expected, std::to_string(c.h).c_str());
    }
}

} // namespace
