// ImVec2 arithmetic from imgui_internal.h.
#define IMGUI_DEFINE_MATH_OPERATORS
#include "widgets/ComboAutoSelect.h"

#include <imgui_internal.h>

#include <cctype>
#include <cstring>

#include "shell/EditorColors.h"
#include "widgets/StringInput.h"
#include "widgets/imgui_kestrine.h"

namespace KS {

namespace {

constexpr float kPopupHeight = 200.0f;
// Leaves out the terminator, hence the + 1 on the row buffers.
constexpr size_t kRowLabelBytes = 128;

// "text##item_07" in at most 128 bytes: the text is cut at a character
// boundary so that the id suffix always stays whole.
void RowLabel(char (&row)[kRowLabelBytes + 1], const char* text, int index)
{
    // For index 7 the suffix takes 9 bytes, which leaves 119 for the text; for index 100 it takes
    // 10 and leaves 118. The suffix also keeps rows with equal text apart, since ImGui derives a
    // row's ID from its label.
    char suffix[24];
    const int suffixLength = ImFormatString(suffix, sizeof(suffix), "##item_%02d", index);
    CopyTextCut(row, kRowLabelBytes - size_t(suffixLength), text);
    ImStrncpy(row + strlen(row), suffix, size_t(suffixLength) + 1);
}

// Tries the pattern at each start where it still fits: 2 bytes in a 4-byte text are tried at 0, 1
// and 2. A zero length matches any text, so fuzzy_search handles empty patterns itself.
bool ContainsIgnoringCase(const std::string& text, const char* pattern, size_t length)
{
    if (length > text.size())
        return false;
    for (size_t start = 0; start + length <= text.size(); ++start)
        if (ImStrnicmp(text.c_str() + start, pattern, length) == 0)
            return true;
    return false;
}

// ImGui calls this while it works out the popup's size, so the ImVec2 behind UserData must live
// until Begin has returned.
void ForcePopupSize(ImGuiSizeCallbackData* data)
{
    data->DesiredSize = *static_cast<const ImVec2*>(data->UserData);
}

// The field's text while the popup is closed, in its style.
void DrawFieldText(const char* text, InputTextStyle style, const ImVec2& min, const ImVec2& max)
{
    if (style == kInputTextPlain) {
        ImGui::RenderTextClipped(min, max, text, nullptr, nullptr, ImVec2(0, 0));
    } else if (style == kInputTextUnderlined) {
        ImGui::RenderUnderlinedText(min, max, text, ImColor(EditorColors::Get(EditorColors::ErrorText)));
    } else if (style == kInputTextBubble) {
        ImVec4 foreground, background;
        EditorColors::MakeFgBgColors(ImGui::GetStyle().Colors[ImGuiCol_Text], foreground, background);
        ImGui::PushStyleColor(ImGuiCol_Text, foreground);
        ImGui::RenderBubbleText(min, max, text, ImColor(background));
        ImGui::PopStyleColor();
    }
}

} // namespace

// Leaves the index alone. ComboAutoSelect looks the text up only while the index is -1, so a
// caller who wants the new text resolved must reset it.
void ComboAutoSelectDataMod::SetInput(const char* value)
{
    CopyTextCut(input, kCapacity, value);
}

// Index -1, meaning no selection, fails the range check and leaves out untouched. The returned
// pointer belongs to the string in the list and holds only until that string or the list changes.
bool vector_item_getter(const void* items, int index, const char** out)
{
    const auto& list = *static_cast<const std::vector<std::string>*>(items);
    if (index < 0 || size_t(index) >= list.size())
        return false;
    *out = list[size_t(index)].c_str();
    return true;
}

// An exact match anywhere beats an earlier partial one: with "Run Fast" and "Run", the pattern
// "Run" gives 1, while "run" has no exact match and gives 0. An empty or null pattern matches only
// an empty item. The result is -1 when nothing fits.
int fuzzy_search(const char* pattern, const std::vector<std::string>& items)
{
    if (items.empty())
        return -1;
    const std::string text = pattern != nullptr ? pattern : "";
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text)
            return int(i);
    for (size_t i = 0; i < items.size(); ++i)
        if (text.empty() ? items[i].empty() : ContainsIgnoringCase(items[i], text.c_str(), text.size()))
            return int(i);
    return -1;
}

