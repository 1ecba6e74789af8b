// ImVec2 arithmetic from imgui_internal.h.
#define IMGUI_DEFINE_MATH_OPERATORS
#include "widgets/imgui_kestrine.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <map>
#include <string>

#include "shell/EditorColors.h"
#include "widgets/StringInput.h"

namespace {

// Type-ahead: one word shared by every combo, owned by the last label that asked.
float sTypeaheadTime = 0.0f;
// Compared by content, so two combos with the same label text share one word.
std::string sCurrentTypeaheadLabel;
// Keeps the case as typed; GetTypeaheadIndex lowers both sides when it compares.
std::string sCurrentWord;

// Per modern combo popup: the selected index the popup scroll was last set
// for while the popup hung from the top of the allowed area; -1 for none.
std::map<ImGuiID, int> sLastSelectedMap;

// Seconds without an accepted character after which the next one starts a new word.
constexpr float kTypeaheadPause = 0.5f;
// Pixels a popup cut by the edge of the allowed area still asks for, unless its list or the area
// is shorter.
constexpr float kMinimumListHeight = 200.0f;
constexpr const char* kCheckGlyph = "\xef\x80\x8c"; // U+F00C
// Bytes including the terminator, shared by the text input, its label and each list row.
constexpr size_t kEditBufferSize = 256;

// Distance from the top of one row to the top of the next: a font size of 16 and a spacing of 4
// give 20.
float RowPitch()
{
    const ImGuiContext& g = *GImGui;
    return g.FontSize + g.Style.ItemSpacing.y;
}

// ImGui's maximum popup height for k rows; unbounded for a negative k.
float ListHeight(int rows)
{
    if (rows < 0)
        return FLT_MAX;
    const ImGuiStyle& style = GImGui->Style;
    // The last row has no spacing after it, so one spacing comes off. With a padding of 8, a font
    // size of 16 and a spacing of 4, five rows need 16 + 100 - 4 = 112.
    return 2.0f * style.WindowPadding.y + rows * RowPitch() - style.ItemSpacing.y;
}

// Tab or Enter: focus goes back to the combo's window, nothing stays active.
void CloseComboPopups()
{
    ImGuiContext& g = *GImGui;
    ImGui::ClosePopupsOverWindow(g.CurrentWindow, true);
    // Ends a text input in progress too, so EditableCombo no longer sees the field as being edited
    // in the next frame.
    ImGui::ClearActiveID();
    g.HoveredId = 0;
}

// The part shared by both editable combos: double click turns the field into
// a text input; typed text picks the last item beginning with it. False when
// the field is not being edited; *changed then stays.
bool EditComboText(int* current, const char* const* items, int count, bool editing, ImGuiID inputId,
                   const char* inputLabel, char* buffer, bool* changedOut)
{
    // Runs after the popup has ended: the combo's window must be current again and the combo the
    // last item, because the hover test and the input's rectangle both come from that item.
    ImGuiContext& g = *GImGui;
    bool startNow = false;
    // The first click of the double click opened the popup, which blocks the field.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup) &&
        ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        ImGui::SetActiveID(inputId, g.CurrentWindow);
        ImGui::SetHoveredID(inputId);
        // The input starts as keyboard navigation would start it, whatever the pointer hovers.
        g.NavActivateInputId = inputId;
        // Lets the input appear in the same frame as the double click, before the caller's editing
        // flag can be true.
        startNow = true;
    }
    if (!editing && !startNow)
        return false;
    // The input is laid out over the combo and moves the layout cursor; putting the cursor back
    // keeps the next widget where the combo left it.
    const ImVec2 cursor = ImGui::GetCursorPos();
    // The combo has already drawn its own border around the field.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    const ImRect field = g.LastItemData.Rect;
    const bool changed = ImGui::TempInputText(field, inputId, inputLabel, buffer, int(kEditBufferSize), 0);
    ImGui::PopStyleVar();
    ImGui::SetCursorPos(cursor);
    if (changed) {
        // Taken before the loop because a match overwrites the buffer. Later items are still
        // compared over the typed length only: with Red, Green and Grey, typing "gr" first copies
        // Green, then Grey matches the same two characters and index 2 wins.
        const size_t length = strlen(buffer);
        for (int i = 0; i < count; ++i)
            if (items[i] != nullptr && strlen(items[i]) >= length && ImStrnicmp(items[i], buffer, length) == 0) {
                ImStrncpy(buffer, items[i], kEditBufferSize);
                *current = i;
            }
    }
    if (ImGui::IsKeyPressedMap(ImGuiKey_Tab) || ImGui::IsKeyPressedMap(ImGuiKey_Enter))
        CloseComboPopups();
    *changedOut = changed;
    return true;
}

