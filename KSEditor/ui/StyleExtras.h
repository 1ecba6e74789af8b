#pragma once

#include <imgui.h>

namespace KS {

// The style entries the editor's theme names that this ImGui's style lacks:
// ten colours and the width of the dock layer's separators. The theme fills
// them beside ImGui's own; the dock layer and the widgets read them here.
// One table for the process, main thread only.
class StyleExtras {
public:
    enum Color {
        CheckboxSelectedBg,
        InputTextCursor,
        TabSelectedOverline,
        TabDimmedSelectedOverline,
        DockingPreview,
        DockingEmptyBg,
        TextLink,
        TreeLines,
        DragDropTargetBg,
        UnsavedMarker,
        ColorCount
    };

    static ImVec4 GetColor(Color color);
    // Packed with the style's global alpha, as ImGui::GetColorU32 does.
    static ImU32 GetColorU32(Color color);
    // Out-of-range slots are ignored.
    static void SetColor(Color color, const ImVec4& value);
    // The theme's name of the colour ("DockingPreview"); null out of range.
    static const char* GetColorName(Color color);
    // The slot of a theme colour name; ColorCount when this table has no such colour.
    static Color FindColor(const char* name);

    // Pixels between two docked nodes; at least 0.
    static float GetDockingSeparatorSize();
    static void SetDockingSeparatorSize(float size);
};

} // namespace KS
