// ImVec2 arithmetic from imgui_internal.h.
#define IMGUI_DEFINE_MATH_OPERATORS
#include "widgets/imgui_kestrine.h"

#include <cmath>

#include "shell/EditorColors.h"
#include "widgets/StringInput.h"

namespace ImGui {

namespace {

constexpr ImU32 kUnderlineRed = IM_COL32(255, 0, 0, 255);
// ImGui limits corner rounding to about half the box's side, so a bubble less than about 30 pixels
// high ends in half circles, and only taller ones show straight edges between their corners.
constexpr float kBubbleRounding = 15.0f;
constexpr float kChevronThickness = 2.0f;

// The six caller colours of the coloured copies.
struct SixColours {
    // These are references, so an instance may live no longer than the colours its maker was
    // given. The coloured widgets build it as a local from their own parameters and drop it on
    // return.
    const ImColor& text;
    const ImColor& hoveredText;
    const ImColor& selectedText;
    const ImColor& background;
    const ImColor& hoveredBackground;
    const ImColor& selectedBackground;

    // Selection outranks hover: a selected row under the pointer gets selectedText, not
    // hoveredText. Background uses the same order, so the label and its box stay a matching pair.
    ImU32 Text(bool hovered, bool selected) const
    {
        return ImU32(selected ? selectedText : hovered ? hoveredText : text);
    }
    ImU32 Background(bool hovered, bool selected) const
    {
        // The colour is converted directly rather than through GetColorU32, so the style's alpha,
        // including the dimming of BeginDisabled, does not reach this background.
        return ImU32(selected ? selectedBackground : hovered ? hoveredBackground : background);
    }
};

// Dark bubble and light text in dark mode, the other way round in light mode.
void BubbleColours(const ImVec4& base, ImVec4& text, ImVec4& bubble)
{
    // Halving and lifting keep the two colours exactly 0.5 apart in each channel, whatever the
    // base. A channel of 0.8 gives 0.4 dark and 0.9 light; a channel of 0 gives 0 and 0.5. Alpha
    // is passed through unchanged.
    const ImVec4 dark(0.5f * base.x, 0.5f * base.y, 0.5f * base.z, base.w);
    const ImVec4 light(0.5f + 0.5f * base.x, 0.5f + 0.5f * base.y, 0.5f + 0.5f * base.z, base.w);
    const bool darkMode = KS::EditorColors::IsDarkMode();
    bubble = darkMode ? dark : light;
    text = darkMode ? light : dark;
}

// The text in its style between min and max: plain (aligned, clipped to
// clip), underlined in red, or in a bubble of the base colour's pair.
void RenderStyledLabel(KS::InputTextStyle style, const ImVec2& min, const ImVec2& max, const char* label,
                       const ImVec2* labelSize, const ImVec2& align, const ImRect* clip, const ImVec4& base)
{
    // This branch ignores align and clip: the text sits at the top left and is clipped to min and
    // max. The line runs along the bottom of the whole box, so it is as wide as the box and not as
    // the label.
    if (style == KS::kInputTextUnderlined) {
        RenderTextClipped(min, max, label, nullptr, labelSize, ImVec2(0, 0), nullptr);
        GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max, kUnderlineRed, 1.0f);
    } else if (style == KS::kInputTextBubble) {
        ImVec4 text, bubble;
        BubbleColours(base, text, bubble);
        // RenderBubbleText takes its text colour from the style, so it has to be pushed first. It
        // also covers the hover or selection colour that SelectableColored has already pushed,
        // which leaves a bubble's colours dependent on base alone.
        PushStyleColor(ImGuiCol_Text, text);
        // RenderBubbleText insets its text by 2.5 pixels from the top, so lifting the bubble by 3
        // puts the text half a pixel above min.y, almost level with a plain label in the same row.
        RenderBubbleText(ImVec2(min.x, min.y - 3.0f), max, label, ImColor(bubble));
        PopStyleColor();
    } else {
        RenderTextClipped(min, max, label, nullptr, labelSize, align, clip);
    }
}

// One state serves all fields of StyledInputText, so at most one of them is in edit mode. Clicking
// a second field overwrites activeID, and the first then draws closed again because its ID no
// longer matches. activeID has a meaning only while editing is true.
struct StyledInputState {
    bool editing = false;
    ImGuiID activeID = 0;
};
StyledInputState sStyledInput;

} // namespace

// ---------------------------------------------------------------------------
// Texts

void UnderlinedText(const char* text, const ImColor& colour)
{
    // The text goes through a "%s" format, so a percent sign in it is shown as it stands and not
    // read as a format specifier.
    Text("%s", text);
    // GetItemRectMin and GetItemRectMax describe the item submitted last, so both must be read
    // before anything else is submitted after the Text call.
    const ImVec2 min = GetItemRectMin();
    const ImVec2 max = GetItemRectMax();
    GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max, ImU32(colour), 1.0f);
}

void BubbleText(const char* text, const ImColor& bubbleColour, const ImColor& textColour)
{
    ImGuiWindow* window = GetCurrentWindow();
    if (window->SkipItems)
        return;
    const ImVec2 size = CalcTextSize(text);
    const ImVec2 start = GetCursorPos();
    ImVec2 p = GetCursorScreenPos();
    // The text is drawn 3 pixels below the bubble's top, so this shift puts it FramePadding.y
    // below the cursor, level with the text of a framed widget on the same line. With a padding of
    // 3 the bubble starts right at the cursor.
    p.y += GImGui->Style.FramePadding.y - 3.0f;
    window->DrawList->AddRectFilled(p, p + size + ImVec2(12, 6), ImU32(bubbleColour), kBubbleRounding);
    window->DrawList->AddText(p + ImVec2(6, 3), ImU32(textColour), text);
    // Draw list calls take no room in the layout, so the Dummy stands in for the bubble. A text of
    // 40 by 13 reserves 52 by 19, the size of the filled box, and becomes the last item for
    // queries such as IsItemHovered.
    SetCursorPos(start);
    Dummy(size + ImVec2(12, 6));
}

void ColoredText(const char* text, const ImColor& colour)
{
    TextColored(colour, "%s", text);
}

void BoldText(const char* text)
{
    Text("%s", text);
}

// Draws only, without adding an item, so the caller has to reserve the space. The bubble is sized
// from the label and does not shrink to a limit given by the caller. Unlike BubbleText it hides
// what follows "##", and a label with nothing visible draws no bubble at all.
void RenderBubbleText(const ImVec2& topLeft, const ImVec2& /*unused*/, const char* text, const ImColor& bubbleColour)
{
    const char* end = FindRenderedTextEnd(text);
    if (end == text)
        return;
    const ImVec2 size = CalcTextSize(text, end);
    ImDrawList* drawList = GetWindowDrawList();
    drawList->AddRectFilled(topLeft, topLeft + size + ImVec2(12, 5), ImU32(bubbleColour), kBubbleRounding);
    drawList->AddText(topLeft + ImVec2(6, 2.5f), GetColorU32(ImGuiCol_Text), text, end);
}

void RenderUnderlinedText(const ImVec2& min, const ImVec2& max, const char* text, const ImColor& colour)
{
    // With no clip rectangle given, RenderTextClipped cuts the text at min and max, while the line
    // below always spans the full width between them.
    RenderTextClipped(min, max, text, nullptr, nullptr, ImVec2(0, 0), nullptr);
    GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max, ImU32(colour), 1.0f);
}

