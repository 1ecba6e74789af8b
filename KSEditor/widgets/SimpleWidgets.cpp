// ImVec2 arithmetic from imgui_internal.h.
#define IMGUI_DEFINE_MATH_OPERATORS
#include "widgets/SimpleWidgets.h"

#include <imgui_internal.h>

#include <cmath>
#include <cstring>
#include <string>

#include "shell/EditorColors.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/EditField.h"
#include "widgets/WidgetServices.h"
#include "widgets/imgui_kestrine.h"

namespace KS {

namespace {

constexpr const char* kCloseGlyph = "\xef\x80\x8d"; // U+F00D
// This ImGui's style has no separator-text alignment; ours is its later default.
const ImVec2 kSeparatorTextAlign(0.0f, 0.5f);

// Looks the colour up on every call; nothing is cached here.
ImColor Slot(int slot)
{
    return ImColor(EditorColors::Get(slot));
}

// The six colours of the selectables and tree nodes, and of the menus and combos.
struct Palette {
    // In order: text, hovered text, selected text, background, hovered background, selected
    // background, as SelectableInputCustomColor names them. The wrappers below pass the entries on
    // by position, so reordering them would silently swap colours.
    ImColor c[6];
};
Palette SelectablePalette()
{
    return {{Slot(7), Slot(8), Slot(9), Slot(10), Slot(11), Slot(12)}};
}
Palette MenuPalette()
{
    // Entries 1 and 2 are equal and so are 4 and 5, so a hovered menu row takes the same colours
    // as a selected one.
    return {{Slot(7), Slot(9), Slot(9), Slot(10), Slot(12), Slot(12)}};
}

// Leaves alpha alone and doesn't clamp: 0.10 darkened by 0.15 becomes -0.05, which ImGui saturates
// to 0 when it packs the colour.
ImVec4 Darken(ImVec4 colour, float amount)
{
    colour.x -= amount;
    colour.y -= amount;
    colour.z -= amount;
    return colour;
}

// Grows the colour in HSV: hue by dh, value by dv, each capped at 1.
ImVec4 Brighten(const ImVec4& colour, float dh, float dv)
{
    float h, s, v;
    ImGui::ColorConvertRGBtoHSV(colour.x, colour.y, colour.z, h, s, v);
    // Capped instead of wrapped: a hue of 0.95 grown by 0.2 stops at 1.0. Saturation and alpha
    // come through unchanged.
    h = ImMin(h + dh, 1.0f);
    v = ImMin(v + dv, 1.0f);
    ImVec4 out = colour;
    ImGui::ColorConvertHSVtoRGB(h, s, v, out.x, out.y, out.z);
    return out;
}

// Each call needs a matching ImGui::PopFont on every path out of the caller.
void PushEditorFont(ImGui_BgFX::Font::Enum slot)
{
    g_ImGUIContext.PushFont(slot);
}

// The bar of the two headers: a gradient across the rect, the text inside the padding.
void DrawHeaderBar(const ImRect& bar, const ImRect& fill, const char* text)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec4 top = style.Colors[ImGuiCol_TableHeaderBg];
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // Across the window's whole inner width, but only over the rows the window shows:
    // a header scrolled out of a list is not drawn over the panes around it.
    const ImVec2 min(fill.Min.x, ImMax(fill.Min.y, drawList->GetClipRectMin().y));
    const ImVec2 max(fill.Max.x, ImMin(fill.Max.y, drawList->GetClipRectMax().y));
    if (min.y < max.y) {
        // The false replaces the current clip rectangle instead of intersecting with it, which
        // lets the bar reach past the content area to the window's edges. The vertical limits were
        // worked out by hand above: a bar from 100 to 120 in a view starting at 110 is drawn from
        // 110 to 120.
        drawList->PushClipRect(min, max, false);
        // The whole fill is passed, not the visible strip, so the gradient keeps its scale while
        // the header scrolls out. The colours go clockwise from the upper left, which makes the
        // lower edge the darker one.
        drawList->AddRectFilledMultiColor(fill.Min, fill.Max, ImGui::GetColorU32(top), ImGui::GetColorU32(top),
                                          ImGui::GetColorU32(Darken(top, 0.15f)),
                                          ImGui::GetColorU32(Darken(top, 0.15f)));
        drawList->PopClipRect();
    }
    ImGui::RenderTextClipped(bar.Min + style.FramePadding, bar.Max - style.FramePadding, text, nullptr, nullptr,
                             kSeparatorTextAlign);
}

// Reserves a header's row from the cursor to the right end of the work area and returns its
// rectangle. The position is read first because ItemSize moves the cursor on. With text 16 high
// and frame padding 4 the row is 24 high.
ImRect HeaderItem(const char* text)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float height = ImGui::CalcTextSize(text, nullptr, true).y + 2.0f * style.FramePadding.y;
    const ImVec2 pos = window->DC.CursorPos;
    const ImRect bar(pos, ImVec2(window->WorkRect.Max.x, pos.y + height));
    ImGui::ItemSize(bar.GetSize(), 0.0f);
    // Id 0 makes the bar a passive item that takes no clicks. The result is ignored because
    // DrawHeaderBar does its own clipping.
    ImGui::ItemAdd(bar, 0);
    return bar;
}

} // namespace

