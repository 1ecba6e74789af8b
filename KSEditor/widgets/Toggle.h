#pragma once

#include <imgui.h>

namespace KS {

// The on/off switch of the editor's dialogs and boolean fields: a rounded
// frame with a round knob that slides between the ends.
struct ToggleConfig {
    enum Flags : int {
        kAnimated = 1 << 0,
        kBorderedFrame = 1 << 1,
        kBorderedKnob = 1 << 2,
    };
    // Colours of one state, in the add-on's order of roles.
    struct Palette {
        ImVec4 knob, knobHovered, frame, frameHovered, frameBorder, knobBorder, accessibility;
    };
    struct StateStyle {
        float frameBorderThickness = 0.0f;
        float frameShadowThickness = 2.0f;
        float knobBorderThickness = 0.0f;
        float knobShadowThickness = 2.0f;
        float knobInset = 1.08f; // on every side
        Palette palette;
    };

    int flags = kAnimated;
    float animationDuration = 0.1f; // seconds from one end to the other
    float frameRounding = 1.0f;     // fractions of the half height: 1 is a pill
    float knobRounding = 1.0f;      // 1: a round knob
    float widthRatio = 1.618034f;
    ImVec2 size = ImVec2(27.54f, 16.74f);
    StateStyle on;
    StateStyle off;
};

// The editor's toggle style, rebuilt from ImGui's current colours.
ToggleConfig MakeToggleStyle(bool light);

} // namespace KS

namespace ImGui {

// True when clicked (the value flipped).
bool Toggle(const char* label, bool* value, const KS::ToggleConfig& config);

} // namespace ImGui
