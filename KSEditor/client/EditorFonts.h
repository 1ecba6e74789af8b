#pragma once

namespace KS {

class ImGui_BgFX;

// The UI's faces: the installed family's regular and bold faces, found
// through fontconfig, at the editor's sizes, and the fallbacks fontconfig
// picks for Chinese, Japanese and Korean text.
class EditorFonts {
public:
    static constexpr float kBaseSize = 17.0f;
    static constexpr float kSmallSize = 15.0f;
    static constexpr float kLargeSize = 22.0f;

    // Slots left empty keep what the renderer loaded; icons are merged last.
    static void Load(ImGui_BgFX& ui);
};

} // namespace KS