// Works on the last submitted item, so it has to be called before anything else is submitted.
void AddUnderLine(const ImColor& colour)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max, ImU32(colour), 1.0f);
}

// ---------------------------------------------------------------------------
// Windows

ImVec2 SimpleWidgets::WindowContentRegionMin()
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // ContentRegionRect is in screen coordinates; taking off the window position makes the result
    // relative to the window.
    return window->ContentRegionRect.Min - window->Pos;
}

ImVec2 SimpleWidgets::WindowContentRegionMax()
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    return window->ContentRegionRect.Max - window->Pos;
}

float SimpleWidgets::WindowContentRegionWidth()
{
    return WindowContentRegionMax().x - WindowContentRegionMin().x;
}

bool SimpleWidgets::BeginFullBleedChild(const char* id)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect inner = window->InnerRect;
    // Starts at the window's inner left edge, stepping over the parent's padding.
    ImGui::SetCursorScreenPos(ImVec2(inner.Min.x, ImGui::GetCursorScreenPos().y));
    // Takes what is left below the cursor. A negative height would mean a distance from the lower
    // edge to BeginChild, hence the floor of 0.
    const float height = ImMax(0.0f, inner.Max.y - ImGui::GetCursorScreenPos().y);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImGui::GetStyle().WindowPadding);
    // A borderless child has no padding by default; the flag gives it back, so the child touches
    // the edges but its contents don't. EndFullBleedChild is needed even when this returns false,
    // as with any BeginChild.
    const bool open = ImGui::BeginChild(id, ImVec2(inner.GetWidth(), height), false,
                                        ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar();
    return open;
}

void SimpleWidgets::EndFullBleedChild()
{
    ImGui::EndChild();
    ImGuiWindow* parent = ImGui::GetCurrentWindow();
    // The child spans the full inner width, beyond the parent's padded area. Capping the recorded
    // extent keeps it from counting as content wider than the window.
    parent->DC.CursorMaxPos.x = ImMin(parent->DC.CursorMaxPos.x, parent->InnerRect.Max.x);
}

void SimpleWidgets::DrawShadowIfFloating()
{
    // Acts on the current window, so it must run between that window's Begin and End.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImTextureID shadow = WidgetServices::ShadowTexture();
    // Docked windows sit in the dock host as children; floating ones have no parent.
    if (shadow == nullptr || (window->Flags & ImGuiWindowFlags_ChildWindow) != 0)
        return;
    const EditorColors::ShadowConfig config = EditorColors::GetShadowConfig();
    ImGui::RenderDropShadow(shadow, config.size, config.opacity);
}

bool SimpleWidgets::BeginShadowedWindow(const char* title, bool* open, ImGuiWindowFlags flags)
{
    // ImGui::End is due whatever the result. A collapsed window returns false and gets no shadow.
    const bool shown = ImGui::Begin(title, open, flags);
    if (shown)
        DrawShadowIfFloating();
    return shown;
}

