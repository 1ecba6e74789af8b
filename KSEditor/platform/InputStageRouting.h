#pragma once

namespace KS {

// What the input system asks of the editor's stages; the editor shell
// implements it. Rectangles are window pixels, origin top-left.
class InputStageRouting {
public:
    struct Rect {
        float left = 0.0f;
        float top = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    virtual ~InputStageRouting() = default;
    // The player whose stage the pointer is over; -1 over none.
    virtual int GetActivePlayerIndex() const = 0;
    // The hovered player stage, else the main Stage pane.
    virtual Rect GetActiveStageRect() const = 0;
    virtual bool IsMainStageHovered() const = 0;
    // The window's drawable height in pixels.
    virtual float GetWindowHeight() const = 0;
    // Where the pointer is in the world; dropped files land there.
    virtual void SetPointerWorldPosition(float x, float y) = 0;
};

} // namespace KS
