#pragma once

#include <imgui.h>

namespace KS {

// The editor's look: ImGui's style metrics and the 63 theme colours in a
// light or a dark palette, the editor colour table switched to match, and
// the editor slots that mirror an ImGui colour copied over. Colours this
// ImGui build has no slot for go to the dock layer's extra-colour table.
class EditorTheme {
public:
    static constexpr int kThemeColourCount = 63;

    // Sets the current ImGui context's style.
    static void Apply(bool dark);
    // The theme's value of a colour named as the theme names it
    // ("TabSelected", "DockingPreview"); false for an unknown name.
    static bool Find(const char* name, bool dark, ImVec4& colour);
};

} // namespace KS