bool SimpleWidgets::BeginShadowedModal(const char* title, bool* open, ImGuiWindowFlags flags)
{
    // Unlike a plain window, a modal needs its EndPopup only when this returned true.
    const bool shown = ImGui::BeginPopupModal(title, open, flags);
    if (shown)
        DrawShadowIfFloating();
    return shown;
}

// ---------------------------------------------------------------------------
// Buttons and indicators

bool SimpleWidgets::IconButton(const char* icon, const char* id, bool smallFont)
{
    // Every icon button uses the label "##icon", so the pushed id is what tells them apart.
    ImGui::PushID(id);
    // Measured before the icon's font is pushed, so the clickable square follows the caller's font
    // even when the glyph is drawn in the small one.
    const float size = ImGui::GetFontSize();
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton("##icon", ImVec2(size, size));
    const bool hovered = ImGui::IsItemHovered();
    PushEditorFont(smallFont ? ImGui_BgFX::Font::Small : ImGui_BgFX::Font::Regular);
    // Drawn straight into the draw list at the saved position, so the glyph takes no layout space
    // beyond the square.
    ImGui::GetWindowDrawList()->AddText(pos, ImGui::GetColorU32(hovered ? ImGuiCol_Text : ImGuiCol_TextDisabled), icon);
    ImGui::PopFont();
    ImGui::PopID();
    return clicked;
}

bool SimpleWidgets::RemoveButton(const char* id, bool smallFont)
{
    return IconButton(kCloseGlyph, id, smallFont);
}

bool SimpleWidgets::IconToggleButton(const char* icon, const char* id, const ImVec2& size, bool on)
{
    // Pushed before the icon is measured, because CalcTextSize uses the current font and the
    // centring below depends on it.
    PushEditorFont(ImGui_BgFX::Font::Regular);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton(id, size);
    const bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    ImVec4 normal = style.Colors[ImGuiCol_Button];
    ImVec4 hover = style.Colors[ImGuiCol_ButtonHovered];
    const ImVec4 active = style.Colors[ImGuiCol_ButtonActive];
    // A switched-on button shows the active colour in all states, so hovering doesn't change it.
    // The state belongs to the caller, who flips it when a click is returned.
    if (on)
        normal = hover = active;
    const ImVec4 fill = held ? active : hovered ? hover : normal;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(pos, pos + size, ImGui::GetColorU32(fill), style.FrameRounding);
    drawList->AddRect(pos, pos + size, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0, 1.0f);
    const ImVec2 iconSize = ImGui::CalcTextSize(icon);
    // Halves the spare room: a 16 wide icon in a 24 wide button starts 4 from the left.
    drawList->AddText(pos + (size - iconSize) * 0.5f, ImGui::GetColorU32(ImGuiCol_Text), icon);
    ImGui::PopFont();
    return clicked;
}

int SimpleWidgets::PlusMinusButton(const char* id, bool plusEnabled, bool minusEnabled)
{
    ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6.0f);
    // Copies, not references: PushStyleColor overwrites the style's entries, so after the first
    // push the original hovered colour could no longer be read for the second.
    const ImVec4 hovered = style.Colors[ImGuiCol_ButtonHovered];
    const ImVec4 active = style.Colors[ImGuiCol_ButtonActive];
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, active);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, hovered);
    PushEditorFont(ImGui_BgFX::Font::Regular);
    const char* labels[2] = {"+", "-"};
    const bool enabled[2] = {plusEnabled, minusEnabled};
    int pressed = -1;
    const bool any = ImGui::ButtonArray(id, &pressed, labels, 2, 10.0f, 10.0f, 0.0f, false, ImVec2(0, 0), 0, enabled);
    ImGui::PopFont();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar();
    // Without this test the initial -1 in pressed would come out as a minus click. Index 0 gives 1
    // for plus, index 1 gives -1 for minus.
    if (!any)
        return 0;
    return pressed == 0 ? 1 : -1;
}

bool SimpleWidgets::Button(const char* label, const ImVec2& size)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    // In light mode the gradient runs from the button colour to one 0.15 darker. In dark mode the
    // upper colour gains 0.15 alpha, capped at 1, and the lower one becomes opaque black.
    ImVec4 top = style.Colors[ImGuiCol_Button];
    ImVec4 bottom = Darken(top, 0.15f);
    if (EditorColors::IsDarkMode()) {
        top.w = ImMin(top.w + 0.15f, 1.0f);
        bottom = ImVec4(0, 0, 0, 1);
    }
    return GradientButton(label, size, style.Colors[ImGuiCol_Text], top, bottom);
}

