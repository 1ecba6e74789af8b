#pragma once

#include <cstdint>
#include <vector>

// An RGBA8 sheet for the sprite tests: clear, with opaque boxes painted on.
struct SheetPixels {
    SheetPixels(int32_t w, int32_t h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    void Fill(int32_t x, int32_t y, int32_t w, int32_t h) {
        for (int32_t yy = y; yy < y + h; ++yy)
            for (int32_t xx = x; xx < x + w; ++xx)
                Set(xx, yy);
    }
    void Set(int32_t x, int32_t y) {
        uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        p[0] = p[1] = p[2] = 200;
        p[3] = 255;
    }
    int32_t width;
    int32_t height;
    std::vector<uint8_t> rgba;
};
