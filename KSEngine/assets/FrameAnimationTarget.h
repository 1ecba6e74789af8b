#pragma once

#include <cstdint>
#include <string>

#include "core/Vector2.h"

namespace KS {

// What an imported sprite sheet tells a sprite animation: its frame
// rectangles and named sequences. The sprite animation component, on a higher
// floor, answers it.
class FrameAnimationTarget {
public:
    enum Mode : int32_t { kOnce = 0, kLoop = 1, kPingPong = 2, kClamp = 3 };

    // One frame's place in the sheet, in sheet pixels, and its pivot offset.
    struct Rect {
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };

    virtual ~FrameAnimationTarget() = default;
    virtual void ClearAll() = 0;
    virtual void SetAuthoredImageSize(const Vector2& size) = 0;
    // The new rectangle's index.
    virtual int32_t AddRect(const Rect& rect) = 0;
    // The new sequence's index.
    virtual int32_t CreateSequence(const std::string& name) = 0;
    virtual void AddFrame(int32_t sequence, int32_t rect, float seconds) = 0;
    virtual void SetMode(int32_t sequence, int32_t mode) = 0;
    // The sequence a player starts with.
    virtual void SetPlayOnStart(int32_t sequence) = 0;
};

} // namespace KS