bool ComboAutoSelect(const char* label, ComboAutoSelectDataMod& data, InputTextStyle style, ImGuiComboFlags flags)
{
    if (data.index == -1)
        data.index = fuzzy_search(data.input, data.items);
    return ComboAutoSelectComplex(label, data.input, ComboAutoSelectDataMod::kCapacity, &data.index,
                                  vector_item_getter, data.items, style, flags);
}

// Dear ImGui 1.86 keeps an active text input's own copy and writes it back to the caller's
// buffer every frame; reloading replaces that copy with the buffer as it is now.
static void ReloadInputText(ImGuiID id, const char* buffer)
{
    // ImGui returns a state only if it belongs to this ID; otherwise there is no private copy to
    // replace.
    ImGuiInputTextState* state = ImGui::GetInputTextState(id);
    if (state == nullptr)
        return;
    const int length = int(strlen(buffer));
    // A UTF-8 text never decodes to more characters than it has bytes, so length + 1 is enough.
    // ImMax keeps the buffers from shrinking below the size the text input gave them.
    state->TextW.resize(ImMax(state->TextW.Size, length + 1));
    const char* end = nullptr;
    state->CurLenW = ImTextStrFromUtf8(state->TextW.Data, state->TextW.Size, buffer, nullptr, &end);
    // The two lengths differ outside ASCII: "é" is one wide character but two bytes.
    state->CurLenA = int(end - buffer);
    state->TextA.resize(ImMax(state->TextA.Size, state->CurLenA + 1));
    memcpy(state->TextA.Data, buffer, size_t(state->CurLenA));
    state->TextA[state->CurLenA] = '\0';
    // Setting both selection ends to the cursor clears the selection, so the next typed character
    // is appended and does not replace the text.
    state->Stb.cursor = state->Stb.select_start = state->Stb.select_end = state->CurLenW;
    state->CursorClamp();
}

