#include "shell/EditorColors.h"

namespace KS {

namespace {

struct PaletteRow {
    ColourConstant light;
    ColourConstant dark;
};

// Slot order; what each slot colours is listed beside it.
constexpr PaletteRow kPalette[EditorColors::kCount] = {
    {{0.996f, 0.996f, 0.996f, 1}, {0.12f, 0.12f, 0.12f, 1}},     // 0 folder table rows
    {{0.941f, 0.941f, 0.941f, 1}, {0.15f, 0.15f, 0.15f, 1}},     // 1 alternate rows
    {{0.306f, 0.49f, 0.933f, 1}, {0.306f, 0.49f, 0.933f, 1}},    // 2 secondary text
    {{0.867f, 0.667f, 0.565f, 1}, {0.408f, 0.22f, 0.125f, 1}},   // 3 text database folder rows
    {{0.961f, 0.667f, 0.094f, 1}, {0.961f, 0.667f, 0.094f, 1}},  // 4 warning glyph
    {{0, 0.5f, 1, 0.5f}, {0, 0.5f, 1, 0.5f}},                    // 5 drop target, timeline accent
    {{0, 0.8f, 0, 1}, {0, 0.8f, 0, 1}},                          // 6 snippet objects
    {{0, 0, 0, 1}, {1, 1, 1, 1}},                                // 7 selectable text
    {{0, 0, 0, 1}, {1, 1, 1, 1}},                                // 8 selectable text, second state
    {{1, 1, 1, 1}, {1, 1, 1, 1}},                                // 9 selected text
    {{0, 0, 0, 0}, {0, 0, 0, 0}},                                // 10 unselected background
    {{0.27f, 0.27f, 0.27f, 1}, {0.27f, 0.27f, 0.27f, 1}},        // 11 selection, unfocused list
    {{0, 0.48f, 1, 1}, {0, 0.48f, 1, 1}},                        // 12 selection, focused list
    {{0.96f, 0.94f, 0.75f, 1}, {0.35f, 0.33f, 0.22f, 1}},        // 13 snapshot members
    {{0.92f, 0.85f, 0.45f, 1}, {0.5f, 0.46f, 0.15f, 1}},         // 14 snapshot members, second
    {{0.72f, 0.56f, 0.2f, 1}, {0.55f, 0.42f, 0.12f, 1}},         // 15 selected snapshot outline
    {{0, 0, 0.933f, 1}, {0.266f, 0.572f, 0.972f, 1}},            // 16 links
    {{0.933f, 0, 0, 1}, {0.933f, 0, 0, 1}},                      // 17 errors
    {{1, 1, 1, 1}, {1, 1, 1, 1}},                                // 18 dialog-flow canvas text
    {{0, 0.65f, 0, 1}, {0, 0.8f, 0, 1}},                         // 19 number linked to a variable
    {{0, 0.5f, 1, 1}, {0, 0.5f, 1, 1}},                          // 20 special references, "(none)"
    {{0.1f, 0.6f, 0.9f, 1}, {0.2f, 0.7f, 1, 1}},                 // 21 string-number showing text
    {{1, 0, 0, 1}, {1, 0, 0, 1}},                                // 22 channel 1
    {{0, 1, 0, 1}, {0, 1, 0, 1}},                                // 23 channel 2
    {{0, 0, 1, 1}, {0.3f, 0.3f, 1, 1}},                          // 24 channel 3
    {{1, 1, 0, 1}, {1, 1, 0, 1}},                                // 25 channel 4
    {{1, 0.5f, 0, 1}, {1, 0.5f, 0, 1}},                          // 26 channel 5
    {{0.5f, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}},                    // 27 channel 6
    {{1, 0.2f, 1, 1}, {1, 0.2f, 1, 1}},                          // 28 channel 7
    {{0.545f, 0.271f, 0.075f, 1}, {0.545f, 0.271f, 0.075f, 1}},  // 29 channel 8
    {{0, 1, 1, 1}, {0, 1, 1, 1}},                                // 30 channel 9
    {{0.627f, 0.627f, 0.627f, 1}, {0.627f, 0.627f, 0.627f, 1}},  // 31 channel 10
    {{0.5f, 0, 0, 1}, {0.5f, 0, 0, 1}},                          // 32 debug log Error
    {{0, 0.5f, 0, 1}, {0, 0.5f, 0, 1}},                          // 33 Idle
    {{0, 0, 0.5f, 1}, {0.737f, 0.8f, 0.863f, 1}},                // 34 Trigger
    {{0.35f, 0.35f, 0, 1}, {0.5f, 0.5f, 0, 1}},                  // 35 Click
    {{0.5f, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1}},                    // 36 Drag
    {{0, 0.5f, 0.5f, 1}, {0, 0.5f, 0.5f, 1}},                    // 37 Hover
    {{0.25f, 0.25f, 0, 1}, {0.25f, 0.25f, 0, 1}},                // 38 Enabled
    {{0.25f, 0, 0.25f, 1}, {0.25f, 0, 0.25f, 1}},                // 39 Focus
    {{0, 0.25f, 0.25f, 1}, {0, 0.25f, 0.25f, 1}},                // 40 Animation
    {{0.5f, 0.25f, 0, 1}, {0.5f, 0.25f, 0, 1}},                  // 41 Dialog
    {{0.627f, 0.627f, 0.627f, 1}, {0.627f, 0.627f, 0.627f, 1}},  // 42 Start
    {{0, 0, 0, 1}, {1, 1, 1, 1}},                                // 43 Info
    {{0.702f, 0.702f, 0.702f, 1}, {0.302f, 0.302f, 0.302f, 1}},  // 44 action category NONE
    {{0.835f, 0.518f, 0.404f, 1}, {0.6f, 0.278f, 0.165f, 1}},    // 45 ANIMATION
    {{0.761f, 0.537f, 0.706f, 1}, {0.592f, 0.306f, 0.514f, 1}},  // 46 SOUND
    {{0.616f, 0.533f, 0.765f, 1}, {0.38f, 0.282f, 0.561f, 1}},   // 47 VISUAL
    {{0.416f, 0.769f, 0.392f, 1}, {0.267f, 0.522f, 0.243f, 1}},  // 48 INTERACTION
    {{0.855f, 0.667f, 0.345f, 1}, {0.647f, 0.463f, 0.141f, 1}},  // 49 CONTROL
    {{0.384f, 0.776f, 0.776f, 1}, {0.204f, 0.569f, 0.573f, 1}},  // 50 SENSING
    {{0.42f, 0.518f, 0.824f, 1}, {0.184f, 0.294f, 0.6f, 1}},     // 51 LOGIC
    {{0.447f, 0.424f, 0.82f, 1}, {0.212f, 0.184f, 0.58f, 1}},    // 52 PLATFORM
    {{0.847f, 0.796f, 0.251f, 1}, {0.706f, 0.659f, 0.145f, 1}},  // 53 action editor's list
    {{1, 0, 0, 0.784f}, {1, 0.3f, 0.3f, 0.784f}},                // 54 overlay: object lines
    {{0, 1, 0, 0.784f}, {0.3f, 1, 0.3f, 0.784f}},                // 55 overlay: variable lines
    {{0.5f, 0.627f, 1, 0.784f}, {0.5f, 0.627f, 1, 0.784f}},      // 56 overlay: asset lines
    {{0.784f, 0.784f, 0.784f, 0.157f}, {0.784f, 0.784f, 0.784f, 0.157f}},  // 57 sprite-sheet grid
    {{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}},              // 58 placeholder text
    {{0.5f, 0.5f, 0.5f, 1}, {0.196f, 0.196f, 0.196f, 1}},        // 59 sprite-sheet background
    {{0, 0, 0, 1}, {1, 1, 1, 1}},                                // 60 asset reference, markup
    {{0.6f, 1, 0.65f, 1}, {0, 0.4f, 0.05f, 1}},                  // 61 asset reference, second
    {{1, 1, 1, 0.85f}, {1, 1, 1, 0.85f}},                        // 62 stage FPS text
};

constexpr int kActionCategoryCount = 8;

} // namespace

EditorColors::EditorColors()
{
    Apply(false);
}

EditorColors& EditorColors::GetEditorColors()
{
    static EditorColors colours;
    return colours;
}

void EditorColors::Apply(bool dark)
{
    for (int slot = 0; slot < kCount; ++slot) {
        mColours[slot] = (dark ? kPalette[slot].dark : kPalette[slot].light).ToVec4();
    }
    mDark = dark;
}

ImVec4 EditorColors::Get(int slot)
{
    return slot >= 0 && slot < kCount ? GetEditorColors().mColours[slot] : ImVec4();
}

void EditorColors::Set(int slot, const ImVec4& colour)
{
    if (slot >= 0 && slot < kCount) {
        GetEditorColors().mColours[slot] = colour;
    }
}

void EditorColors::SetLightMode()
{
    GetEditorColors().Apply(false);
}

void EditorColors::SetDarkMode()
{
    GetEditorColors().Apply(true);
}

bool EditorColors::IsDarkMode()
{
    return GetEditorColors().mDark;
}

EditorColors::ShadowConfig EditorColors::GetShadowConfig()
{
    return GetEditorColors().mShadow;
}

void EditorColors::MakeFgBgColors(float red, float green, float blue, ImVec4& foreground, ImVec4& background)
{
    const ImVec4 half(red * 0.5f, green * 0.5f, blue * 0.5f, 1.0f);
    const ImVec4 lifted(half.x + 0.5f, half.y + 0.5f, half.z + 0.5f, 1.0f);
    const bool dark = IsDarkMode();
    foreground = dark ? lifted : half;
    background = dark ? half : lifted;
}

void EditorColors::MakeFgBgColors(const ImVec4& base, ImVec4& foreground, ImVec4& background)
{
    MakeFgBgColors(base.x, base.y, base.z, foreground, background);
}

int EditorColors::ActionCategoryToActionColor(int category)
{
    return category >= 1 && category <= kActionCategoryCount ? ActionCategoryNone + category : ActionCategoryNone;
}

} // namespace KS