bool StyledInputText(const char* label, std::string* text, KS::InputTextStyle style, const ImColor& textColour,
                     const ImColor& bubbleColour, float rightInset)
{
    // The field has two forms under one label. Closed, it draws a frame, the styled text and an
    // invisible button; a click on that switches to a real text input from the next call on. Only
    // the open form can change the text, so the closed path ends by returning false.
    ImGuiWindow* window = GetCurrentWindow();
    if (window->SkipItems)
        return false;
    const ImGuiID id = window->GetID(label);
    if (sStyledInput.editing && sStyledInput.activeID == id) {
        const bool changed = KS::InputString(label, nullptr, *text, 0);
        // This asks about the last item, so nothing may be submitted between the input and this
        // test. On the frame the input loses activity its change is still returned; the styled
        // form comes back with the next call.
        if (IsItemDeactivated())
            sStyledInput.editing = false;
        return changed;
    }

    const ImGuiStyle& style2 = GImGui->Style;
    // The default height is one text line plus the padding above and below, for example 13 + 2 * 3
    // = 19, the height of an ordinary framed widget. CalcItemSize gets zeros and therefore returns
    // these defaults.
    const ImVec2 defaults(CalcItemWidth(), 2.0f * style2.FramePadding.y + CalcTextSize("MMMM").y);
    const ImVec2 size = CalcItemSize(ImVec2(0, 0), defaults.x, defaults.y);
    const ImVec2 p = GetCursorScreenPos();
    const ImVec2 cursor = GetCursorPos();
    RenderFrame(p, p + size, GetColorU32(ImGuiCol_FrameBg), true, style2.FrameRounding);
    // An empty item followed by SameLine moves the cursor right by the item spacing without
    // leaving the line, which keeps the text off the frame's left edge.
    Dummy(ImVec2(0, 0));
    SameLine();
    // The right inset keeps long text out of a strip at the end of the frame: a field 200 wide
    // with an inset of 24 shows text only in its first 176 pixels. The button below still covers
    // the full width, strip included.
    PushClipRect(p, ImVec2(p.x + size.x - rightInset, p.y + size.y), true);
    if (style == KS::kInputTextBubble) {
        // BubbleText draws its text 6 pixels inside the bubble, so stepping back by 6 starts the
        // letters at the same x as in the plain and underlined styles.
        SetCursorPosX(GetCursorPosX() - 6.0f);
        BubbleText(text->c_str(), bubbleColour, textColour);
    } else if (style == KS::kInputTextUnderlined) {
        Text("%s", text->c_str());
        const ImVec2 min = GetItemRectMin();
        const ImVec2 max = GetItemRectMax();
        window->DrawList->AddLine(ImVec2(min.x, max.y), max, kUnderlineRed, 1.0f);
    } else {
        TextColored(textColour, "%s", text->c_str());
    }
    PopClipRect();
    // Drawing the text moved the cursor. It has to return to the frame's corner so that the button
    // covers exactly the frame, and so that the layout advances by the frame's size.
    SetCursorPos(cursor);
    if (InvisibleButton(label, size, ImGuiButtonFlags_MouseButtonLeft)) {
        sStyledInput.editing = true;
        sStyledInput.activeID = id;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Buttons, pills, shadows and chevrons

bool ButtonArray(const char* label, int* selected, const char* const* labels, int count, float middleExtra,
                 float endExtra, float textOffsetY, bool border, const ImVec2& size, ImGuiButtonFlags flags,
                 const bool* enabled)
{
    // The work is done in two passes. The first lays out each button and handles its input, the
    // second draws them. The count test also protects the second pass, which starts from the first
    // button's rectangle.
    ImGuiWindow* window = GetCurrentWindow();
    if (window->SkipItems || count <= 0)
        return false;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    // Each button's ID is its label hashed with the array's ID, so two arrays may use the same
    // button labels. Within one array the labels must differ, or their buttons would share an ID.
    const ImGuiID seed = window->GetID(label);

    struct Laid {
        ImRect rect;
        bool hovered = false;
        bool wasSelected = false;
        bool disabled = false;
    };
    ImVector<Laid> buttons;
    // ImVector::resize runs no constructors, so the default values written in Laid do not apply
    // here. The first loop has to set every field that the drawing loop reads; a new field needs
    // an assignment there too.
    buttons.resize(count);
    bool anyPressed = false;
    for (int i = 0; i < count; ++i) {
        const ImVec2 textSize = CalcTextSize(labels[i], nullptr, true);
        ImVec2 pos = window->DC.CursorPos;
        // When something taller has already lowered the text baseline of this line, the button
        // moves down to match. With a baseline offset of 7 and a padding of 3 it moves by 4.
        if ((flags & ImGuiButtonFlags_AlignTextBaseLine) && style.FramePadding.y < window->DC.CurrLineTextBaseOffset)
            pos.y += window->DC.CurrLineTextBaseOffset - style.FramePadding.y;
        ImVec2 itemSize = CalcItemSize(size, textSize.x + style.FramePadding.x * 2.0f,
                                       textSize.y + style.FramePadding.y * 2.0f);
        // The extra width depends on the button's place: the first and the last get endExtra,
        // those between them middleExtra. A lone button is both first and last, and gets endExtra
        // once.
        itemSize.x += (i == 0 || i == count - 1) ? endExtra : middleExtra;
        const ImRect rect(pos, pos + itemSize);
        ItemSize(itemSize, style.FramePadding.y);
        const ImGuiID id = GetIDWithSeed(labels[i], nullptr, seed);
        Laid& laid = buttons[i];
        laid.disabled = enabled != nullptr && !enabled[i];
        // Disabled before the item is added: ImGui reads the flag from it.
        BeginDisabled(laid.disabled);
        if (!ItemAdd(rect, id)) {
            EndDisabled();
            return false;
        }
        // Zero spacing puts the next button flush against this one. It also leaves the cursor on
        // this line after the last button, which is why the function ends with NewLine.
        SameLine(0.0f, 0.0f);
        laid.rect = rect;
        // Taken before this button's own press is handled, so a newly pressed button is drawn as
        // selected from the next call on.
        laid.wasSelected = selected != nullptr && *selected == i;
        bool held = false;
        if (ButtonBehavior(rect, id, &laid.hovered, &held, flags)) {
            // A press counts even if the button was already selected, so a true result does not by
            // itself mean that the selection changed. The selected pointer may be null for an
            // array that only reports presses.
            anyPressed = true;
            if (selected != nullptr)
                *selected = i;
        }
        EndDisabled();
    }

    ImRect all = buttons[0].rect;
    for (int i = 0; i < count; ++i) {
        const Laid& laid = buttons[i];
        const ImU32 colour = GetColorU32(laid.wasSelected ? ImGuiCol_ButtonActive
                                         : laid.hovered   ? ImGuiCol_ButtonHovered
                                                          : ImGuiCol_Button);
        ImDrawFlags corners = ImDrawFlags_RoundCornersNone;
        if (i == 0)
            corners = ImDrawFlags_RoundCornersLeft;
        else if (i == count - 1)
            corners = ImDrawFlags_RoundCornersRight;
        const float rounding = corners == ImDrawFlags_RoundCornersNone ? 0.0f : style.FrameRounding;
        window->DrawList->AddRectFilled(laid.rect.Min, laid.rect.Max, colour, rounding, corners);
        // The fill above is drawn before the disabled scope begins, so for a disabled button only
        // the label is dimmed and the background keeps its full strength.
        BeginDisabled(laid.disabled);
        // Added to both corners of the text box, the offset moves the label without changing the
        // room it has. Clipping still uses the button's own rectangle, so a large offset cuts the
        // label off instead of letting it spill out.
        const ImVec2 offset(0.0f, textOffsetY);
        if (g.LogEnabled)
            LogSetNextTextDecoration("[", "]");
        RenderTextClipped(laid.rect.Min + style.FramePadding + offset, laid.rect.Max - style.FramePadding + offset,
                          labels[i], nullptr, nullptr, style.ButtonTextAlign, &laid.rect);
        EndDisabled();
        if (i + 1 < count)
            window->DrawList->AddRectFilled(ImVec2(laid.rect.Max.x, laid.rect.Min.y + 4.0f),
                                            ImVec2(laid.rect.Max.x + style.FrameBorderSize, laid.rect.Max.y - 4.0f),
                                            GetColorU32(ImGuiCol_Border));
        all.Add(laid.rect);
    }
    if (border)
        RenderFrameBorder(all.Min, all.Max, style.FrameRounding);
    NewLine();
    return anyPressed;
}

void RenderHalfPill(const ImVec2& min, const ImVec2& max, ImU32 colour, bool left, bool border, float rounding)
{
    ImDrawList* drawList = GetWindowDrawList();
    // Only the outer side is rounded, so a left half and a right half drawn edge to edge look like
    // one pill.
    const ImDrawFlags corners = left ? ImDrawFlags_RoundCornersLeft : ImDrawFlags_RoundCornersRight;
    drawList->AddRectFilled(min, max, colour, rounding, corners);
    const float borderSize = GImGui->Style.FrameBorderSize;
    if (border && borderSize > 0.0f) {
        // The shadow outline is shifted by one pixel and drawn first, so that the real border
        // lands on top of it.
        drawList->AddRect(min + ImVec2(1, 1), max + ImVec2(1, 1), GetColorU32(ImGuiCol_BorderShadow), rounding,
                          corners, borderSize);
        drawList->AddRect(min, max, GetColorU32(ImGuiCol_Border), rounding, corners, borderSize);
    }
}

void RenderDropShadow(ImTextureID texture, float size, ImU8 opacity)
{
    ImGuiWindow* window = GetCurrentWindow();
    const ImVec2 p = window->Pos;
    const ImVec2 w = window->Size;
    const float s = size;
    ImDrawList* drawList = window->DrawList;
    // The shadow lies outside the window, where the current clip rectangle would cut it off.
    // Passing false replaces that rectangle instead of intersecting with it; the matching pop at
    // the end restores it.
    drawList->PushClipRect(p - ImVec2(s, s), p + w + ImVec2(s, s), false);
    // The tint is white with opacity in the alpha byte, so the texture keeps its own colours and
    // only fades: an opacity of 128 gives 0x80FFFFFF.
    const ImU32 tint = (ImU32(opacity) << 24) | 0xFFFFFFu;
    const float cut[4] = {0.0f, 0.333333f, 0.666666f, 1.0f};
    // The texture is split into a three by three grid. Corners keep their size while the edges
    // stretch along the window. For a window at x 100, 200 wide, with a shadow of 10, the columns
    // are cut at 90, 100, 300 and 310. The middle cell is skipped, as the window itself is there.
    const float xs[4] = {p.x - s, p.x, p.x + w.x, p.x + w.x + s};
    const float ys[4] = {p.y - s, p.y, p.y + w.y, p.y + w.y + s};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1)
                continue;
            drawList->AddImage(texture, ImVec2(xs[column], ys[row]), ImVec2(xs[column + 1], ys[row + 1]),
                               ImVec2(cut[column], cut[row]), ImVec2(cut[column + 1], cut[row + 1]), tint);
        }
    drawList->PopClipRect();
}

