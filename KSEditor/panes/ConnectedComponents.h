#pragma once

#include <cstdint>
#include <vector>

namespace KS {

// One 4-connected region of pixels whose alpha is not 0: inclusive bounds.
struct ConnectedComponent {
    int32_t label = 0; // 1-based, in the order the row-by-row scan met the regions
    int32_t minX = 0;
    int32_t minY = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;
};

// The most pixels a sheet may have for detection.
constexpr int64_t kMaxSheetPixels = int64_t(1) << 28;

// Appends one component per region of RGBA8 pixels (alpha is byte 3, rows
// without padding), numbered in the order a row-by-row scan meets them, as a
// flood fill from each seed would. Works on runs of opaque pixels joined to
// the runs they touch in the row above, so a dithered sheet costs about as
// little as a clean one; no recursion. False (nothing appended) for a null
// image, a side of 0 or less, or past kMaxSheetPixels.
bool labelConnectedComponents(const uint8_t* pixels, int32_t width, int32_t height,
                              std::vector<ConnectedComponent>& components);

} // namespace KS