bool SimpleWidgets::GradientButton(const char* label, const ImVec2& sizeArg, const ImVec4& textColour, ImVec4 top,
                                   ImVec4 bottom)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
        return false;
    const ImGuiStyle& style = ImGui::GetStyle();
    // The label is also the id, so two buttons with one label in the same id scope need a "##"
    // suffix or a pushed id.
    const ImGuiID id = window->GetID(label);
    const ImVec2 labelSize = ImGui::CalcTextSize(label, nullptr, true);
    const ImVec2 pos = window->DC.CursorPos;
    // A zero size component falls back to the label plus padding.
    const ImVec2 size = ImGui::CalcItemSize(sizeArg, labelSize.x + style.FramePadding.x * 2.0f,
                                            labelSize.y + style.FramePadding.y * 2.0f);
    const ImRect bb(pos, pos + size);
    // Space is claimed before the visibility test, so a button scrolled out of view still keeps
    // its place in the layout.
    ImGui::ItemSize(size, style.FramePadding.y);
    if (!ImGui::ItemAdd(bb, id))
        return false;
    bool hovered = false;
    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held, 0);

    // Decided on the colours as passed in, before the hover tint changes them.
    const bool twoColours = top.x != bottom.x || top.y != bottom.y || top.z != bottom.z || top.w != bottom.w;
    if (hovered || held) {
        // The strong tint needs both held and hovered; a button held with the mouse dragged off it
        // gets the mild one.
        const float d1 = (held && hovered) ? 0.2f : 0.02f;
        const float d2 = (held && hovered) ? 0.4f : 0.07f;
        top = Brighten(top, d1, d2);
        // The lower colour only gains value, without a hue shift. Starting from black it reaches
        // 0.02 + 0.07 = 0.09 on hover and 0.2 + 0.4 = 0.6 when pressed.
        if (twoColours)
            bottom = Brighten(Brighten(bottom, 0.0f, d1), 0.0f, d2);
    }
    ImDrawList* drawList = window->DrawList;
    // Marks where this button's vertices begin, so that the shading below recolours its own
    // rectangle and nothing drawn earlier in the window.
    const int firstVertex = drawList->VtxBuffer.Size;
    drawList->AddRectFilled(bb.Min, bb.Max, ImGui::GetColorU32(top), style.FrameRounding);
    // The shading replaces red, green and blue but keeps each vertex's alpha, so the whole fill
    // has the alpha of the upper colour.
    if (twoColours)
        ImGui::ShadeVertsLinearColorGradientKeepAlpha(drawList, firstVertex, drawList->VtxBuffer.Size, bb.Min,
                                                      ImVec2(bb.Min.x, bb.Max.y), ImGui::GetColorU32(top),
                                                      ImGui::GetColorU32(bottom));
    if (style.FrameBorderSize > 0.0f)
        ImGui::RenderFrameBorder(bb.Min, bb.Max, style.FrameRounding);
    ImGui::PushStyleColor(ImGuiCol_Text, textColour);
    ImGui::RenderTextClipped(bb.Min + style.FramePadding, bb.Max - style.FramePadding, label, nullptr, &labelSize,
                             style.ButtonTextAlign, &bb);
    ImGui::PopStyleColor();
    return pressed;
}