void RenderModernArrow(ImDrawList* drawList, const ImVec2& position, ImU32 colour, ImGuiDir direction, float scale)
{
    const float h = drawList->_Data->FontSize;
    // For a font size of 20 at scale 1, r is 8 and the centre lies 10 pixels right of and below
    // position. A right chevron then has its tip at x 13.6 and its arms begin at x 6.4, each 6.4
    // above or below the centre.
    const float r = 0.4f * h * scale;
    // Scale moves the centre vertically but not horizontally: a smaller chevron stays centred in
    // its column yet rises, and the caller has to lower it again. TreeNodeBehaviorColored does so
    // for its unframed nodes.
    const ImVec2 c = position + ImVec2(0.5f * h, 0.5f * h * scale);
    const float t = kChevronThickness;
    switch (direction) {
    case ImGuiDir_Right: {
        const ImVec2 tip = c + ImVec2(0.45f * r, 0);
        // Each stroke starts one pixel past the tip, on the side away from its far end, so the two
        // cross and the thick lines join in a filled point instead of leaving a notch.
        drawList->AddLine(tip + ImVec2(0, -1), c + ImVec2(-0.45f * r, 0.8f * r), colour, t);
        drawList->AddLine(tip + ImVec2(0, 1), c + ImVec2(-0.45f * r, -0.8f * r), colour, t);
        break;
    }
    case ImGuiDir_Left: {
        const ImVec2 tip = c + ImVec2(-0.45f * r, 0);
        drawList->AddLine(tip + ImVec2(0, -1), c + ImVec2(0.45f * r, -0.8f * r), colour, t);
        drawList->AddLine(tip + ImVec2(0, 1), c + ImVec2(0.45f * r, 0.8f * r), colour, t);
        break;
    }
    case ImGuiDir_Up: {
        const ImVec2 tip = c + ImVec2(0, -0.45f * r);
        drawList->AddLine(tip, c + ImVec2(0.8f * r, 0.45f * r), colour, t);
        drawList->AddLine(tip, c + ImVec2(-0.8f * r, 0.45f * r), colour, t);
        break;
    }
    case ImGuiDir_Down: {
        const ImVec2 tip = c + ImVec2(0, 0.45f * r);
        drawList->AddLine(tip + ImVec2(1, 0), c + ImVec2(-0.8f * r, -0.45f * r), colour, t);
        drawList->AddLine(tip + ImVec2(-1, 0), c + ImVec2(0.8f * r, -0.45f * r), colour, t);
        break;
    }
    // ImGuiDir_None and other values draw nothing.
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Coloured copies

bool SelectableColored(const char* label, KS::InputTextStyle style, bool selected, ImGuiSelectableFlags flags,
                       const ImColor& text, const ImColor& hoveredText, const ImColor& selectedText,
                       const ImColor& background, const ImColor& hoveredBackground,
                       const ImColor& selectedBackground, const ImVec2& sizeArg, bool alwaysDrawBackground)
{
    // The order matters throughout: measure, reserve layout space, widen the hit box, register the
    // item, handle input, then draw with the resulting state. The two menu functions build their
    // rows on this one and pass their colours through.
    ImGuiWindow* window = GetCurrentWindow();
    if (window->SkipItems)
        return false;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& st = g.Style;
    const SixColours colours{text, hoveredText, selectedText, background, hoveredBackground, selectedBackground};

    const ImGuiID id = window->GetID(label);
    const ImVec2 labelSize = CalcTextSize(label, nullptr, true);
    ImVec2 size(sizeArg.x != 0.0f ? sizeArg.x : labelSize.x, sizeArg.y != 0.0f ? sizeArg.y : labelSize.y);
    ImVec2 pos = window->DC.CursorPos;
    pos.y += window->DC.CurrLineTextBaseOffset;
    // The layout advances by the requested size, before the width is stretched below. A row that
    // fills the window therefore does not push the content width outwards.
    ItemSize(size, 0.0f);

    const bool spanAllColumns = (flags & ImGuiSelectableFlags_SpanAllColumns) != 0;
    const float minX = spanAllColumns ? window->ParentWorkRect.Min.x : pos.x;
    const float maxX = spanAllColumns ? window->ParentWorkRect.Max.x : window->WorkRect.Max.x;
    if (sizeArg.x == 0.0f || (flags & ImGuiSelectableFlags_SpanAvailWidth))
        size.x = ImMax(labelSize.x, maxX - minX);

    // The text box is fixed before the hit box grows, so the padding that follows leaves the label
    // where it is.
    const ImVec2 textMin = pos;
    const ImVec2 textMax(minX + size.x, pos.y + size.y);
    ImRect bb(minX, pos.y, textMax.x, textMax.y);
    // The hit box takes in the spacing around the row so that neighbouring rows meet without a
    // dead gap. A vertical spacing of 5 adds 2 above and 3 below, and the odd pixel is neither
    // lost nor counted twice.
    if ((flags & ImGuiSelectableFlags_NoPadWithHalfSpacing) == 0) {
        const float spacingX = spanAllColumns ? 0.0f : st.ItemSpacing.x;
        const float spacingY = st.ItemSpacing.y;
        const float spacingL = IM_FLOOR(spacingX * 0.5f);
        const float spacingU = IM_FLOOR(spacingY * 0.5f);
        bb.Min.x -= spacingL;
        bb.Min.y -= spacingU;
        bb.Max.x += spacingX - spacingL;
        bb.Max.y += spacingY - spacingU;
    }

    // ItemAdd tests visibility against the window's clip rectangle, which inside a column covers
    // that column alone. It is widened for that one call and must be restored before the early
    // return, or later items would be clipped wrongly.
    const float clipMinX = window->ClipRect.Min.x;
    const float clipMaxX = window->ClipRect.Max.x;
    if (spanAllColumns) {
        window->ClipRect.Min.x = window->ParentWorkRect.Min.x;
        window->ClipRect.Max.x = window->ParentWorkRect.Max.x;
    }
    const bool disabledItem = (flags & ImGuiSelectableFlags_Disabled) != 0;
    const ImGuiItemFlags itemFlags = g.CurrentItemFlags;
    // ItemAdd stores the current flags with the item, so the disabled flag has to be set by then.
    // It is put back at once, because the scope opened further down takes over from there.
    if (disabledItem)
        g.CurrentItemFlags |= ImGuiItemFlags_Disabled;
    const bool added = ItemAdd(bb, id);
    g.CurrentItemFlags = itemFlags;
    if (spanAllColumns) {
        window->ClipRect.Min.x = clipMinX;
        window->ClipRect.Max.x = clipMaxX;
    }
    if (!added)
        return false;

    const bool disabledGlobal = (g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
    // A new scope is opened only when no outer one is already active. The same condition guards
    // EndDisabled at the end, so the two have to be changed together.
    if (disabledItem && !disabledGlobal)
        BeginDisabled();
    // A row across all columns draws its highlight into the background channel, behind the
    // contents of the other cells and free of this column's clipping. The channel is popped before
    // the label is drawn, so the text stays in its own column.
    if (spanAllColumns && window->DC.CurrentColumns)
        PushColumnsBackground();
    else if (spanAllColumns && g.CurrentTable)
        TablePushBackgroundChannel();

    // With none of these flags set, ButtonBehavior falls back to its default, a press reported
    // when the mouse is released over the item it went down on.
    ImGuiButtonFlags buttonFlags = 0;
    if (flags & ImGuiSelectableFlags_NoHoldingActiveID)
        buttonFlags |= ImGuiButtonFlags_NoHoldingActiveId;
    if (flags & ImGuiSelectableFlags_SelectOnClick)
        buttonFlags |= ImGuiButtonFlags_PressedOnClick;
    if (flags & ImGuiSelectableFlags_SelectOnRelease)
        buttonFlags |= ImGuiButtonFlags_PressedOnRelease;
    if (flags & ImGuiSelectableFlags_AllowDoubleClick)
        buttonFlags |= ImGuiButtonFlags_PressedOnClickRelease | ImGuiButtonFlags_PressedOnDoubleClick;
    if (flags & ImGuiSelectableFlags_AllowItemOverlap)
        buttonFlags |= ImGuiButtonFlags_AllowItemOverlap;

    const bool wasSelected = selected;
    bool hovered = false;
    bool held = false;
    bool pressed = ButtonBehavior(bb, id, &hovered, &held, buttonFlags);
    // Moving onto the row with the keyboard or gamepad counts as a press here. The parameter
    // selected is a copy, so the caller has to store the new selection when this returns true.
    if ((flags & ImGuiSelectableFlags_SelectOnNav) && g.NavJustMovedToId == id &&
        g.NavJustMovedToFocusScopeId == window->DC.NavFocusScopeIdCurrent)
        selected = pressed = true;
    // Makes the pressed or hovered row the starting point for keyboard navigation. The rectangle
    // is stored relative to the window, so it stays right when the window moves. The highlight is
    // hidden because the mouse made the choice.
    if (pressed || (hovered && (flags & ImGuiSelectableFlags_SetNavIdOnHover))) {
        if (!g.NavDisableMouseHover && g.NavWindow == window && g.NavLayer == window->DC.NavLayerCurrent) {
            SetNavID(id, window->DC.NavLayerCurrent, window->DC.NavFocusScopeIdCurrent,
                     ImRect(bb.Min - window->Pos, bb.Max - window->Pos));
            g.NavDisableHighlight = true;
        }
    }
    if (pressed)
        MarkItemEdited(id);
    if (flags & ImGuiSelectableFlags_AllowItemOverlap)
        SetItemAllowOverlap();
    if (selected != wasSelected)
        g.LastItemData.StatusFlags |= ImGuiItemStatusFlags_ToggledSelection;
    if (held && (flags & ImGuiSelectableFlags_DrawHoveredWhenHeld))
        hovered = true;

    // The plain background colour is seen only with alwaysDrawBackground; without it, a row
    // neither hovered nor selected has no fill.
    if (alwaysDrawBackground || hovered || selected)
        RenderFrame(bb.Min, bb.Max, colours.Background(hovered, selected), false, 8.0f);
    RenderNavHighlight(bb, id, ImGuiNavHighlightFlags_TypeThin | ImGuiNavHighlightFlags_NoRounding);
    if (spanAllColumns && window->DC.CurrentColumns)
        PopColumnsBackground();
    else if (spanAllColumns && g.CurrentTable)
        TablePopBackgroundChannel();

    PushStyleColor(ImGuiCol_Text, ImColor(colours.Text(hovered, selected)).Value);
    // The last argument is the plain text colour whatever the row's state, so a bubble label keeps
    // its colours under the pointer while the other styles follow the colour pushed above.
    RenderStyledLabel(style, textMin, textMax, label, &labelSize, st.SelectableTextAlign, &bb, text.Value);
    PopStyleColor();

    // A press inside a popup closes it, which is how choosing a menu item dismisses its menu.
    // BeginMenuColored passes the flag that prevents this, since opening a submenu must leave its
    // parent open.
    if (pressed && (window->Flags & ImGuiWindowFlags_Popup) && !(flags & ImGuiSelectableFlags_DontClosePopups) &&
        !(g.LastItemData.InFlags & ImGuiItemFlags_SelectableDontClosePopup))
        CloseCurrentPopup();
    if (disabledItem && !disabledGlobal)
        EndDisabled();
    return pressed;
}

bool TreeNodeColored(const char* label, const ImColor& text, const ImColor& hoveredText, const ImColor& selectedText,
                     const ImColor& background, const ImColor& hoveredBackground, const ImColor& selectedBackground,
                     ImGuiTreeNodeFlags flags)
{
    ImGuiWindow* window = GetCurrentWindow();
    if (window->SkipItems)
        return false;
    // The one label gives both the ID and the shown text. A null end makes the callee stop the
    // visible part at "##".
    return TreeNodeBehaviorColored(window->GetID(label), text, hoveredText, selectedText, background,
                                   hoveredBackground, selectedBackground, flags, label, nullptr);
}

bool TreeNodeBehaviorColored(ImGuiID id, const ImColor& text, const ImColor& hoveredText,
                             const ImColor& selectedText, const ImColor& background,
                             const ImColor& hoveredBackground, const ImColor& selectedBackground,
                             ImGuiTreeNodeFlags flags, const char* label, const char* labelEnd)
{
    // The result is the open state, not whether the node was clicked. When it is true and
    // NoTreePushOnOpen is not set, the node's ID and indent have been pushed, and the caller owes
    // a TreePop.
    ImGuiWindow* window = GetCurrentWindow();
    if (window->SkipItems)
        return false;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    const SixColours colours{text, hoveredText, selectedText, background, hoveredBackground, selectedBackground};
    const bool framed = (flags & ImGuiTreeNodeFlags_Framed) != 0;
    const ImVec2 padding = (framed || (flags & ImGuiTreeNodeFlags_FramePadding))
                               ? style.FramePadding
                               : ImVec2(style.FramePadding.x, ImMin(window->DC.CurrLineTextBaseOffset, style.FramePadding.y));
    if (labelEnd == nullptr)
        labelEnd = FindRenderedTextEnd(label);
    const ImVec2 labelSize = CalcTextSize(label, labelEnd, false);

    // With a font of 13 and a padding of 3, a framed node is 13 + 6 = 19 high. An unframed node
    // that starts a line has no padding and is 13 high, but it grows to match a taller item
    // already on its line.
    const float frameHeight = ImMax(ImMin(window->DC.CurrLineSize.y, g.FontSize + style.FramePadding.y * 2.0f),
                                    labelSize.y + padding.y * 2.0f);
    ImRect frame;
    frame.Min.x = (flags & ImGuiTreeNodeFlags_SpanFullWidth) ? window->WorkRect.Min.x : window->DC.CursorPos.x;
    frame.Min.y = window->DC.CursorPos.y;
    frame.Max.x = window->WorkRect.Max.x;
    frame.Max.y = window->DC.CursorPos.y + frameHeight;
    if (framed) {
        // Framed nodes reach into the window's padding on both sides. A padding of 8 moves the
        // left edge out by 3 and the right edge by 4.
        frame.Min.x -= IM_FLOOR(window->WindowPadding.x * 0.5f - 1.0f);
        frame.Max.x += IM_FLOOR(window->WindowPadding.x * 0.5f);
    }
    // The room for the arrow before the label: with a font of 13 and a padding of 4, the label
    // starts 25 pixels in when framed and 21 when not.
    const float textOffsetX = g.FontSize + (framed ? padding.x * 3.0f : padding.x * 2.0f);
    const float textOffsetY = ImMax(padding.y, window->DC.CurrLineTextBaseOffset);
    const float textWidth = g.FontSize + (labelSize.x > 0.0f ? labelSize.x + padding.x * 2.0f : 0.0f);
    ImVec2 textPos(window->DC.CursorPos.x + textOffsetX, window->DC.CursorPos.y + textOffsetY);
    ItemSize(ImVec2(textWidth, frameHeight), padding.y);

    // Without a frame or a span flag, only the arrow, the label and a little space after it
    // respond to the mouse, so widgets placed further right on the same line stay usable. The
    // highlight is still drawn over the full frame.
    ImRect interact = frame;
    if (!framed && (flags & (ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_SpanFullWidth)) == 0)
        interact.Max.x = frame.Min.x + textWidth + style.ItemSpacing.x * 2.0f;

    const bool leaf = (flags & ImGuiTreeNodeFlags_Leaf) != 0;
    // The open state lives in the window's storage under this ID, so a node whose label or ID
    // changes loses it and falls back to its default.
    bool open = TreeNodeBehaviorIsOpen(id, flags);
    if (open && !g.NavIdIsAlive && (flags & ImGuiTreeNodeFlags_NavLeftJumpsBackHere) &&
        !(flags & ImGuiTreeNodeFlags_NoTreePushOnOpen))
        window->DC.TreeJumpToParentOnPopMask |= (1 << window->DC.TreeDepth);

    const bool added = ItemAdd(interact, id);
    // The drawn frame can be wider than the area that responds, so it is recorded separately for
    // code that asks for the item's visible rectangle.
    g.LastItemData.StatusFlags |= ImGuiItemStatusFlags_HasDisplayRect;
    g.LastItemData.DisplayRect = frame;
    if (!added) {
        // A node scrolled out of view must still push when open: its children may be visible, and
        // the caller pops on a true result whether or not the node was drawn.
        if (open && !(flags & ImGuiTreeNodeFlags_NoTreePushOnOpen))
            TreePushOverrideID(id);
        return open;
    }

    ImGuiButtonFlags buttonFlags = ImGuiButtonFlags_None;
    if (flags & ImGuiTreeNodeFlags_AllowItemOverlap)
        buttonFlags |= ImGuiButtonFlags_AllowItemOverlap;
    if (!leaf)
        buttonFlags |= ImGuiButtonFlags_PressedOnDragDropHold;
    const float arrowX1 = (textPos.x - textOffsetX) - style.TouchExtraPadding.x;
    const float arrowX2 = (textPos.x - textOffsetX) + (g.FontSize + padding.x * 2.0f) + style.TouchExtraPadding.x;
    // Only x is compared here, since ButtonBehavior tests the pointer against the whole rectangle.
    // The arrow reacts as soon as the mouse goes down, while the label waits for a release or a
    // double click, which leaves room for selecting or dragging it.
    const bool overArrow = g.IO.MousePos.x >= arrowX1 && g.IO.MousePos.x < arrowX2;
    if (window != g.HoveredWindow || !overArrow)
        buttonFlags |= ImGuiButtonFlags_NoKeyModifiers;
    if (overArrow)
        buttonFlags |= ImGuiButtonFlags_PressedOnClick;
    else if (flags & ImGuiTreeNodeFlags_OpenOnDoubleClick)
        buttonFlags |= ImGuiButtonFlags_PressedOnClickRelease | ImGuiButtonFlags_PressedOnDoubleClick;
    else
        buttonFlags |= ImGuiButtonFlags_PressedOnClickRelease;

    const bool selected = (flags & ImGuiTreeNodeFlags_Selected) != 0;
    bool hovered = false;
    bool held = false;
    const bool pressed = ButtonBehavior(interact, id, &hovered, &held, buttonFlags);
    // A leaf can be pressed but never toggles. For other nodes, a press toggles anywhere if no
    // open flag is set. OpenOnArrow limits it to the arrow and OpenOnDoubleClick to a double
    // click; with both set, either works.
    if (!leaf) {
        bool toggled = false;
        if (pressed && g.DragDropHoldJustPressedId != id) {
            if ((flags & (ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick)) == 0 ||
                g.NavActivateId == id)
                toggled = true;
            if (flags & ImGuiTreeNodeFlags_OpenOnArrow)
                toggled |= overArrow && !g.NavDisableMouseHover;
            if ((flags & ImGuiTreeNodeFlags_OpenOnDoubleClick) && g.IO.MouseDoubleClicked[0])
                toggled = true;
        } else if (pressed && g.DragDropHoldJustPressedId == id && !open) {
            // Holding a dragged item over a closed node opens it. An open node is left alone, so a
            // drag cannot close the branch it is heading for.
            toggled = true;
        }
        // The left key closes an open node and the right key opens a closed one. The pending move
        // is cancelled so that the same key does not also carry the focus elsewhere.
        if (g.NavId == id && g.NavMoveDir == ImGuiDir_Left && open) {
            toggled = true;
            NavMoveRequestCancel();
        }
        if (g.NavId == id && g.NavMoveDir == ImGuiDir_Right && !open) {
            toggled = true;
            NavMoveRequestCancel();
        }
        if (toggled) {
            open = !open;
            window->DC.StateStorage->SetInt(id, open);
            g.LastItemData.StatusFlags |= ImGuiItemStatusFlags_ToggledOpen;
        }
    }
    if (flags & ImGuiTreeNodeFlags_AllowItemOverlap)
        SetItemAllowOverlap();

    // Read before the label's colour is pushed, so the arrow or bullet keeps the theme's text
    // colour while the label follows the caller's six colours.
    const ImU32 arrowColour = GetColorU32(ImGuiCol_Text);
    const ImGuiDir arrowDir = !open ? ImGuiDir_Right
                              : (flags & KS::kTreeNodeUpsideDownArrow) ? ImGuiDir_Up
                                                                        : ImGuiDir_Down;
    PushStyleColor(ImGuiCol_Text, ImColor(colours.Text(hovered, selected)).Value);
    // A framed node always has its background filled; an unframed one gets a fill only while
    // hovered or selected.
    if (framed) {
        RenderFrame(frame.Min, frame.Max, colours.Background(hovered, selected), true, style.FrameRounding);
        RenderNavHighlight(frame, id, ImGuiNavHighlightFlags_TypeThin);
        if (flags & ImGuiTreeNodeFlags_Bullet)
            RenderBullet(window->DrawList, ImVec2(textPos.x - textOffsetX * 0.6f, textPos.y + g.FontSize * 0.5f),
                         arrowColour);
        else if (!leaf)
            RenderModernArrow(window->DrawList, ImVec2(textPos.x - textOffsetX + padding.x, textPos.y), arrowColour,
                              arrowDir, 1.0f);
        else
            textPos.x -= textOffsetX;
        // Narrows only the box that clips the label, as the background is already drawn. With a
        // font of 13 and a padding of 4, 17 pixels stay free for the button.
        if (flags & ImGuiTreeNodeFlags_ClipLabelForTrailingButton)
            frame.Max.x -= g.FontSize + style.FramePadding.x;
        if (g.LogEnabled)
            LogSetNextTextDecoration("###", "###");
        RenderTextClipped(textPos, frame.Max, label, labelEnd, &labelSize);
    } else {
        if (hovered || selected) {
            RenderFrame(frame.Min, frame.Max, colours.Background(hovered, selected), false, 0.0f);
            RenderNavHighlight(frame, id, ImGuiNavHighlightFlags_TypeThin);
        }
        // The unframed arrow is drawn at 0.7 scale, which raises its centre to 0.35 of the font
        // size. Lowering it by 0.15 brings it back to the middle: with a font of 20, 7 + 3 = 10.
        if (flags & ImGuiTreeNodeFlags_Bullet)
            RenderBullet(window->DrawList, ImVec2(textPos.x - textOffsetX * 0.5f, textPos.y + g.FontSize * 0.5f),
                         arrowColour);
        else if (!leaf)
            RenderModernArrow(window->DrawList,
                              ImVec2(textPos.x - textOffsetX + padding.x, textPos.y + g.FontSize * 0.15f),
                              arrowColour, arrowDir, 0.7f);
        if (g.LogEnabled)
            LogSetNextTextDecoration(">", nullptr);
        RenderText(textPos, label, labelEnd, false);
    }
    PopStyleColor();
    if (open && !(flags & ImGuiTreeNodeFlags_NoTreePushOnOpen))
        TreePushOverrideID(id);
    return open;
}

namespace {

// Whether a menu of this window's set is open: a menu bar keeps its menus
// open while the pointer moves between them.
bool MenuSetIsOpen(ImGuiWindow* window)
{
    ImGuiContext& g = *GImGui;
    // The number of popups being submitted is also the index of the next deeper open one, whose
    // opener is compared with the current ID scope. Call this before PushID, which changes that
    // scope. Inside a popup the answer is always false, so only menu bars get this behaviour.
    return !(window->Flags & ImGuiWindowFlags_Popup) && g.OpenPopupStack.Size > g.BeginPopupStack.Size &&
           g.OpenPopupStack[g.BeginPopupStack.Size].OpenParentId == window->IDStack.back();
}

} // namespace

bool MenuItemColored(const char* label, const ImColor& text, const ImColor& hoveredText, const ImColor& selectedText,
                     const ImColor& background, const ImColor& hoveredBackground,
                     const ImColor& selectedBackground, const char* icon, const char* shortcut, bool selected,
                     bool enabled)
{
    ImGuiWindow* window = GetCurrentWindow();
    if (window->SkipItems)
        return false;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    const ImVec2 pos = window->DC.CursorPos;
    const ImVec2 labelSize = CalcTextSize(label, nullptr, true);
    const bool menuSetOpen = MenuSetIsOpen(window);
    ImGuiWindow* navWindow = g.NavWindow;
    // While a menu is open the navigation focus sits in its popup, and SelectableColored moves the
    // focus to a hovered row only if this window has it. The window is lent the focus for the row
    // and the old value is put back at the end.
    if (menuSetOpen)
        g.NavWindow = window;

    PushID(label);
    if (!enabled)
        BeginDisabled();
    const ImGuiSelectableFlags flags = ImGuiSelectableFlags_SelectOnRelease | ImGuiSelectableFlags_SetNavIdOnHover;
    const ImGuiMenuColumns& offsets = window->DC.MenuColumns;
    bool pressed;
    if (window->DC.LayoutType == ImGuiLayoutType_Horizontal) {
        // In a menu bar the spacing is doubled for this one row so that its hit box is wider. With
        // a spacing of 8 the cursor goes 4 forward, the row is padded by 16 in all, and the cursor
        // goes 4 back afterwards.
        window->DC.CursorPos.x += IM_FLOOR(style.ItemSpacing.x * 0.5f);
        PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(style.ItemSpacing.x * 2.0f, style.ItemSpacing.y));
        pressed = SelectableColored("", KS::kInputTextPlain, selected, flags, text, hoveredText, selectedText,
                                    background, hoveredBackground, selectedBackground, ImVec2(labelSize.x, 0.0f));
        PopStyleVar();
        RenderText(pos + ImVec2(offsets.OffsetLabel, 0.0f), label);
        window->DC.CursorPos.x += IM_FLOOR(style.ItemSpacing.x * -0.5f);
    } else {
        const float iconWidth = (icon && icon[0]) ? CalcTextSize(icon).x : 0.0f;
        const float shortcutWidth = (shortcut && shortcut[0]) ? CalcTextSize(shortcut).x : 0.0f;
        const float markWidth = IM_FLOOR(g.FontSize * 1.2f);
        // Declares this row's widths and returns the width the menu needs so far. The offsets used
        // below come from the widths gathered in the previous frame, which is how icons, labels
        // and shortcuts line up across rows of different length.
        const float minWidth = window->DC.MenuColumns.DeclColumns(iconWidth, labelSize.x, shortcutWidth, markWidth);
        // Width beyond the minimum goes in front of the shortcut and the tick, which keeps them at
        // the right edge. With 150 available and 120 needed, both move right by 30.
        const float stretch = ImMax(0.0f, GetContentRegionAvail().x - minWidth);
        // The selected state is not passed on here: in a vertical menu it appears as a tick and
        // not as a highlighted row, unlike in the menu bar branch above.
        pressed = SelectableColored("", KS::kInputTextPlain, false, flags | ImGuiSelectableFlags_SpanAvailWidth, text,
                                    hoveredText, selectedText, background, hoveredBackground, selectedBackground,
                                    ImVec2(minWidth, 0.0f));
        const bool hovered = enabled && IsItemHovered();
        const ImU32 labelColour = ImU32(hovered ? hoveredText : text);
        window->DrawList->AddText(pos + ImVec2(offsets.OffsetLabel, 0.0f), labelColour, label,
                                  FindRenderedTextEnd(label));
        if (iconWidth > 0.0f)
            window->DrawList->AddText(pos + ImVec2(offsets.OffsetIcon, 0.0f), labelColour, icon);
        if (shortcutWidth > 0.0f) {
            PushStyleColor(ImGuiCol_Text, style.Colors[ImGuiCol_TextDisabled]);
            RenderText(pos + ImVec2(offsets.OffsetShortcut + stretch, 0.0f), shortcut, nullptr, false);
            PopStyleColor();
        }
        if (selected)
            RenderCheckMark(window->DrawList,
                            pos + ImVec2(offsets.OffsetMark + stretch + g.FontSize * 0.4f, g.FontSize * 0.134f * 0.5f),
                            labelColour, g.FontSize * 0.866f);
    }
    if (!enabled)
        EndDisabled();
    PopID();
    if (menuSetOpen)
        g.NavWindow = navWindow;
    return pressed;
}

bool BeginMenuColored(const char* label, const ImColor& text, const ImColor& hoveredText,
                      const ImColor& selectedText, const ImColor& background, const ImColor& hoveredBackground,
                      const ImColor& selectedBackground, const char* icon, bool enabled)
{
    ImGuiWindow* window = GetCurrentWindow();
    if (window->SkipItems)
        return false;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    const ImGuiID id = window->GetID(label);
    // Asked by ID before the ID scope is pushed, since the popup is opened and begun under this
    // same ID. As with ImGui's BeginMenu, the caller owes an EndMenu only when the function
    // returns true.
    bool menuOpen = IsPopupOpen(id, ImGuiPopupFlags_None);

    ImGuiWindowFlags menuFlags = ImGuiWindowFlags_ChildMenu | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoTitleBar |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNavFocus;
    // A menu opened from a popup or another menu becomes a child window of it, while one opened
    // straight from a menu bar does not.
    if (window->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_ChildMenu))
        menuFlags |= ImGuiWindowFlags_ChildWindow;

    // A menu of the same name begun again this frame appends to it.
    if (g.MenusIdSubmittedThisFrame.contains(id)) {
        // The second call only begins the popup again and draws no second row. If the menu is
        // closed, settings queued for the next window are dropped so that they do not land on an
        // unrelated one.
        if (menuOpen)
            menuOpen = BeginPopupEx(id, menuFlags);
        else
            g.NextWindowData.ClearFlags();
        return menuOpen;
    }
    g.MenusIdSubmittedThisFrame.push_back(id);

    const ImVec2 labelSize = CalcTextSize(label, nullptr, true);
    const bool menuSetOpen = MenuSetIsOpen(window);
    ImGuiWindow* navWindow = g.NavWindow;
    if (menuSetOpen)
        g.NavWindow = window;

    ImVec2 popupPos;
    const ImVec2 pos = window->DC.CursorPos;
    PushID(label);
    if (!enabled)
        BeginDisabled();
    const ImGuiMenuColumns& offsets = window->DC.MenuColumns;
    // The row reacts when the mouse goes down and does not stay active, so the button can be held,
    // dragged into the new menu and released on an item. Pressing the row leaves the surrounding
    // popup open.
    const ImGuiSelectableFlags selectableFlags = ImGuiSelectableFlags_NoHoldingActiveID |
                                                 ImGuiSelectableFlags_SelectOnClick |
                                                 ImGuiSelectableFlags_DontClosePopups;
    bool pressed;
    bool hovered;
    if (window->DC.LayoutType == ImGuiLayoutType_Horizontal) {
        // The cursor of a menu bar sits one frame padding below the top of the bar, so taking that
        // off and adding the bar's height gives its bottom edge: 103 - 3 + 19 = 119.
        popupPos = ImVec2(pos.x - 1.0f - IM_FLOOR(style.ItemSpacing.x * 0.5f), pos.y - style.FramePadding.y + window->MenuBarHeight());
        window->DC.CursorPos.x += IM_FLOOR(style.ItemSpacing.x * 0.5f);
        PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(style.ItemSpacing.x * 2.0f, style.ItemSpacing.y));
        pressed = SelectableColored("", KS::kInputTextPlain, menuOpen, selectableFlags, text, hoveredText,
                                    selectedText, background, hoveredBackground, selectedBackground,
                                    ImVec2(labelSize.x, 0.0f));
        hovered = enabled && IsItemHovered();
        PopStyleVar();
        window->DrawList->AddText(pos + ImVec2(offsets.OffsetLabel, 0.0f),
                                  ImU32(menuOpen ? selectedText : hovered ? hoveredText : text), label,
                                  FindRenderedTextEnd(label));
        window->DC.CursorPos.x += IM_FLOOR(style.ItemSpacing.x * -0.5f);
    } else {
        // Raised by the window padding so that the first row of the submenu lines up with the row
        // that opens it.
        popupPos = ImVec2(pos.x, pos.y - style.WindowPadding.y);
        const float iconWidth = (icon && icon[0]) ? CalcTextSize(icon).x : 0.0f;
        const float markWidth = IM_FLOOR(g.FontSize * 1.2f);
        const float minWidth = window->DC.MenuColumns.DeclColumns(iconWidth, labelSize.x, 0.0f, markWidth);
        const float stretch = ImMax(0.0f, GetContentRegionAvail().x - minWidth);
        pressed = SelectableColored("", KS::kInputTextPlain, menuOpen,
                                    selectableFlags | ImGuiSelectableFlags_SpanAvailWidth, text, hoveredText,
                                    selectedText, background, hoveredBackground, selectedBackground,
                                    ImVec2(minWidth, 0.0f));
        hovered = enabled && IsItemHovered();
        const ImU32 labelColour = ImU32(menuOpen ? selectedText : hovered ? hoveredText : text);
        window->DrawList->AddText(pos + ImVec2(offsets.OffsetLabel, 0.0f), labelColour, label,
                                  FindRenderedTextEnd(label));
        if (iconWidth > 0.0f)
            window->DrawList->AddText(pos + ImVec2(offsets.OffsetIcon, 0.0f), labelColour, icon);
        RenderModernArrow(window->DrawList, pos + ImVec2(offsets.OffsetMark + stretch + g.FontSize * 0.30f, 0.0f),
                          GetColorU32(ImGuiCol_Text), ImGuiDir_Right, 1.0f);
    }
    if (!enabled)
        EndDisabled();
    hovered = hovered || (enabled && g.HoveredId == id);
    if (menuSetOpen)
        g.NavWindow = navWindow;

    // The branches below only record what is wanted; closing and opening happen afterwards in one
    // place, with the disabled check in between able to force a close.
    bool wantOpen = false;
    bool wantClose = false;
    if (window->DC.LayoutType == ImGuiLayoutType_Vertical) {
        // Moving towards an open child menu keeps it open across the rows in
        // between: the pointer stays inside the triangle to the child's near edge.
        bool movingTowardChild = false;
        ImGuiWindow* child = nullptr;
        if (g.BeginPopupStack.Size < g.OpenPopupStack.Size &&
            g.OpenPopupStack[g.BeginPopupStack.Size].OpenParentId == window->IDStack.back())
            child = g.OpenPopupStack[g.BeginPopupStack.Size].Window;
        if (g.HoveredWindow == window && child != nullptr && !(window->Flags & ImGuiWindowFlags_MenuBar)) {
            const ImRect childRect = child->Rect();
            const ImVec2 a = g.IO.MousePos - g.IO.MouseDelta;
            const float refX = window->Pos.x < child->Pos.x ? childRect.Min.x : childRect.Max.x;
            ImVec2 b(refX, childRect.Min.y);
            ImVec2 c(refX, childRect.Max.y);
            const float extra = ImClamp(ImFabs(a.x - b.x) * 0.3f, 5.0f, 30.0f);
            a.x < b.x ? b.x += -0.5f : b.x += 0.5f;
            b.y += -extra;
            c.y += extra;
            a.x < c.x ? c.x += -0.5f : c.x += 0.5f;
            movingTowardChild = ImTriangleContainsPoint(a, b, c, g.IO.MousePos);
        }
        if (menuOpen && !hovered && g.HoveredWindow == window && g.HoveredIdPreviousFrame != 0 &&
            g.HoveredIdPreviousFrame != id && !movingTowardChild)
            wantClose = true;
        if (!menuOpen && pressed)
            wantOpen = true;
        else if (!menuOpen && hovered && !movingTowardChild)
            wantOpen = true;
        // The right key opens the submenu of the focused row, and the move is cancelled so that it
        // does not also shift the focus.
        if (g.NavId == id && g.NavMoveDir == ImGuiDir_Right) {
            wantOpen = true;
            NavMoveRequestCancel();
        }
    } else {
        // In a menu bar the first menu needs a click. Once one is open, hovering a neighbour is
        // enough to switch to it, and clicking the open menu again closes it.
        if (menuOpen && pressed && menuSetOpen) {
            wantClose = true;
            // Clearing menuOpen as well keeps the popup from being begun further down in the same
            // call that closes it.
            wantOpen = menuOpen = false;
        } else if (pressed || (hovered && menuSetOpen && !menuOpen)) {
            wantOpen = true;
        } else if (g.NavId == id && g.NavMoveDir == ImGuiDir_Down) {
            wantOpen = true;
            NavMoveRequestCancel();
        }
    }
    // A menu that becomes disabled while it is open is closed on the same call.
    if (!enabled)
        wantClose = true;
    if (wantClose && IsPopupOpen(id, ImGuiPopupFlags_None))
        ClosePopupToLevel(g.BeginPopupStack.Size, true);
    // Has to come before the OpenPopup calls below: they hash the label in the current scope, and
    // only outside the pushed one does that give the ID that BeginPopupEx and IsPopupOpen use.
    PopID();

    // Another popup still occupies this level. OpenPopup takes its place, but this menu is begun
    // only on a later frame, so two menus do not share one level within a frame.
    if (!menuOpen && wantOpen && g.OpenPopupStack.Size > g.BeginPopupStack.Size) {
        OpenPopup(label);
        return false;
    }
    menuOpen |= wantOpen;
    if (wantOpen)
        OpenPopup(label);
    if (menuOpen) {
        SetNextWindowPos(popupPos, ImGuiCond_Always);
        // A submenu is a child window and would take the child rounding, so the popup rounding is
        // lent to it just for the Begin call, which reads the value.
        PushStyleVar(ImGuiStyleVar_ChildRounding, style.PopupRounding);
        menuOpen = BeginPopupEx(id, menuFlags);
        PopStyleVar();
    } else {
        // With no window begun, a position or size queued by the caller would otherwise pass to
        // the next window.
        g.NextWindowData.ClearFlags();
    }
    return menuOpen;
}

bool ActiveInputTextCanUndo()
{
    const ImGuiContext& g = *GImGui;
    const ImGuiInputTextState& state = g.InputTextState;
    // ImGui keeps the text state after a field is left, so the ID must match the active item or
    // the answer would be about an earlier field. undo_point counts the stored undo steps, and
    // zero means there is nothing to undo.
    return g.ActiveId != 0 && state.ID == g.ActiveId && state.Stb.undostate.undo_point > 0;
}

bool ActiveInputTextCanRedo()
{
    const ImGuiContext& g = *GImGui;
    const ImGuiInputTextState& state = g.InputTextState;
    // Redo steps are stored from the end of the same fixed array downwards, so redo_point equals
    // the array's size when there are none and falls with each undo.
    return g.ActiveId != 0 && state.ID == g.ActiveId && state.Stb.undostate.redo_point < STB_TEXTEDIT_UNDOSTATECOUNT;
}

} // namespace ImGui
