// ImVec2 arithmetic from imgui_internal.h.
#define IMGUI_DEFINE_MATH_OPERATORS
#include "widgets/Toggle.h"

#include <imgui_internal.h>

#include <algorithm>

namespace KS {

// Takes the knob, check mark and border colours from ImGui's style on each call, so a theme change
// shows the next time the style is made. Light adds both borders and a pale off frame.
ToggleConfig MakeToggleStyle(bool light)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    ImVec4 knob = style.Colors[ImGuiCol_Button];
    // A see-through button colour would let the frame show through the knob, so its alpha is
    // forced to 1.
    knob.w = 1.0f;
    const ImVec4 check = style.Colors[ImGuiCol_CheckMark];
    const ImVec4 border = style.Colors[ImGuiCol_Border];
    ToggleConfig config;
    config.flags = light ? (ToggleConfig::kAnimated | ToggleConfig::kBorderedFrame | ToggleConfig::kBorderedKnob)
                         : ToggleConfig::kAnimated;
    // Filled by position in Palette's field order, so moving a field there shifts colours here and
    // in the off palette.
    config.on.palette = {knob, knob, check, check, border, border, ImVec4(1, 1, 1, 1)};
    const ImVec4 offFrame = light ? ImVec4(0.91f, 0.91f, 0.92f, 1) : ImVec4(0.22f, 0.22f, 0.24f, 1);
    config.off.palette = {knob, knob, offFrame, ImVec4(0.7f, 0.7f, 0.7f, 1), border, border, ImVec4(0.4f, 0.4f, 0.4f, 1)};
    return config;
}

} // namespace KS

namespace ImGui {

bool Toggle(const char* label, bool* value, const KS::ToggleConfig& config)
{
    ImGuiWindow* window = GetCurrentWindow();
    if (window->SkipItems)
        return false;
    const ImGuiID id = window->GetID(label);
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect frame(pos, pos + config.size);
    // The space is claimed before the clipping test, so a clipped switch still keeps its place in
    // the layout.
    ItemSize(frame);
    if (!ItemAdd(frame, id))
        return false;
    bool hovered = false;
    bool held = false;
    const bool pressed = ButtonBehavior(frame, id, &hovered, &held, 0);
    if (pressed) {
        *value = !*value;
        MarkItemEdited(id);
    }

    // The knob's place from 0 (off) to 1 (on), eased over the animation in the window's storage.
    ImGuiStorage* storage = GetStateStorage();
    // Read after the click has flipped the value, so the slide starts on the same frame.
    const float target = *value ? 1.0f : 0.0f;
    // The target is the default, so a switch drawn for the first time stands at its end instead of
    // sliding there.
    float t = storage->GetFloat(id, target);
    if ((config.flags & KS::ToggleConfig::kAnimated) && config.animationDuration > 0.0f) {
        // At 60 frames a second and 0.1 s, a step is about 0.17, so the slide takes six frames.
        // The min and max below stop it from passing the target.
        const float step = GetIO().DeltaTime / config.animationDuration;
        t = t < target ? std::min(target, t + step) : std::max(target, t - step);
    } else {
        t = target;
    }
    storage->SetFloat(id, t);

    // The colours change at once with the value; only the knob's place is eased.
    const KS::ToggleConfig::StateStyle& state = *value ? config.on : config.off;
    const KS::ToggleConfig::Palette& palette = state.palette;
    ImDrawList* drawList = window->DrawList;
    const float height = frame.GetHeight();
    const float frameRadius = config.frameRounding * height * 0.5f;
    drawList->AddRectFilled(frame.Min, frame.Max, GetColorU32(hovered ? palette.frameHovered : palette.frame),
                            frameRadius);
    if (config.flags & KS::ToggleConfig::kBorderedFrame)
        drawList->AddRect(frame.Min, frame.Max, GetColorU32(palette.frameBorder), frameRadius, 0,
                          std::max(1.0f, state.frameBorderThickness));
    const float knobRadius = height * 0.5f - state.knobInset;
    // With the default 27.54 by 16.74 frame and 1.08 inset, the radius is 7.29 and each end centre
    // lies 8.37 from its edge, a travel of 10.8.
    const float left = frame.Min.x + state.knobInset + knobRadius;
    const float right = frame.Max.x - state.knobInset - knobRadius;
    const ImVec2 centre(left + (right - left) * t, frame.GetCenter().y);
    drawList->AddCircleFilled(centre, knobRadius, GetColorU32(hovered ? palette.knobHovered : palette.knob));
    if (config.flags & KS::ToggleConfig::kBorderedKnob)
        drawList->AddCircle(centre, knobRadius, GetColorU32(palette.knobBorder), 0,
                            std::max(1.0f, state.knobBorderThickness));
    return pressed;
}

} // namespace ImGui