// Draws an arc that turns and changes length with ImGui's clock, and keeps no state of its own.
// The return value says whether it was drawn: it is false when the window skips items or the
// spinner is clipped.
bool SimpleWidgets::Spinner(const char* id, float radius, int thickness, ImU32 colour)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
        return false;
    const ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    const ImVec2 pos = window->DC.CursorPos;
    const ImVec2 size(2.0f * radius, 2.0f * (radius + style.FramePadding.y));
    const ImRect bb(pos, pos + size);
    ImGui::ItemSize(bb, style.FramePadding.y);
    if (!ImGui::ItemAdd(bb, window->GetID(id)))
        return false;

    const float t = float(g.Time);
    const ImVec2 centre(pos.x + radius, pos.y + radius + style.FramePadding.y);
    // Swings between 0 and 25. The arc ends at 27 thirtieths of a turn, so it always keeps at
    // least 2 thirtieths. With a sine of 0.5, start is 12 and the arc covers 15 thirtieths, half a
    // turn.
    const int start = std::abs(int(std::sin(1.8f * t) * 25.0f));
    const float aMin = IM_PI * 2.0f * float(start) / 30.0f;
    const float aMax = IM_PI * 2.0f * 27.0f / 30.0f;
    window->DrawList->PathClear();
    for (int i = 0; i < 30; ++i) {
        // The 8 * t term turns the whole arc at 8 radians per second, apart from the change in
        // length.
        const float a = aMin + (float(i) / 30.0f) * (aMax - aMin) + 8.0f * t;
        window->DrawList->PathLineTo(ImVec2(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius));
    }
    window->DrawList->PathStroke(colour, 0, float(thickness));
    return true;
}

// ---------------------------------------------------------------------------
// Text and headers

void SimpleWidgets::DisplayHeader(const char* text, bool fullWidth)
{
    if (ImGui::GetCurrentWindow()->SkipItems)
        return;
    const ImRect bar = HeaderItem(text);
    ImRect fill = bar;
    // Only the background is widened; the text stays within bar and keeps its usual indent.
    if (fullWidth) {
        const ImRect inner = ImGui::GetCurrentWindow()->InnerRect;
        fill.Min.x = inner.Min.x;
        fill.Max.x = inner.Max.x;
    }
    DrawHeaderBar(bar, fill, text);
}

bool SimpleWidgets::SectionHeader(const char* text, bool closable)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
        return false;
    const ImRect bar = HeaderItem(text);
    const ImRect fill(ImVec2(window->InnerRect.Min.x, bar.Min.y), ImVec2(window->InnerRect.Max.x, bar.Max.y));
    DrawHeaderBar(bar, fill, text);
    // A header without a close button never returns true.
    if (!closable)
        return false;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float size = ImGui::GetFontSize();
    // Right-aligned and centred in the bar: in a 24 high bar with font size 16, the square starts
    // 4 below the top.
    const ImVec2 min(fill.Max.x - style.FramePadding.x - size, bar.Min.y + (bar.GetHeight() - size) * 0.5f);
    const ImRect button(min, min + ImVec2(size, size));
    // The id doesn't depend on the text, so several closable headers in one id scope each need a
    // pushed id around them.
    const ImGuiID id = window->GetID("##sect_close");
    // There is no ItemSize call, because the square is inside the row HeaderItem already claimed.
    if (!ImGui::ItemAdd(button, id))
        return false;
    bool hovered = false;
    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(button, id, &hovered, &held, 0);
    window->DrawList->AddText(button.Min, ImGui::GetColorU32(hovered ? ImGuiCol_Text : ImGuiCol_TextDisabled),
                              kCloseGlyph);
    return pressed;
}

bool SimpleWidgets::TextURL(const char* text, const char* /*url*/, const ImVec4& colour, bool sameLineBefore,
                            bool sameLineAfter)
{
    if (sameLineBefore)
        ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    // Passed as an argument, so a percent sign in the text is printed and not read as a format.
    ImGui::TextColored(colour, "%s", text);
    // The text itself takes no id; the link gets one of its text so that it can be reached and focused.
    const ImRect bounds(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // Submits the same rectangle again as an item with an id. It becomes the last item, which the
    // hover test and AddUnderLine below then refer to.
    ImGui::ItemAdd(bounds, ImGui::GetID(text));
    bool clicked = false;
    if (ImGui::IsItemHovered()) {
        AddUnderLine(ImColor(colour));
        // The url is not opened here; the caller acts on the returned click.
        clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    }
    if (sameLineAfter)
        ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    return clicked;
}

bool SimpleWidgets::QuickFilter(const char* id, std::string& filter, const char* label, bool separator)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushID(id);
    // Pushed ahead of the width calculation, which uses the size of this font.
    PushEditorFont(ImGui_BgFX::Font::Small);
    ImGui::Text("%s:", label);
    ImGui::SameLine();
    // Leaves room for the clear icon: one glyph, the spacing before it and 4 more.
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - (ImGui::GetFontSize() + style.ItemSpacing.x + 4.0f));
    bool changed = EditField::TextInput("##filter", EditField::kImmediate, filter);
    ImGui::SameLine();
    // IconButton has no frame padding of its own, so it is moved down to line up with the text in
    // the input.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + style.FramePadding.y);
    // The button comes first in the condition so that it is drawn even when the filter is empty;
    // clicking it then doesn't count as a change.
    if (IconButton(kCloseGlyph, "X##quickfilter", true) && !filter.empty()) {
        filter.clear();
        changed = true;
    }
    ImGui::PopFont();
    if (separator) {
        ImGui::Spacing();
        ImGui::Separator();
    }
    ImGui::PopID();
    return changed;
}