// Up and Down with wrap; false when neither was pressed.
bool WrapArrowKeys(int* current, int count)
{
    // With three items, Down from 2 gives 3 and wraps to 0, and Up from 0 gives -1 and wraps to 2.
    // From -1, no selection, Down picks the first item and Up the last.
    bool moved = false;
    if (ImGui::IsKeyPressedMap(ImGuiKey_UpArrow, true)) {
        --*current;
        moved = true;
    }
    if (ImGui::IsKeyPressedMap(ImGuiKey_DownArrow, true)) {
        ++*current;
        moved = true;
    }
    // The index is brought into range only after a key moved it; without a key press a non-empty
    // list leaves it alone. An empty list forces -1 in either case.
    if (moved && count > 0) {
        if (*current < 0)
            *current = count - 1;
        else if (*current >= count)
            *current = 0;
    } else if (count <= 0) {
        *current = -1;
    }
    return moved;
}

} // namespace

// Also forgets the popup scroll positions, so a popup hanging from the top of the area scrolls to
// its selected row again.
void ResetTypeahead()
{
    sTypeaheadTime = 0.0f;
    sCurrentTypeaheadLabel.clear();
    sCurrentWord.clear();
    sLastSelectedMap.clear();
}

// Meant to be called once a frame for the open combo, since each call adds a whole frame time to
// the pause; the clock stands still while no combo asks. Returns the item sharing the longest
// beginning with the typed word, or -1 if there is no word, no item or no shared first character.
int GetTypeaheadIndex(const char* label, const char* const* items, int count)
{
    ImGuiIO& io = ImGui::GetIO();
    sTypeaheadTime += io.DeltaTime;
    // Checked before this frame's characters are read, so a key pressed after the pause becomes
    // the first letter of the new word instead of being dropped with the old one.
    if (sCurrentTypeaheadLabel != label || sTypeaheadTime > kTypeaheadPause) {
        sTypeaheadTime = 0.0f;
        sCurrentWord.clear();
    }
    sCurrentTypeaheadLabel = label;

    // Tells the application that the keyboard is in use, so typed letters need not act as its
    // shortcuts as well.
    io.WantTextInput = true;
    ImGui::CaptureKeyboardFromApp(true);
    for (const ImWchar c : io.InputQueueCharacters) {
        if (c == 0)
            break;
        // The limit of 128 comes first because isalnum is only defined for values that fit an
        // unsigned char. Other characters neither join the word nor restart the pause.
        if (c < 128 && (isalnum(int(c)) || c == ' ')) {
            sCurrentWord.push_back(char(c));
            sTypeaheadTime = 0.0f;
        }
    }
    if (sCurrentWord.empty() || count <= 0)
        return -1;
    // An item need not match the whole word. For "car", Cat shares two characters and Car three,
    // so Car wins; for "cx" both share one and the earlier item stays, because only a longer match
    // replaces the best.
    int best = -1;
    size_t bestShared = 0;
    for (int i = 0; i < count; ++i) {
        if (items[i] == nullptr)
            continue;
        size_t shared = 0;
        while (shared < sCurrentWord.size() && items[i][shared] != '\0' &&
               tolower(static_cast<unsigned char>(items[i][shared])) ==
                   tolower(static_cast<unsigned char>(sCurrentWord[shared])))
            ++shared;
        if (shared > bestShared) {
            bestShared = shared;
            best = i;
        }
    }
    return best;
}

