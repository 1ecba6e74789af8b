#pragma once

#include <imgui.h>

#include <string>

#include "widgets/InputTextStyle.h"

namespace KS {

// The editor's small widgets on Dear ImGui: window helpers, headers, icon and
// gradient buttons, a spinner, a quick filter, link text, and the selectables,
// menus, tree nodes and combos drawn in the editor's colours. Main thread
// only, inside a window.
class SimpleWidgets {
public:
    enum RenameMode : int {
        kNeverRename = 0,
        kRenameOnClick = 1,
        kRenameOnSecondClick = 2, // a slow second click on the selected row
    };

    static ImVec2 WindowContentRegionMin();
    static ImVec2 WindowContentRegionMax();
    static float WindowContentRegionWidth();
    static bool BeginFullBleedChild(const char* id);
    static void EndFullBleedChild();
    static bool BeginShadowedWindow(const char* title, bool* open, ImGuiWindowFlags flags);
    static bool BeginShadowedModal(const char* title, bool* open, ImGuiWindowFlags flags);
    // The editor's shadow around the current window unless it is a child window; none without the texture.
    static void DrawShadowIfFloating();

    static bool IconButton(const char* icon, const char* id, bool smallFont);
    static bool RemoveButton(const char* id, bool smallFont);
    static bool IconToggleButton(const char* icon, const char* id, const ImVec2& size, bool on);
    // 1 for "+", -1 for "-", 0 otherwise.
    static int PlusMinusButton(const char* id, bool plusEnabled, bool minusEnabled);
    static bool Button(const char* label, const ImVec2& size = ImVec2(0, 0));
    static bool GradientButton(const char* label, const ImVec2& size, const ImVec4& textColour, ImVec4 top,
                               ImVec4 bottom);
    // False when clipped.
    static bool Spinner(const char* id, float radius, int thickness, ImU32 colour);

    static void DisplayHeader(const char* text, bool fullWidth);
    // True when its close button was pressed.
    static bool SectionHeader(const char* text, bool closable);
    // True on a left click while hovered; the url is the caller's to open.
    static bool TextURL(const char* text, const char* url, const ImVec4& colour, bool sameLineBefore,
                        bool sameLineAfter);
    static bool QuickFilter(const char* id, std::string& filter, const char* label, bool separator);

    static bool Selectable(const char* label, InputTextStyle style, bool selected, ImGuiSelectableFlags flags = 0,
                           const ImVec2& size = ImVec2(0, 0), bool alwaysDrawBackground = false);
    static bool SelectableMenuItem(const char* label, InputTextStyle style, ImGuiSelectableFlags flags = 0,
                                   const ImVec2& size = ImVec2(0, 0), bool alwaysDrawBackground = false);
    static bool MenuItem(const char* label, const char* shortcut = nullptr, bool selected = false,
                         bool enabled = true);
    static bool BeginMenu(const char* label, bool enabled = true);
    static bool TreeNode(const char* label, ImGuiTreeNodeFlags flags = 0);
    static bool EditableModernCombo(const char* label, const char* preview, int* current, const char* const* items,
                                    int count, int ignored, bool editable);
    static bool EditableModernComboSelectMultiple(const char* label, const char* preview, int* current, bool* marks,
                                                  const char* const* items, int count, int ignored, bool editable);

    static bool GetArrowOpen(const char* id, bool defaultOpen);
    static void SetArrowOpen(const char* id, bool open);
    static bool CollapsingArrow(const char* id, bool defaultOpen);

    static bool SelectableInput(const char* id, bool* selected, ImGuiSelectableFlags flags, RenameMode mode,
                                char* buffer, size_t bufferSize, const ImVec2& size = ImVec2(0, 0));
    static bool SelectableInputCustomColor(const char* id, bool* selected, ImGuiSelectableFlags flags,
                                           RenameMode mode, char* buffer, size_t bufferSize, const ImVec2& size,
                                           const ImColor& text, const ImColor& hoveredText,
                                           const ImColor& selectedText, const ImColor& background,
                                           const ImColor& hoveredBackground, const ImColor& selectedBackground,
                                           bool alwaysDrawBackground = false);

    // The single-click delay and the long hover of renaming, in seconds.
    static constexpr float kRenameDelay = 0.3f;
};

// A 1 px line under the last item.
void AddUnderLine(const ImColor& colour);

} // namespace KS