// ---------------------------------------------------------------------------
// Selection, menus and combos

bool SimpleWidgets::Selectable(const char* label, InputTextStyle style, bool selected, ImGuiSelectableFlags flags,
                               const ImVec2& size, bool alwaysDrawBackground)
{
    const Palette p = SelectablePalette();
    return ImGui::SelectableColored(label, style, selected, flags, p.c[0], p.c[1], p.c[2], p.c[3], p.c[4], p.c[5], size,
                                    alwaysDrawBackground);
}

// Passes false for selected, so the row never shows as chosen.
bool SimpleWidgets::SelectableMenuItem(const char* label, InputTextStyle style, ImGuiSelectableFlags flags,
                                       const ImVec2& size, bool alwaysDrawBackground)
{
    const Palette p = MenuPalette();
    return ImGui::SelectableColored(label, style, false, flags, p.c[0], p.c[1], p.c[2], p.c[3], p.c[4], p.c[5], size,
                                    alwaysDrawBackground);
}

bool SimpleWidgets::MenuItem(const char* label, const char* shortcut, bool selected, bool enabled)
{
    const Palette p = MenuPalette();
    return ImGui::MenuItemColored(label, p.c[0], p.c[1], p.c[2], p.c[3], p.c[4], p.c[5], nullptr, shortcut, selected,
                                  enabled);
}

bool SimpleWidgets::BeginMenu(const char* label, bool enabled)
{
    const Palette p = MenuPalette();
    return ImGui::BeginMenuColored(label, p.c[0], p.c[1], p.c[2], p.c[3], p.c[4], p.c[5], nullptr, enabled);
}

bool SimpleWidgets::TreeNode(const char* label, ImGuiTreeNodeFlags flags)
{
    const Palette p = SelectablePalette();
    return ImGui::TreeNodeColored(label, p.c[0], p.c[1], p.c[2], p.c[3], p.c[4], p.c[5], flags);
}

bool SimpleWidgets::EditableModernCombo(const char* label, const char* preview, int* current,
                                        const char* const* items, int count, int ignored, bool editable)
{
    const Palette p = MenuPalette();
    return ImGui::EditableModernCombo(label, preview, current, items, count, ignored, editable, p.c[0], p.c[1], p.c[2],
                                      p.c[3], p.c[4], p.c[5]);
}

bool SimpleWidgets::EditableModernComboSelectMultiple(const char* label, const char* preview, int* current,
                                                      bool* marks, const char* const* items, int count, int ignored,
                                                      bool editable)
{
    const Palette p = MenuPalette();
    return ImGui::EditableModernComboSelectMultiple(label, preview, current, marks, items, count, ignored, editable,
                                                    p.c[0], p.c[1], p.c[2], p.c[3], p.c[4], p.c[5]);
}

// Reads an arrow's state from the current window's storage. The key depends on the id stack, so
// this, SetArrowOpen and CollapsingArrow must be called in the same window and id scope to share a
// state.
bool SimpleWidgets::GetArrowOpen(const char* id, bool defaultOpen)
{
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID key = ImGui::GetID(id);
    // -1 means nothing is stored yet. The default is saved on the first call and ignored later:
    // after a first call with true, a call with false still returns true.
    if (storage->GetInt(key, -1) == -1)
        storage->SetInt(key, defaultOpen ? 1 : 0);
    return storage->GetInt(key) != 0;
}