namespace ImGui {

// Draws the field and label, opens the popup on a press and begins it while it is open. Only a
// true result leaves a popup window current, and the caller must then close it with
// EndModernCombo; after false it must not.
bool BeginModernCombo(const char* label, const char* preview, KS::InputTextStyle previewStyle, int heightInItems,
                      int selected, bool editing, ImGuiComboFlags flags)
{
    ImGuiWindow* window = GetCurrentWindow();
    if (window->SkipItems)
        return false;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    // The height flags are dropped with the rest, since the modern popup takes its height from
    // heightInItems.
    flags &= ImGuiComboFlags_PopupAlignLeft | ImGuiComboFlags_NoArrowButton | ImGuiComboFlags_NoPreview |
             ImGuiComboFlags_CustomPreview;
    const bool noPreview = (flags & ImGuiComboFlags_NoPreview) != 0;
    const ImGuiID id = window->GetID(label);
    const float arrow = (flags & ImGuiComboFlags_NoArrowButton) ? 0.0f : GetFrameHeight();
    const ImVec2 labelSize = CalcTextSize(label, nullptr, true);
    const float w = noPreview ? arrow : CalcItemWidth();
    const float h = labelSize.y + 2.0f * style.FramePadding.y;
    const float labelExtra = labelSize.x > 0.0f ? labelSize.x + style.ItemInnerSpacing.x : 0.0f;
    const ImVec2 p = window->DC.CursorPos;

    // Without a preview the arrow square lies to the left of the cursor and takes no layout width:
    // at x 100 with an arrow of 20 it covers 80 to 100, and only the label moves the layout on.
    ItemSize(ImVec2((noPreview ? 0.0f : w) + labelExtra, h), style.FramePadding.y);
    const ImRect field = noPreview ? ImRect(ImVec2(p.x - arrow, p.y), ImVec2(p.x, p.y + h))
                                   : ImRect(p, ImVec2(p.x + w - arrow, p.y + h));
    const ImRect total(field.Min, ImVec2(field.Max.x - arrow + labelExtra, field.Max.y));
    // A clipped combo draws nothing and does not begin its popup either, even if that is open.
    if (!ItemAdd(total, id, &field))
        return false;

    if (!noPreview)
        RenderFrame(field.Min + ImVec2(1, -2), field.Max + ImVec2(1, 2), GetColorU32(ImGuiCol_FrameBg), false,
                    style.FrameRounding);

    // These stay false while the field is edited. The button is skipped then, because it would
    // compete with the text input for clicks and for the active ID.
    bool hovered = false;
    bool held = false;
    bool pressed = false;
    if (!editing)
        pressed = ButtonBehavior(field, id, &hovered, &held,
                                 ImGuiButtonFlags_PressedOnClickRelease | ImGuiButtonFlags_PressedOnDoubleClick);
    // IsModernComboOpen repeats this hash, so the two must change together.
    const ImGuiID popupId = ImHashStr("##ComboPopup", 0, id);
    bool popupOpen = IsPopupOpen(popupId, ImGuiPopupFlags_None);
    // A press on an open combo leaves it open. Setting popupOpen lets the popup begin in this same
    // frame.
    if (pressed && !popupOpen) {
        OpenPopupEx(popupId, ImGuiPopupFlags_None);
        popupOpen = true;
    }

    // The arrow lies inside the field: a width of 200 and an arrow of 20 give a field of 180, with
    // the value in the first 160. ImMax stops the value area from turning negative in a field
    // narrower than the arrow.
    const float valueX2 = ImMax(field.Min.x, field.Max.x - arrow);
    if (!noPreview)
        window->DrawList->AddRectFilled(field.Min, ImVec2(valueX2, field.Max.y),
                                        GetColorU32(hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg),
                                        style.FrameRounding,
                                        arrow == 0.0f ? ImDrawFlags_RoundCornersAll : ImDrawFlags_RoundCornersLeft);
    // Leaves the arrow out where it does not fit: in a field 10 wide, an arrow of 20 with a
    // padding of 4 would need 16.
    if (arrow > 0.0f && valueX2 + arrow - style.FramePadding.x <= field.Max.x)
        RenderModernArrow(window->DrawList, ImVec2(valueX2 + style.FramePadding.y, field.Min.y + style.FramePadding.y),
                          GetColorU32(ImGuiCol_Text), ImGuiDir_Down, 1.0f);

    if (flags & ImGuiComboFlags_CustomPreview) {
        // The caller draws the preview itself; only the area for it is recorded.
        g.ComboPreviewData.PreviewRect = ImRect(field.Min.x, field.Min.y, valueX2, field.Max.y);
    } else if (preview != nullptr && !noPreview) {
        const ImVec2 min = field.Min + style.FramePadding;
        const ImVec2 max(valueX2, field.Max.y);
        if (g.LogEnabled)
            LogSetNextTextDecoration("{", "}");
        if (previewStyle == KS::kInputTextUnderlined) {
            RenderTextClipped(min, max, preview, nullptr, nullptr, ImVec2(0, 0));
            // Runs to the end of the value area, not of the text, so a short or empty text is
            // marked as well.
            window->DrawList->AddLine(ImVec2(field.Min.x + style.FramePadding.x, field.Max.y), max,
                                      IM_COL32(255, 0, 0, 255), 1.0f);
        } else if (previewStyle == KS::kInputTextBubble) {
            // The text colour is moved half way to black and half way to white: a channel of 0.8
            // gives 0.4 and 0.9, with alpha unchanged. Dark mode puts the light one on the dark
            // one, light mode the reverse.
            const ImVec4 c = style.Colors[ImGuiCol_Text];
            const ImVec4 dark(0.5f * c.x, 0.5f * c.y, 0.5f * c.z, c.w);
            const ImVec4 light(0.5f + 0.5f * c.x, 0.5f + 0.5f * c.y, 0.5f + 0.5f * c.z, c.w);
            const bool darkMode = KS::EditorColors::IsDarkMode();
            PushStyleColor(ImGuiCol_Text, darkMode ? light : dark);
            RenderBubbleText(min + ImVec2(-6, -3), max, preview, ImColor(darkMode ? dark : light));
            PopStyleColor();
        } else {
            RenderTextClipped(min, max, preview, nullptr, nullptr, ImVec2(0, 0));
        }
    }
    if (labelSize.x > 0.0f)
        RenderText(ImVec2(field.Max.x + style.ItemInnerSpacing.x, field.Min.y + style.FramePadding.y), label);
    // Drawn last, since the value fill above would otherwise cover part of the border.
    if (!noPreview)
        RenderFrameBorder(field.Min + ImVec2(1, -2), field.Max + ImVec2(1, 2), style.FrameRounding);

    if (!popupOpen)
        return false;
    // The stock popup opens next to the field and leaves the typed text visible, while the modern
    // one lays its rows over the field. Both end with EndPopup, so EndModernCombo suits either.
    if (editing)
        return BeginComboPopup(popupId, field, flags);
    return BeginModernComboPopup(popupId, field, heightInItems, selected, flags);
}

bool BeginModernComboPopup(ImGuiID popupId, const ImRect& field, int heightInItems, int selected,
                           ImGuiComboFlags flags)
{
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    if (!IsPopupOpen(popupId, ImGuiPopupFlags_None)) {
        // Size or constraints the caller set for this popup would otherwise apply to the next
        // window begun.
        g.NextWindowData.ClearFlags();
        return false;
    }
    // With nothing selected the popup lines up on its first row.
    const int s = ImMax(selected, 0);
    const bool callerHeight = (g.NextWindowData.Flags & ImGuiNextWindowDataFlags_HasSize) &&
                              g.NextWindowData.SizeVal.y > 0.0f;
    // Constraints from the caller are kept, except that the popup is at least as wide as the
    // field.
    if (g.NextWindowData.Flags & ImGuiNextWindowDataFlags_HasSizeConstraint) {
        g.NextWindowData.SizeConstraintRect.Min.x = ImMax(g.NextWindowData.SizeConstraintRect.Min.x, field.GetWidth());
    } else {
        ImVec2 min(0.0f, 0.0f);
        ImVec2 max(FLT_MAX, FLT_MAX);
        if (!(g.NextWindowData.Flags & ImGuiNextWindowDataFlags_HasSize) || g.NextWindowData.SizeVal.x <= 0.0f)
            min.x = field.GetWidth();
        if (!callerHeight)
            max.y = ListHeight(heightInItems);
        SetNextWindowSizeConstraints(min, max);
    }

    char name[16];
    // Named by popup depth, so combos at the same depth reuse one window. That is why the scroll
    // memory is keyed by popup ID and not by window.
    ImFormatString(name, IM_ARRAYSIZE(name), "##KSCombo_%02d", g.BeginPopupStack.Size);
    // The reference stays valid because a std::map does not move its entries.
    int& entry = sLastSelectedMap.emplace(popupId, -1).first->second;
    if (ImGuiWindow* popup = FindWindowByName(name)) {
        // The popup was not shown in the last frame, so this is a new opening: its scroll must be
        // set afresh, and placing waits a frame until there is a size to place by.
        if (!popup->WasActive) {
            entry = -1;
        } else {
            const ImVec2 expected = CalcWindowNextAutoFitSize(popup);
            const ImRect outer = GetPopupAllowedExtentRect(popup);
            popup->AutoPosLastDirection = (flags & ImGuiComboFlags_PopupAlignLeft) ? ImGuiDir_Left : ImGuiDir_Down;
            const float pitch = RowPitch();
            float x = field.Min.x;
            // Puts the selected row over the field. With the field at 300, row 3, a pitch of 20, a
            // padding of 8 and a spacing of 4 the popup starts at 300 - 60 - 8 + 6 = 238, and row
            // 3 at 238 + 8 + 60 = 306.
            float y = field.Min.y - s * pitch - style.WindowPadding.y + 1.5f * style.ItemSpacing.y;
            // Written straight into the pending constraint, which exists by now from the caller or
            // from the call above, and read by Begin below.
            float& maxHeight = g.NextWindowData.SizeConstraintRect.Max.y;
            if (outer.Contains(ImRect(ImVec2(x, y), ImVec2(x, y) + expected))) {
                entry = -1;
            } else {
                // The top fits, so the height is cut at the bottom of the area. If too little is
                // left the popup moves up by the shortfall: an area ending at 600 and a top at 500
                // leave 100, or 92 without padding; wanting 200 adds 108, giving a height of 208
                // from 392, still ending at 600.
                if (y >= outer.Min.y) {
                    float m = callerHeight ? FLT_MAX : outer.Max.y - y;
                    const float wanted = ImMin(ImMin(ListHeight(heightInItems), kMinimumListHeight), outer.GetHeight());
                    if (wanted > m - style.WindowPadding.y) {
                        const float d = wanted - (m - style.WindowPadding.y);
                        m += d;
                        y -= d;
                    }
                    maxHeight = m;
                } else {
                    // The list would start above the area, so it hangs from the top edge. Its
                    // height is the room above the field plus the rows from the selected one on:
                    // with the field 100 below the edge, row 10 of 15 and the five-row height of
                    // 112, that is 212.
                    const float a = field.Min.y - outer.Min.y;
                    const int rows = heightInItems - s;
                    float m = (rows < 0 || callerHeight) ? FLT_MAX : ListHeight(rows) + a;
                    const float wanted = ImMin(outer.GetHeight(), kMinimumListHeight);
                    if (wanted > m - style.WindowPadding.y)
                        m += wanted - (m - style.WindowPadding.y);
                    maxHeight = m;
                    y = outer.Min.y;
                    // Scrolls by whole rows so that the selected one comes near the field: row 10,
                    // a pitch of 20 and 100 pixels above the field give 20 * (10 - 5) = 100. Done
                    // only when the selected index differs from the remembered one; repeating it
                    // each frame would undo the user's own scrolling.
                    if (entry != s) {
                        SetNextWindowScroll(ImVec2(0.0f, pitch * (s - std::trunc(a / pitch))));
                        entry = s;
                    }
                }
                // Slides left by the overshoot: a popup 150 wide at 700 with the edge at 800 moves
                // to 650.
                if (x + expected.x > outer.Max.x)
                    x -= x + expected.x - outer.Max.x;
            }
            SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always, ImVec2(0, 0));
        }
    }

