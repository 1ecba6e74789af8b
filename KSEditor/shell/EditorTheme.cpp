/*
 * Writes one of two palettes and a fixed set of metrics into ImGui's style, all from a single
 * table keyed by theme colour name. Apply walks that table and puts each colour in the ImGui slot
 * whose name matches, or in StyleExtras when there is none. It then resets the editor's own colour
 * table and copies chosen style colours into it, so the walk has to finish before the copies. Find
 * reads the same table without touching the style.
 */
#include "shell/EditorTheme.h"

#include <algorithm>
#include <cstring>

#include "shell/EditorColors.h"
#include "ui/StyleExtras.h"

namespace KS {

namespace {

// One colour in both palettes. The name is the key for Find and Apply, compared exactly and with
// case. Components run from 0 to 1 with alpha last.
struct ThemeRow {
    const char* name;
    ColourConstant light;
    ColourConstant dark;
};

// Row order has no meaning, as lookups go by name. The row count must equal kThemeColourCount: an
// extra row does not compile, while a missing one leaves a null name at the end that strcmp would
// then read.
constexpr ThemeRow kThemeColours[EditorTheme::kThemeColourCount] = {
    {"Text", {0, 0, 0, 0.85f}, {1, 1, 1, 0.85f}},
    {"TextDisabled", {0, 0, 0, 0.25f}, {1, 1, 1, 0.25f}},
    {"WindowBg", {1, 1, 1, 1}, {0.12f, 0.12f, 0.12f, 1}},
    {"ChildBg", {1, 1, 1, 1}, {0.12f, 0.12f, 0.12f, 1}},
    {"PopupBg", {1, 1, 1, 1}, {0.12f, 0.12f, 0.12f, 1}},
    {"Border", {0.74f, 0.74f, 0.74f, 1}, {0.38f, 0.38f, 0.38f, 1}},
    {"BorderShadow", {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"FrameBg", {1, 1, 1, 1}, {0.12f, 0.12f, 0.12f, 1}},
    {"FrameBgHovered", {0.96f, 0.96f, 0.96f, 1}, {0.16f, 0.16f, 0.16f, 1}},
    {"FrameBgActive", {0.92f, 0.92f, 0.92f, 1}, {0.2f, 0.2f, 0.2f, 1}},
    {"TitleBg", {0.95f, 0.95f, 0.95f, 1}, {0.17f, 0.17f, 0.17f, 1}},
    {"TitleBgActive", {0.95f, 0.95f, 0.95f, 1}, {0.17f, 0.17f, 0.17f, 1}},
    {"TitleBgCollapsed", {0.95f, 0.95f, 0.95f, 1}, {0.17f, 0.17f, 0.17f, 1}},
    {"MenuBarBg", {1, 1, 1, 1}, {0.12f, 0.12f, 0.12f, 1}},
    {"ScrollbarBg", {1, 1, 1, 0}, {0.12f, 0.12f, 0.12f, 0}},
    {"ScrollbarGrab", {0, 0, 0, 0.26f}, {1, 1, 1, 0.25f}},
    {"ScrollbarGrabHovered", {0, 0, 0, 0.5f}, {1, 1, 1, 0.55f}},
    {"ScrollbarGrabActive", {0, 0, 0, 0.85f}, {1, 1, 1, 0.85f}},
    {"CheckMark", {0, 0.48f, 1, 1}, {0, 0.48f, 1, 1}},
    {"CheckboxSelectedBg", {1, 1, 1, 1}, {0.12f, 0.12f, 0.12f, 1}},
    {"SliderGrab", {0, 0, 0, 0.4f}, {1, 1, 1, 0.7f}},
    {"SliderGrabActive", {0.7f, 0.84f, 1, 1}, {0.25f, 0.39f, 0.55f, 1}},
    {"Button", {1, 1, 1, 1}, {1, 1, 1, 0.25f}},
    {"ButtonHovered", {0.95f, 0.95f, 0.95f, 1}, {1, 1, 1, 0.25f}},
    {"ButtonActive", {0.7f, 0.84f, 1, 1}, {0.25f, 0.39f, 0.55f, 1}},
    {"Header", {0.86f, 0.86f, 0.86f, 1}, {0.27f, 0.27f, 0.27f, 1}},
    {"HeaderHovered", {0, 0.39f, 0.88f, 0.6f}, {0, 0.35f, 0.82f, 0.6f}},
    {"HeaderActive", {0, 0.39f, 0.88f, 1}, {0, 0.35f, 0.82f, 1}},
    {"Separator", {0, 0, 0, 0.1f}, {1, 1, 1, 0.1f}},
    {"SeparatorHovered", {0.74f, 0.74f, 0.74f, 1}, {0.38f, 0.38f, 0.38f, 1}},
    {"SeparatorActive", {0.74f, 0.74f, 0.74f, 1}, {0.38f, 0.38f, 0.38f, 1}},
    {"ResizeGrip", {1, 1, 1, 0}, {0.12f, 0.12f, 0.12f, 0}},
    {"ResizeGripHovered", {1, 1, 1, 0}, {0.12f, 0.12f, 0.12f, 0}},
    {"ResizeGripActive", {1, 1, 1, 0}, {0.12f, 0.12f, 0.12f, 0}},
    {"InputTextCursor", {0, 0, 0, 1}, {1, 1, 1, 1}},
    {"TabHovered", {0.96f, 0.96f, 0.96f, 1}, {0.16f, 0.16f, 0.16f, 1}},
    {"Tab", {0.91f, 0.91f, 0.91f, 1}, {0.21f, 0.21f, 0.21f, 1}},
    {"TabSelected", {1, 1, 1, 1}, {0.12f, 0.12f, 0.12f, 1}},
    {"TabSelectedOverline", {0, 0.48f, 1, 1}, {0, 0.48f, 1, 1}},
    {"TabDimmed", {0.87f, 0.87f, 0.87f, 1}, {0.25f, 0.25f, 0.25f, 1}},
    {"TabDimmedSelected", {1, 1, 1, 1}, {0.07f, 0.07f, 0.07f, 1}},
    {"TabDimmedSelectedOverline", {0, 0, 0, 0}, {1, 1, 1, 0}},
    {"DockingPreview", {0, 0.48f, 1, 0.35f}, {0, 0.48f, 1, 0.35f}},
    {"DockingEmptyBg", {0.59f, 0.59f, 0.59f, 0.9f}, {0.16f, 0.16f, 0.16f, 1}},
    {"PlotLines", {0, 0, 0, 0.5f}, {1, 1, 1, 0.55f}},
    {"PlotLinesHovered", {0, 0.48f, 1, 1}, {0, 0.48f, 1, 1}},
    {"PlotHistogram", {0, 0.48f, 1, 1}, {0, 0.48f, 1, 1}},
    {"PlotHistogramHovered", {0.15f, 0.63f, 1, 1}, {0, 0.33f, 0.85f, 1}},
    {"TableHeaderBg", {0.95f, 0.95f, 0.95f, 1}, {0.17f, 0.17f, 0.17f, 1}},
    {"TableBorderStrong", {0, 0, 0, 0.1f}, {1, 1, 1, 0.1f}},
    {"TableBorderLight", {0.9f, 0.9f, 0.9f, 1}, {0.1f, 0.1f, 0.1f, 1}},
    {"TableRowBg", {1, 1, 1, 1}, {0.12f, 0.12f, 0.12f, 1}},
    {"TableRowBgAlt", {0.96f, 0.96f, 0.96f, 1}, {1, 1, 1, 0.05f}},
    {"TextLink", {0, 0.41f, 0.85f, 1}, {0.25f, 0.61f, 1, 1}},
    {"TextSelectedBg", {0.7f, 0.84f, 1, 1}, {0.25f, 0.39f, 0.55f, 1}},
    {"TreeLines", {0, 0, 0, 0.1f}, {1, 1, 1, 0.1f}},
    {"DragDropTarget", {0, 0.48f, 1, 1}, {0, 0.48f, 1, 1}},
    {"DragDropTargetBg", {0, 0.48f, 1, 0.2f}, {0, 0.48f, 1, 0.2f}},
    {"UnsavedMarker", {0, 0, 0, 0.5f}, {1, 1, 1, 0.55f}},
    {"NavCursor", {0, 0.4f, 0.96f, 0.5f}, {0.1f, 0.66f, 1, 0.5f}},
    {"NavWindowingHighlight", {0, 0.48f, 1, 0.7f}, {0, 0.48f, 1, 0.7f}},
    {"NavWindowingDimBg", {0.2f, 0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f, 0.2f}},
    {"ModalWindowDimBg", {0.2f, 0.2f, 0.2f, 0.35f}, {0.2f, 0.2f, 0.2f, 0.35f}},
};

// The theme's names that this ImGui build spells otherwise.
struct Renaming {
    // The spelling used in kThemeColours, which callers of Find also use.
    const char* theme;
    // The spelling GetStyleColorName returns for the same slot.
    const char* imgui;
};
constexpr Renaming kRenamings[] = {
    {"TabSelected", "TabActive"},
    {"TabDimmed", "TabUnfocused"},
    {"TabDimmedSelected", "TabUnfocusedActive"},
    {"NavCursor", "NavHighlight"},
};

// ImGui's colour index of a theme name; -1 when this build has none.
int ImGuiColourIndex(const char* name)
{
    // The loop runs on after a match. That does no harm while no name on the imgui side is also a
    // theme name further down: "TabSelected" becomes "TabActive", which matches no later row.
    for (const Renaming& renaming : kRenamings) {
        if (std::strcmp(renaming.theme, name) == 0) {
            name = renaming.imgui;
        }
    }
    // The position found is the index into ImGuiStyle::Colors, so nothing here depends on the
    // numbering of ImGuiCol_ values in a given ImGui build.
    for (int index = 0; index < ImGuiCol_COUNT; ++index) {
        if (std::strcmp(ImGui::GetStyleColorName(index), name) == 0) {
            return index;
        }
    }
    return -1;
}

// Sets absolute values for these fields and leaves the other metrics as they were. Any scaling of
// the style, such as ScaleAllSizes, has to come after this, or these fields lose it.
void ApplyMetrics(ImGuiStyle& style)
{
    style.WindowRounding = 4;
    style.WindowTitleAlign = ImVec2(0.5f, 0.5f);
    // Takes the window menu button out of the title bars.
    style.WindowMenuButtonPosition = ImGuiDir_None;
    style.PopupRounding = 4;
    style.PopupBorderSize = 1;
    style.FramePadding = ImVec2(8, 4);
    style.FrameRounding = 4;
    style.FrameBorderSize = 1;
    style.ItemInnerSpacing = ImVec2(2, 4);
    style.IndentSpacing = 6;
    style.ColumnsMinSpacing = 50;
    style.ScrollbarSize = 12;
    // More than half of the 12 pixel bar, so ImGui limits the radius and the ends come out fully
    // round.
    style.ScrollbarRounding = 16;
    style.GrabMinSize = 14;
    style.GrabRounding = 16;
    StyleExtras::SetDockingSeparatorSize(1.0f);
}

// Raises the colour channels by 0.5, up to 1, and keeps alpha: (0.7, 0, 0.2, 1) becomes (1, 0,
// 0.7, 1). A second pass would lift the result again, 0.2 to 0.7 to 1, so it has to start from
// base values.
ImVec4 Brightened(const ImVec4& colour)
{
    // A channel at zero stays there, which keeps a pure red red instead of washing it out towards
    // white.
    const auto lift = [](float channel) { return channel > 0.0f ? std::min(channel + 0.5f, 1.0f) : channel; };
    return ImVec4(lift(colour.x), lift(colour.y), lift(colour.z), colour.w);
}

} // namespace

// Takes the theme's spelling only: "TabSelected" is found, ImGui's "TabActive" is not. On false,
// colour keeps what the caller had in it. The name must not be null.
bool EditorTheme::Find(const char* name, bool dark, ImVec4& colour)
{
    for (const ThemeRow& row : kThemeColours) {
        if (std::strcmp(row.name, name) == 0) {
            colour = (dark ? row.dark : row.light).ToVec4();
            return true;
        }
    }
    return false;
}

// Needs a current ImGui context, since GetStyle has no style to return without one. Calling it
// again with the other value switches palettes, because every row is written each time.
void EditorTheme::Apply(bool dark)
{
    ImGuiStyle& style = ImGui::GetStyle();
    ApplyMetrics(style);
    for (const ThemeRow& row : kThemeColours) {
        const ImVec4& colour = (dark ? row.dark : row.light).ToVec4();
        const int index = ImGuiColourIndex(row.name);
        if (index >= 0) {
            style.Colors[index] = colour;
        } else {
            // Looked up by the theme's own spelling, not by the renamed one tried in ImGui.
            StyleExtras::SetColor(StyleExtras::FindColor(row.name), colour);
        }
    }
    // The flag is the reverse of dark. This comes before the Set calls so that the mirrored
    // colours are laid over the table's own values.
    EditorColors::Reset(!dark);
    // From here on colours are read back from the style, so these lines depend on the loop above
    // having filled it with the chosen palette.
    EditorColors::Set(EditorColors::TableRow, style.Colors[ImGuiCol_TableRowBg]);
    EditorColors::Set(EditorColors::TableRowAlt, style.Colors[ImGuiCol_TableRowBgAlt]);
    EditorColors::Set(EditorColors::SecondaryText, style.Colors[ImGuiCol_TextDisabled]);
    EditorColors::Set(EditorColors::SelectableText, style.Colors[ImGuiCol_Text]);
    EditorColors::Set(EditorColors::SelectableTextAlt, style.Colors[ImGuiCol_Text]);
    EditorColors::Set(EditorColors::UnfocusedSelection, style.Colors[ImGuiCol_Header]);
    EditorColors::Set(EditorColors::FocusedSelection, style.Colors[ImGuiCol_HeaderActive]);
    // Read from the extra table, which the loop fills with TextLink only when ImGui has no colour
    // of that name.
    EditorColors::Set(EditorColors::LinkText, StyleExtras::GetColor(StyleExtras::TextLink));
    if (dark) {
        // Treats the slots from DebugLogError to DebugLogLastBrightened as one unbroken run, last
        // one included. A slot added between the two is brightened as well. The light palette
        // keeps the values as they are.
        for (int slot = EditorColors::DebugLogError; slot <= EditorColors::DebugLogLastBrightened; ++slot) {
            EditorColors::Set(slot, Brightened(EditorColors::Get(slot)));
        }
    }
}

} // namespace KS
