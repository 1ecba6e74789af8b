/*
 * Turns mouse input over an ImGui item into pan, zoom and a drag rectangle, and draws the
 * background, grid and rectangle from that state. Draw records the origin and the hover and active
 * flags; UpdateInput reads them on its next call, so input trails the drawn item by one frame.
 * BeginCanvas sets the size that Draw uses, and its clip rectangle stays pushed until EndCanvas
 * pops it. The two conversions share one mapping: screen = origin + pan + point * zoom.
 */
#include "panes/Canvas.h"

#include "shell/EditorColors.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace KS {

namespace {

constexpr float kMinCanvasSide = 50.0f;
constexpr float kWheelPan = 40.0f;   // points per wheel step with the middle button held
constexpr float kWheelZoom = 0.22f;  // per wheel step
constexpr int kGridColour = 57;
constexpr ImGuiButtonFlags kCanvasButtonFlags = ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                                ImGuiButtonFlags_FlattenChildren | ImGuiButtonFlags_AllowItemOverlap;

ImVec2 Add(const ImVec2& a, const ImVec2& b) { return ImVec2(a.x + b.x, a.y + b.y); }

} // namespace

void Canvas::UpdateInput() {
    const ImGuiIO& io = ImGui::GetIO();
    if (hovered) {
        // While the middle button is held the wheel pans, so the zoom branch is not reached.
        if (ImGui::IsMouseDown(ImGuiMouseButton_Middle)) {
            pan.x += io.MouseDelta.x + io.MouseWheelH * kWheelPan;
            pan.y += io.MouseDelta.y + io.MouseWheel * kWheelPan;
        } else if (io.MouseWheel != 0.0f) {
            const float w = io.MouseWheel * kWheelZoom;
            // Zooming out divides where zooming in multiplies, so opposite notches cancel: +1
            // gives 1.22, -1 gives 1 / 1.22. The factor also stays positive however large the
            // negative step.
            const float factor = w > 0.0f ? 1.0f + w : 1.0f / (1.0f - w);
            const float oldZoom = SafeZoom();
            // Clamped before the pan is corrected: at a limit the zoom does not change, so the pan
            // does not drift either.
            const float newZoom = std::clamp(factor * zoom, kMinZoom, kMaxZoom);
            // The canvas point under the mouse stays under it.
            const ImVec2 m(io.MousePos.x - origin.x - pan.x, io.MousePos.y - origin.y - pan.y);
            // With the mouse 100 pixels from canvas zero and zoom going from 1 to 1.22, pan.x
            // moves by 100 - 122 = -22.
            pan.x += m.x - m.x * newZoom / oldZoom;
            pan.y += m.y - m.y * newZoom / oldZoom;
            zoom = newZoom;
        }
    }
    if (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)
        lastMousePosition = io.MousePos;
    // Copied before dragging changes, so the frame of release shows wasDragging true and dragging
    // false.
    wasDragging = dragging;
    // ImGui reports a drag only past its distance threshold, so dragStart is where that was
    // noticed, not where the button went down.
    if (active && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        if (!dragging)
            dragStart = io.MousePos;
        dragging = true;
        dragEnd = io.MousePos;
    } else {
        dragging = false;
    }
}

void Canvas::BeginCanvas() {
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // The minimum also keeps the size above zero, which InvisibleButton requires.
    size = ImVec2(std::max(available.x, kMinCanvasSide), std::max(available.y, kMinCanvasSide));
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    ImGui::PushClipRect(corner, Add(corner, size), true);
}

void Canvas::EndCanvas() { ImGui::PopClipRect(); }

void Canvas::Draw(float gridStep, uint32_t background, uint32_t border) {
    origin = ImGui::GetCursorScreenPos();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 end = Add(origin, size);
    drawList->AddRectFilled(origin, end, background);
    drawList->AddRect(origin, end, border, 0.0f, 0, 1.0f);

    ImGui::InvisibleButton("canvas", size, kCanvasButtonFlags);
    ImGui::SetItemAllowOverlap();
    hovered = ImGui::IsItemHovered();
    active = ImGui::IsItemActive();
    // Keys pressed over the canvas reach neither the game nor the scene editor.
    if (hovered || active)
        ImGui::CaptureKeyboardFromApp(true);

    const float step = gridStep * zoom;
    // The negated comparisons also reject NaN, and a step that is too small or not finite never
    // reaches the loops below.
    if (!(gridStep > 0.0f) || !(step >= kMinGridSpacing) || !std::isfinite(step))
        return;
    const ImU32 colour = ImGui::GetColorU32(EditorColors::Get(kGridColour));
    // fmod keeps the sign of the pan: pan 50 with step 20 starts at 10, pan -30 starts at -10,
    // left of the canvas, where the clip rectangle cuts the line.
    for (float t = std::fmod(pan.x, step); t < size.x; t += step)
        drawList->AddLine(ImVec2(origin.x + t, origin.y), ImVec2(origin.x + t, end.y), colour, 1.0f);
    for (float t = std::fmod(pan.y, step); t < size.y; t += step)
        drawList->AddLine(ImVec2(origin.x, origin.y + t), ImVec2(end.x, origin.y + t), colour, 1.0f);
}

void Canvas::DrawTooling(uint32_t fill, uint32_t outline, bool handles) const {
    if (!dragging)
        return;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // Sorted per axis, since a drag may run up or to the left; the handles below use the unsorted
    // ends.
    const ImVec2 from(std::min(dragStart.x, dragEnd.x), std::min(dragStart.y, dragEnd.y));
    const ImVec2 to(std::max(dragStart.x, dragEnd.x), std::max(dragStart.y, dragEnd.y));
    drawList->AddRect(from, to, outline, 0.0f, 0, 1.0f);
    drawList->AddRectFilled(from, to, fill);
    if (handles) {
        drawList->AddCircle(dragStart, 5.0f, outline, 0, 1.0f);
        drawList->AddCircle(dragEnd, 5.0f, outline, 0, 1.0f);
    }
}

ImVec2 Canvas::ScreenToCanvas(const ImVec2& p) const {
    const float z = SafeZoom();
    return ImVec2((p.x - origin.x - pan.x) / z, (p.y - origin.y - pan.y) / z);
}

ImVec2 Canvas::CanvasToScreen(const ImVec2& p) const {
    return ImVec2(pan.x + origin.x + p.x * zoom, pan.y + origin.y + p.y * zoom);
}

} // namespace KS