    // Lines the rows up horizontally with the preview text. The vertical padding must stay as it
    // is, because the height and position sums above use it. Begin reads the value, so it can be
    // popped straight after.
    PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.FramePadding.x, style.WindowPadding.y));
    const ImGuiWindowFlags windowFlags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_Popup |
                                         ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoScrollbar;
    const bool open = Begin(name, nullptr, windowFlags);
    PopStyleVar();
    // The caller sees false and will not end the popup, so it is ended here.
    if (!open)
        EndPopup();
    return open;
}

void EndModernCombo()
{
    ImGuiWindow* window = GetCurrentWindow();
    // Arrows take the place of the scrollbar that the popup's flags switch off; a list that fits
    // has no scroll range and gets none.
    if (window->ScrollMax.y != 0.0f) {
        const ImVec2 p = window->Pos;
        const ImVec2 s = window->Size;
        const ImU32 colour = GetColorU32(ImGuiCol_Text);
        // Not intersected with the current clip rectangle, so the arrows can reach into the
        // padding at the window's edges.
        window->DrawList->PushClipRect(p, p + s, false);
        if (window->Scroll.y != 0.0f)
            RenderModernArrow(window->DrawList, ImVec2(p.x + 0.5f * s.x, p.y + 5.0f), colour, ImGuiDir_Up, 1.0f);
        if (window->Scroll.y < window->ScrollMax.y)
            RenderModernArrow(window->DrawList, ImVec2(p.x + 0.5f * s.x, p.y + s.y - 20.0f), colour, ImGuiDir_Down,
                              1.0f);
        window->DrawList->PopClipRect();
    }
    EndPopup();
}

