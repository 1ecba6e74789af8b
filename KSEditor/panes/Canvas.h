#pragma once

#include <imgui.h>

#include <cstdint>

namespace KS {

// A pan-and-zoom drawing surface inside a UI window, with an optional grid
// and a left-button drag rectangle. Each frame: UpdateInput, BeginCanvas,
// Draw, the caller's drawing, DrawTooling, EndCanvas. Positions are screen
// pixels unless named canvas points. Main thread, inside the UI frame.
class Canvas {
public:
    static constexpr float kMinZoom = 0.1f;
    static constexpr float kMaxZoom = 100.0f;   // a wheel notch multiplies by 1.22, so it needs a cap
    static constexpr float kMinGridSpacing = 2.0f; // closer lines are a solid fill, not a grid

    // Sees the flags and origin of the previous frame's Draw.
    void UpdateInput();
    void BeginCanvas();
    void Draw(float gridStep, uint32_t background, uint32_t border);
    void DrawTooling(uint32_t fill, uint32_t outline, bool handles) const;
    void EndCanvas();

    ImVec2 ScreenToCanvas(const ImVec2& p) const;
    ImVec2 CanvasToScreen(const ImVec2& p) const;

    ImVec2 pan{0.0f, 0.0f};       // offset of canvas point (0, 0) from the origin
    ImVec2 lastMousePosition{0.0f, 0.0f};
    float zoom = 1.0f;            // screen pixels per canvas unit, in [kMinZoom, kMaxZoom]
    ImVec2 dragStart{0.0f, 0.0f};
    ImVec2 dragEnd{0.0f, 0.0f};
    bool wasDragging = false;
    bool dragging = false;
    ImVec2 origin{0.0f, 0.0f};    // the canvas's top-left corner this frame
    ImVec2 size{0.0f, 0.0f};
    bool hovered = false;
    bool active = false;

private:
    float SafeZoom() const { return zoom == 0.0f ? 1.0f : zoom; }
};

} // namespace KS