// Calling this before the arrow is first shown overrides its default, because GetArrowOpen then
// finds a stored value.
void SimpleWidgets::SetArrowOpen(const char* id, bool open)
{
    ImGui::GetStateStorage()->SetInt(ImGui::GetID(id), open ? 1 : 0);
}

bool SimpleWidgets::CollapsingArrow(const char* id, bool defaultOpen)
{
    bool open = GetArrowOpen(id, defaultOpen);
    const ImVec2 size = ImGui::CalcTextSize("XX");
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    // The toggle happens before drawing, so the arrow and the returned state already agree in the
    // frame of the click.
    if (ImGui::InvisibleButton(id, size)) {
        open = !open;
        SetArrowOpen(id, open);
    }
    const float x = pos.x + ImGui::GetStyle().FramePadding.x - 0.5f * size.x;
    ImGui::RenderModernArrow(ImGui::GetWindowDrawList(), ImVec2(x, pos.y), ImGui::GetColorU32(ImGuiCol_Text),
                             open ? ImGuiDir_Down : ImGuiDir_Right, 1.0f);
    return open;
}

bool SimpleWidgets::SelectableInput(const char* id, bool* selected, ImGuiSelectableFlags flags, RenameMode mode,
                                    char* buffer, size_t bufferSize, const ImVec2& size)
{
    const Palette p = SelectablePalette();
    return SelectableInputCustomColor(id, selected, flags, mode, buffer, bufferSize, size, p.c[0], p.c[1], p.c[2],
                                      p.c[3], p.c[4], p.c[5]);
}

namespace {

// The slow second click of rename mode 2, kept in the window's storage: the
// row was armed by a press on an already active row, released undragged, and
// no press followed within the delay.
struct RenameClock {
    ImGuiStorage* storage;
    ImGuiID armed;
    ImGuiID releasedAt; // float: ImGui time of the release, -1 for none

    // Reads as false for a row that has never been armed.
    bool Armed() const { return storage->GetBool(armed); }
    void Arm(bool on) { storage->SetBool(armed, on); }
    float Released() const { return storage->GetFloat(releasedAt, -1.0f); }
    void SetReleased(float time) { storage->SetFloat(releasedAt, time); }
};

// Whether a slow single click has just completed on the row.
bool SecondClickDue(RenameClock& clock, ImGuiID rowId, bool rowActivated, bool rowWasLastActive, bool hovered,
                    bool allowDoubleClick)
{
    const ImGuiContext& g = *GImGui;
    // A press on a row that wasn't the last active one disarms the clock, so a first click merely
    // selects. A second press arms it, the release stamps the time, and the rename falls due once
    // kRenameDelay has passed with no new press. The delay runs out without any input event, so
    // this must be called every frame.
    if (rowActivated) {
        // A second press within the delay is a double click: never a rename.
        if (clock.Released() >= 0.0f) {
            clock.Arm(false);
            clock.SetReleased(-1.0f);
            return false;
        }
        clock.Arm(rowWasLastActive);
    }
    if (!clock.Armed())
        return false;
    // Moving past the drag threshold means the user is dragging the row, so the pending rename is
    // dropped.
    if (ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Left)) {
        clock.Arm(false);
        clock.SetReleased(-1.0f);
        return false;
    }
    // Counts only over the row, and only the first release is stamped, so a later one can't
    // restart the delay.
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) && hovered && clock.Released() < 0.0f)
        clock.SetReleased(float(g.Time));
    const float released = clock.Released();
    if (released < 0.0f || float(g.Time) - released < SimpleWidgets::kRenameDelay)
        return false;
    // Cleared before answering, so one slow click starts one rename.
    clock.Arm(false);
    clock.SetReleased(-1.0f);
    (void)allowDoubleClick;
    // If another item became active during the wait, the user has moved on and no rename starts.
    return g.LastActiveId == rowId;
}

// One string serves all rows, because ImGui has a single active item at a time.
std::string sRenameOriginal; // the buffer's text when renaming began

} // namespace

