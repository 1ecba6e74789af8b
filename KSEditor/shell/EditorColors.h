#pragma once

#include <imgui.h>

#include <cstdint>

namespace KS {

// A colour in a constant table: ImVec4 has no constexpr constructor here.
struct ColourConstant {
    float r, g, b, a;
    ImVec4 ToVec4() const { return ImVec4(r, g, b, a); }
};

// The editor's own numbered colours, in a light and a dark palette, that
// every widget and pane draws with. One shared table, made on first use in
// the light palette. Main thread only.
class EditorColors {
public:
    static constexpr int kCount = 63;
    // Slots the theme and the panes name; the rest are read by number.
    enum Names : int {
        TableRow = 0,
        TableRowAlt = 1,
        SecondaryText = 2,
        SelectableText = 7,
        SelectableTextAlt = 8,
        SelectedText = 9,
        UnfocusedSelection = 11,
        FocusedSelection = 12,
        SnapshotFrame = 15,
        LinkText = 16,
        ErrorText = 17,
        DebugLogError = 32,
        DebugLogLastBrightened = 41,
        DebugLogStart = 42,
        DebugLogInfo = 43,
        ActionCategoryNone = 44,
        ActionCategoryLast = 52,
        StageFPSText = 62,
    };

    struct ShadowConfig {
        float size = 50.0f;
        uint8_t opacity = 128;
    };

    static ImVec4 Get(int slot);
    // Slots outside 0..62 are ignored.
    static void Set(int slot, const ImVec4& colour);
    static void SetLightMode();
    static void SetDarkMode();
    static void Reset(bool light) { light ? SetLightMode() : SetDarkMode(); }
    static bool IsDarkMode();
    static ShadowConfig GetShadowConfig();
    // Half the base's channels for both; 0.5 more on the foreground in dark
    // mode, on the background in light mode.
    static void MakeFgBgColors(const ImVec4& base, ImVec4& foreground, ImVec4& background);
    static void MakeFgBgColors(float red, float green, float blue, ImVec4& foreground, ImVec4& background);
    // Slot 44 + category for categories 1..8, slot 44 for any other.
    static int ActionCategoryToActionColor(int category);
    static EditorColors& GetEditorColors();

private:
    EditorColors();
    void Apply(bool dark);

    ImVec4 mColours[kCount];
    ShadowConfig mShadow;
    bool mDark = false;
};

} // namespace KS