// Runs in two stages each frame: it draws the closed field and decides whether to open, then,
// while open, submits a popup with a text input above a list. Both input and current are updated
// in place. Returns true in the frame in which a row is clicked or the text input reports Enter;
// moving the highlight by typing or arrows changes current but returns false.
bool ComboAutoSelectComplex(const char* label, char* input, int capacity, int* current, ComboItemGetter getter,
                            const std::vector<std::string>& items, InputTextStyle style, ImGuiComboFlags flags)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
        return false;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& st = g.Style;
    const ImGuiID id = window->GetID(label);
    bool open = ImGui::IsPopupOpen(id, ImGuiPopupFlags_None);

    const char* currentText = nullptr;
    // Text that differs from the selected item's opens the popup below without a click. With no
    // valid selection the getter fails, and only a press or keyboard navigation opens it.
    const bool mismatch = input[0] != '\0' && getter(&items, *current, &currentText) && strcmp(currentText, input) != 0;

    const float arrow = (flags & ImGuiComboFlags_NoArrowButton) ? 0.0f : ImGui::GetFrameHeight();
    const ImVec2 labelSize = ImGui::CalcTextSize(label, nullptr, true);
    const float w = (flags & ImGuiComboFlags_NoPreview) ? arrow : ImGui::CalcItemWidth();
    const ImRect field(window->DC.CursorPos,
                       window->DC.CursorPos + ImVec2(w, labelSize.y + st.FramePadding.y * 2.0f));
    const ImRect total(field.Min,
                       field.Max + ImVec2(labelSize.x > 0.0f ? st.ItemInnerSpacing.x + labelSize.x : 0.0f, 0.0f));
    ImGui::ItemSize(total, st.FramePadding.y);
    if (!ImGui::ItemAdd(total, id, &field))
        return false;
    bool hovered = false;
    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(field, id, &hovered, &held, 0);

    // With NoPreview the field is as wide as the arrow, so this equals field.Min.x and the button
    // covers the whole field. ImMax does the same for a field narrower than the arrow.
    const float valueX2 = ImMax(field.Min.x, field.Max.x - arrow);
    if (!open) {
        const ImU32 frame = ImGui::GetColorU32(hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg);
        window->DrawList->AddRectFilled(field.Min, ImVec2(valueX2, field.Max.y), frame, st.FrameRounding,
                                        arrow > 0.0f ? ImDrawFlags_RoundCornersLeft : ImDrawFlags_RoundCornersAll);
    }
    if (arrow > 0.0f) {
        const ImU32 background = ImGui::GetColorU32((open || hovered) ? ImGuiCol_ButtonHovered : ImGuiCol_Button);
        window->DrawList->AddRectFilled(ImVec2(valueX2, field.Min.y), field.Max, background, st.FrameRounding,
                                        ImDrawFlags_RoundCornersRight);
        // Skips the arrow when the field is too narrow: width 10, arrow 20 and padding 4 would
        // need 16 pixels.
        if (valueX2 + arrow - st.FramePadding.x <= field.Max.x)
            ImGui::RenderArrow(window->DrawList, ImVec2(valueX2 + st.FramePadding.y, field.Min.y + st.FramePadding.y),
                               ImGui::GetColorU32(ImGuiCol_Text), ImGuiDir_Down, 1.0f);
    }
    if (!open) {
        ImGui::RenderFrameBorder(field.Min, field.Max, st.FrameRounding);
        if (!(flags & ImGuiComboFlags_NoPreview))
            DrawFieldText(input, style, field.Min + st.FramePadding, ImVec2(valueX2, field.Max.y));
    }
    if (labelSize.x > 0.0f)
        ImGui::RenderText(ImVec2(field.Max.x + st.ItemInnerSpacing.x, field.Min.y + st.FramePadding.y), label);

    bool justOpened = false;
    if (!open && (pressed || g.NavActivateId == id || mismatch)) {
        // Records the field as the window's last navigated item in the main layer.
        if (window->DC.NavLayerCurrent == 0)
            window->NavLastIds[0] = id;
        ImGui::OpenPopupEx(id, ImGuiPopupFlags_None);
        open = true;
        justOpened = true;
    }
    if (!open)
        return false;

    ImVec2 size(w, kPopupHeight);
    // Equal minimum and maximum, together with the callback, fix the popup at the field's width
    // and 200 pixels height, whatever the number of items.
    ImGui::SetNextWindowSizeConstraints(size, size, ForcePopupSize, &size);
    char name[24];
    // Named by popup depth, so combos at the same depth reuse one window while nested ones get
    // their own.
    ImFormatString(name, IM_ARRAYSIZE(name), "##FilterCombo_%02d", g.BeginPopupStack.Size);
    if (ImGuiWindow* popup = ImGui::FindWindowByName(name))
        if (popup->WasActive) {
            const ImVec2 expected = ImGui::CalcWindowNextAutoFitSize(popup);
            popup->AutoPosLastDirection = (flags & ImGuiComboFlags_PopupAlignLeft) ? ImGuiDir_Left : ImGuiDir_Down;
            const ImRect outer = ImGui::GetPopupAllowedExtentRect(popup);
            ImVec2 pos = ImGui::FindBestWindowPosForPopupEx(field.GetBL(), expected, &popup->AutoPosLastDirection,
                                                            outer, field, ImGuiPopupPositionPolicy_ComboBox);
            // Moves a popup placed below the field up over it, so that its text input takes the
            // place of the closed field: with the field from y 100 to 120, 120 becomes 100.
            pos.y -= field.GetHeight();
            ImGui::SetNextWindowPos(pos);
        }
    const ImGuiWindowFlags windowFlags = ImGuiWindowFlags_Popup | ImGuiWindowFlags_NoTitleBar |
                                         ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                                         ImGuiWindowFlags_NoSavedSettings;
    if (!ImGui::Begin(name, nullptr, windowFlags)) {
        // The window was begun even though Begin returned false, so it still has to be ended.
        ImGui::EndPopup();
        return false;
    }

    ImGui::PushItemWidth(ImGui::GetWindowWidth());
    ImGui::SetCursorPos(ImVec2(0.0f, window->DC.CurrLineTextBaseOffset));
    // Focus goes to the next widget submitted, so this must come right before the text input, and
    // only once, in the opening frame.
    if (justOpened)
        ImGui::SetKeyboardFocusHere(0);
    // Taken before BeginChild, because inside the child the same label would hash to a different
    // ID and ReloadInputText would find no state.
    const ImGuiID inputId = ImGui::GetID("##inputText");
    const bool entered = ImGui::InputText("##inputText", input, size_t(capacity) + 1,
                                          ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::PopItemWidth();

    // ImGui's own navigation is off in the list, as the arrow keys are handled by hand below.
    ImGui::BeginChild("ChildL", ImVec2(0, 0), false, ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNav);
    bool filtered = false;
    if (input[0] != '\0') {
        // Typing moves the highlight to the best match; text that matches nothing leaves it where
        // it was. This must run before the arrow keys, or it would undo their step in the same
        // frame.
        const int found = fuzzy_search(input, items);
        if (found >= 0) {
            filtered = *current != found;
            *current = found;
        }
    }
    const int count = int(items.size());
    bool keyNav = false;
    if (ImGui::IsKeyPressedMap(ImGuiKey_UpArrow, true) && *current > 0) {
        --*current;
        keyNav = true;
    }
    // Down also works from -1 and then selects item 0; both directions stop at the ends without
    // wrapping.
    if (ImGui::IsKeyPressedMap(ImGuiKey_DownArrow, true) && *current >= -1 && *current < count - 1) {
        ++*current;
        keyNav = true;
    }
    if (keyNav)
        ImGui::FocusWindow(ImGui::GetCurrentWindow());
    // Enter takes the search result even if it is -1, so text that matches no item clears the
    // selection.
    if (ImGui::IsKeyPressedMap(ImGuiKey_Enter)) {
        *current = fuzzy_search(input, items);
        ImGui::CloseCurrentPopup();
        keyNav = true;
    }
    // Unlike other typing, Backspace drops the highlight to -1 when the shortened text matches
    // nothing.
    if (ImGui::IsKeyPressedMap(ImGuiKey_Backspace)) {
        *current = fuzzy_search(input, items);
        filtered = true;
    }
    const bool moved = keyNav && !ImGui::IsKeyPressedMap(ImGuiKey_Enter);
    // Handles a commit that ImGuiKey_Enter did not cause, such as keypad Enter; the branch above
    // has already closed the popup for the main key.
    if (entered && !keyNav)
        ImGui::CloseCurrentPopup();

    bool result = entered;
    if (!entered) {
        for (int i = 0; i < count; ++i) {
            char row[kRowLabelBytes + 1];
            RowLabel(row, items[size_t(i)].c_str(), i);
            const bool selected = i == *current;
            if (ImGui::Selectable(row, selected)) {
                *current = i;
                CopyTextCut(input, size_t(capacity), items[size_t(i)].c_str());
                ImGui::CloseCurrentPopup();
                result = true;
            }
            // Scrolls only in frames where the popup opened or the highlight may have moved; doing
            // it every frame would fight the user's own scrolling.
            if (selected && (justOpened || filtered || moved))
                ImGui::SetScrollHereY(0.5f);
        }
    }
    // Without this the next frame's search would pull the highlight back: if "ru" finds item 0 and
    // Down moves to 1, searching "ru" again returns 0.
    if (moved && *current >= 0 && *current < count) {
        // The typed text follows the highlighted item: the buffer takes the item's text and the
        // popup's (still active) text input reloads it, cursor at the end.
        CopyTextCut(input, size_t(capacity), items[size_t(*current)].c_str());
        ReloadInputText(inputId, input);
    }
    ImGui::EndChild();
    ImGui::EndPopup();
    return result;
}

} // namespace KS