bool IsModernComboOpen(const char* label)
{
    // The label goes into the ID twice, as when EditableCombo pushes it and BeginModernCombo
    // hashes it again. A combo begun without that push has another ID and is not found; the outer
    // ID stack must be the same too.
    PushID(label);
    const ImGuiID id = GetID(label);
    PopID();
    return IsPopupOpen(ImHashStr("##ComboPopup", 0, id), ImGuiPopupFlags_None);
}

namespace {

// Shared by both editable combos: the field, the list and the text input.
bool EditableCombo(const char* label, const char* preview, int* current, bool* marks, const char* const* items,
                   int count, bool editable, const ImColor& text, const ImColor& hoveredText,
                   const ImColor& selectedText, const ImColor& background, const ImColor& hoveredBackground,
                   const ImColor& selectedBackground)
{
    ImGuiContext& g = *GImGui;
    // Blank at the start of each frame; ImGui's own input state holds the typed text while the
    // input is active.
    char buffer[kEditBufferSize] = "";
    PushID(label);
    char inputLabel[kEditBufferSize];
    ImFormatString(inputLabel, sizeof(inputLabel), "%s_##Input", label);
    const ImGuiID inputId = GetID(inputLabel);
    // Editing until the input is deactivated, and the frame it reports so.
    const bool editing = editable && ((g.ActiveId == inputId && g.TempInputId == inputId) ||
                                      (g.ActiveIdPreviousFrame == inputId && g.ActiveId != inputId));
    bool changed = false;
    if (BeginModernCombo(label, preview, KS::kInputTextPlain, count, *current, editing, 0)) {
        const int typed = GetTypeaheadIndex(label, items, count);
        // Skipped in the popup's first frame, when the word may be left over from an earlier
        // opening. The match moves the index without reporting a change; Enter does that below.
        if (typed != -1 && !IsWindowAppearing())
            *current = typed;
        for (int i = 0; i < count; ++i) {
            // Keeps rows with equal texts apart.
            PushID(i);
            const bool checked = marks != nullptr ? marks[i] : i == *current;
            // The prefix, then the item cut at a character boundary to fit.
            char row[kEditBufferSize];
            const int prefix = checked ? ImFormatString(row, sizeof(row), "%s  ", kCheckGlyph)
                                       : ImFormatString(row, sizeof(row), "       ");
            KS::CopyTextCut(row + prefix, sizeof(row) - size_t(prefix) - 1, items[i]);
            if (SelectableColored(row, KS::kInputTextPlain, false, 0, text, hoveredText, selectedText, background,
                                  hoveredBackground, selectedBackground, ImVec2(0, 0), false)) {
                *current = i;
                // With marks a click flips only this row's mark, and current just remembers the
                // row clicked last.
                if (marks != nullptr)
                    marks[i] = !marks[i];
                changed = true;
            }
            PopID();
        }
        if (WrapArrowKeys(current, count))
            changed = true;
        // Single choice only: Enter confirms the typed match and Tab or Enter closes. With marks
        // these keys are not handled here.
        if (marks == nullptr) {
            if (IsKeyPressedMap(ImGuiKey_Enter) && typed != -1) {
                *current = typed;
                changed = true;
            }
            if (IsKeyPressedMap(ImGuiKey_Tab) || IsKeyPressedMap(ImGuiKey_Enter))
                CloseComboPopups();
        }
        EndModernCombo();
    }
    // ImGui drops an active ID that nothing claims during a frame.
    KeepAliveID(inputId);
    // While the field is edited, the input's result replaces whatever the list reported.
    bool typedText = false;
    if (editable && EditComboText(current, items, count, editing, inputId, inputLabel, buffer, &typedText))
        changed = typedText;
    PopID();
    return changed;
}

} // namespace

// The null marks select single choice. A typed match can move *current while the result is still
// false, so callers should not read false as an unchanged index.
bool EditableModernCombo(const char* label, const char* preview, int* current, const char* const* items, int count,
                         int /*ignored*/, bool editable, const ImColor& text, const ImColor& hoveredText,
                         const ImColor& selectedText, const ImColor& background, const ImColor& hoveredBackground,
                         const ImColor& selectedBackground)
{
    return EditableCombo(label, preview, current, nullptr, items, count, editable, text, hoveredText, selectedText,
                         background, hoveredBackground, selectedBackground);
}

// Needs one mark for each item, count in all. The arrow keys move *current and return true without
// touching a mark.
bool EditableModernComboSelectMultiple(const char* label, const char* preview, int* current, bool* marks,
                                       const char* const* items, int count, int /*ignored*/, bool editable,
                                       const ImColor& text, const ImColor& hoveredText, const ImColor& selectedText,
                                       const ImColor& background, const ImColor& hoveredBackground,
                                       const ImColor& selectedBackground)
{
    return EditableCombo(label, preview, current, marks, items, count, editable, text, hoveredText, selectedText,
                         background, hoveredBackground, selectedBackground);
}

} // namespace ImGui
