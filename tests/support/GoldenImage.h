#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Compares a rendered image with a golden PNG. With KS_WRITE_GOLDEN=1 in the
// environment the image is written as the new golden file first; look at it
// before committing it.
class GoldenImage {
public:
    // Rasterisers may differ on an edge pixel or two, never on the picture:
    // at most `values` channel values may differ by more than `difference`.
    struct Tolerance {
        int difference = 8;
        size_t values = 24;
    };

    // rgba: width x height RGBA8 pixels, the top row first.
    static testing::AssertionResult Matches(const std::string& goldenPath, const std::vector<uint8_t>& rgba, int width,
                                            int height, Tolerance tolerance);
    static testing::AssertionResult Matches(const std::string& goldenPath, const std::vector<uint8_t>& rgba, int width,
                                            int height)
    {
        return Matches(goldenPath, rgba, width, height, Tolerance());
    }
};
