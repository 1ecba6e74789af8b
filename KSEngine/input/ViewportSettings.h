#pragma once

#include <cstdint>

namespace KS {

// The project's stage settings that a root's device lays its viewport out by.
struct ViewportSettings {
    enum OriginLocation : int32_t { kOriginBottomLeft = 0, kOriginCenter = 1 };
    // How the stage follows the window.
    enum ResizeBehavior : int32_t {
        kDontResize = 0,
        kStretchToFill = 1,
        kGrowToFit = 2,
        kPreserveAspect = 3,
        kMatchWindow = 4,
    };

    int32_t originLocation = kOriginBottomLeft;
    int32_t resizeBehaviour = kDontResize;
    int32_t width = 0;  // stage units
    int32_t height = 0;
};

} // namespace KS
