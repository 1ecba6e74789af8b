#pragma once

// The editor's own widgets on Dear ImGui's internal interface: texts shown
// plain, underlined or in a bubble, a segmented button row, a nine-slice
// drop shadow, chevron arrows, copies of Selectable, TreeNode, MenuItem and
// BeginMenu taking six caller colours (text, hovered text, selected text,
// background, hovered background, selected background; selected beats
// hovered beats normal), and the modern combo. Main thread only.

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "widgets/InputTextStyle.h"

namespace KS {
// TreeNodeColored: an open node points its chevron up. A bit this ImGui leaves unused.
constexpr ImGuiTreeNodeFlags kTreeNodeUpsideDownArrow = 1 << 20;
} // namespace KS

namespace ImGui {

// A text field shown in its style until clicked, then an input until left.
bool StyledInputText(const char* label, std::string* text, KS::InputTextStyle style, const ImColor& textColour,
                     const ImColor& bubbleColour, float rightInset);
void UnderlinedText(const char* text, const ImColor& colour);
void BubbleText(const char* text, const ImColor& bubbleColour, const ImColor& textColour);
void ColoredText(const char* text, const ImColor& colour);
void BoldText(const char* text);
// No layout; the second point is unused. Nothing for a text empty before "##".
void RenderBubbleText(const ImVec2& topLeft, const ImVec2& unused, const char* text, const ImColor& bubbleColour);
void RenderUnderlinedText(const ImVec2& min, const ImVec2& max, const char* text, const ImColor& colour);
// A row of touching buttons, outer corners rounded; enabled may be null.
bool ButtonArray(const char* label, int* selected, const char* const* labels, int count, float middleExtra,
                 float endExtra, float textOffsetY, bool border, const ImVec2& size, ImGuiButtonFlags flags,
                 const bool* enabled = nullptr);
void RenderHalfPill(const ImVec2& min, const ImVec2& max, ImU32 colour, bool left, bool border, float rounding);
void RenderDropShadow(ImTextureID texture, float size, ImU8 opacity);
void RenderModernArrow(ImDrawList* drawList, const ImVec2& position, ImU32 colour, ImGuiDir direction, float scale);

bool SelectableColored(const char* label, KS::InputTextStyle style, bool selected, ImGuiSelectableFlags flags,
                       const ImColor& text, const ImColor& hoveredText, const ImColor& selectedText,
                       const ImColor& background, const ImColor& hoveredBackground,
                       const ImColor& selectedBackground, const ImVec2& size = ImVec2(0, 0),
                       bool alwaysDrawBackground = false);
bool TreeNodeColored(const char* label, const ImColor& text, const ImColor& hoveredText, const ImColor& selectedText,
                     const ImColor& background, const ImColor& hoveredBackground, const ImColor& selectedBackground,
                     ImGuiTreeNodeFlags flags = 0);
bool TreeNodeBehaviorColored(ImGuiID id, const ImColor& text, const ImColor& hoveredText,
                             const ImColor& selectedText, const ImColor& background,
                             const ImColor& hoveredBackground, const ImColor& selectedBackground,
                             ImGuiTreeNodeFlags flags, const char* label, const char* labelEnd);
bool MenuItemColored(const char* label, const ImColor& text, const ImColor& hoveredText, const ImColor& selectedText,
                     const ImColor& background, const ImColor& hoveredBackground,
                     const ImColor& selectedBackground, const char* icon, const char* shortcut, bool selected,
                     bool enabled);
bool BeginMenuColored(const char* label, const ImColor& text, const ImColor& hoveredText,
                      const ImColor& selectedText, const ImColor& background, const ImColor& hoveredBackground,
                      const ImColor& selectedBackground, const char* icon, bool enabled);
bool ActiveInputTextCanUndo();
bool ActiveInputTextCanRedo();

// The modern combo: the popup opens with the selected row over the field,
// shows scroll chevrons and follows type-ahead.
bool BeginModernCombo(const char* label, const char* preview, KS::InputTextStyle previewStyle, int heightInItems,
                      int selected, bool editing, ImGuiComboFlags flags);
bool BeginModernComboPopup(ImGuiID popupId, const ImRect& field, int heightInItems, int selected,
                           ImGuiComboFlags flags);
void EndModernCombo();
bool IsModernComboOpen(const char* label);
bool EditableModernCombo(const char* label, const char* preview, int* current, const char* const* items, int count,
                         int ignored, bool editable, const ImColor& text, const ImColor& hoveredText,
                         const ImColor& selectedText, const ImColor& background, const ImColor& hoveredBackground,
                         const ImColor& selectedBackground);
bool EditableModernComboSelectMultiple(const char* label, const char* preview, int* current, bool* marks,
                                       const char* const* items, int count, int ignored, bool editable,
                                       const ImColor& text, const ImColor& hoveredText, const ImColor& selectedText,
                                       const ImColor& background, const ImColor& hoveredBackground,
                                       const ImColor& selectedBackground);

} // namespace ImGui

// Letters typed into an open list pick the item sharing the longest start
// with them; the word restarts after half a second or when another label asks.
int GetTypeaheadIndex(const char* label, const char* const* items, int count);
// Forgets the word, for a new ImGui context.
void ResetTypeahead();