// Draws a selectable row whose name can turn into a text input. The result has two meanings: as a
// plain row it reports a click, and during a rename it reports that the edit ended with Enter or
// lost focus with changed text. buffer is edited in place.
bool SimpleWidgets::SelectableInputCustomColor(const char* id, bool* selected, ImGuiSelectableFlags flags,
                                               RenameMode mode, char* buffer, size_t bufferSize, const ImVec2& size,
                                               const ImColor& text, const ImColor& hoveredText,
                                               const ImColor& selectedText, const ImColor& background,
                                               const ImColor& hoveredBackground, const ImColor& selectedBackground,
                                               bool alwaysDrawBackground)
{
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiStyle& style = g.Style;
    ImGui::PushID(id);
    ImGui::AlignTextToFramePadding();
    // Taken before the row is submitted, since that moves the cursor to the next line.
    const ImVec2 namePos = window->DC.CursorPos + ImVec2(style.ItemSpacing.x, window->DC.CurrLineTextBaseOffset);
    const ImGuiID rowId = window->GetID("##Selectable");
    const ImGuiID inputId = window->GetID("##Input");
    // Must be read before the selectable runs: a press makes the row the last active item in the
    // same call, and every first click would then look like a second one.
    const bool rowWasLastActive = g.LastActiveId == rowId;
    const bool inputWasActive = g.ActiveIdPreviousFrame == inputId;

    ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(style.ItemSpacing.x, 2.0f * style.ItemSpacing.y));
    // The visible label is empty because the name is drawn or edited on top, and the overlap flag
    // lets the input above the row take the mouse.
    const bool clicked = ImGui::SelectableColored("##Selectable", kInputTextPlain, *selected,
                                                  flags | ImGuiSelectableFlags_AllowItemOverlap, text, hoveredText,
                                                  selectedText, background, hoveredBackground, selectedBackground,
                                                  size, alwaysDrawBackground);
    ImGui::PopStyleVar();
    // Read now, as the input submitted later replaces the last item's data.
    const ImRect rowRect = g.LastItemData.Rect;
    const bool hovered = ImGui::IsItemHovered();
    const bool hoveredLong = hovered && g.HoveredIdTimer > kRenameDelay;

    bool start = false;
    if (mode == kRenameOnClick) {
        start = clicked;
    } else if (mode == kRenameOnSecondClick) {
        // The two keys are made under the pushed id, which gives each row a clock of its own.
        RenameClock clock{ImGui::GetStateStorage(), window->GetID("##RenameArmed"), window->GetID("##RenameReleased")};
        start = SecondClickDue(clock, rowId, ImGui::IsItemActivated(), rowWasLastActive, hovered,
                               (flags & ImGuiSelectableFlags_AllowDoubleClick) != 0);
    }

    const bool renaming = g.ActiveId == inputId || start;
    bool result = false;
    // The frame in which the input loses focus must still take the other branch, or the check for
    // a changed name there would never run.
    if (!renaming && !inputWasActive) {
        // Selection wins over hovering, and the hover colour appears only after the mouse has
        // rested on the row for longer than kRenameDelay.
        const ImColor& colour = (hoveredLong || *selected) ? (*selected ? selectedText : hoveredText) : text;
        window->DrawList->AddText(namePos, ImU32(colour), buffer);
        result = clicked;
    } else {
        // The input is placed over the row, so the cursor is restored afterwards and the row alone
        // counts in the layout.
        const ImVec2 cursor = window->DC.CursorPos;
        bool changed = false;
        if (start) {
            sRenameOriginal = buffer;
            // Starts the input as keyboard navigation would, selecting the name.
            g.NavActivateInputId = inputId;
        }
        ImGui::SetCursorScreenPos(namePos);
        const bool enter = ImGui::TempInputText(rowRect, inputId, "##Input", buffer, int(bufferSize),
                                                ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
        // Leaving the input without Enter also accepts the name if it differs from the original.
        // Escape makes ImGui restore the old text, so the comparison finds no change.
        if (inputWasActive && g.ActiveId != inputId && sRenameOriginal != buffer)
            changed = true;
        window->DC.CursorPos = cursor;
        // Enter returns true even when the name is the same as before.
        result = enter || changed;
    }
    ImGui::PopID();
    return result;
}

} // namespace KS
