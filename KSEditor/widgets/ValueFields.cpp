/*
 * Draws the rows in which property values are edited: numbers, texts, lists, colours and switches.
 * A field opens its row with BeginFieldRow, draws its input, closes with EndFieldRow and returns
 * whether the value changed or the edit was finished. Number fields can also be linked to a
 * variable, which the picker at the end of the row sets and typing a plain value clears. What must
 * outlast a frame, such as a half-typed number or a list's sorted order, is kept in ImGui's state
 * storage under the field's id. Ids are built from the context's fieldIndex, so fields in one id
 * scope need different indexes.
 */
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <strings.h>
#include <vector>

#include "api/TextDatabaseCommands.h"
#include "core/CLocaleNumber.h"
#include "shell/ConnectionOverlay.h"
#include "shell/EditorColors.h"
#include "widgets/ComboAutoSelect.h"
#include "widgets/DragDrop.h"
#include "widgets/DragPayloads.h"
#include "widgets/EditField.h"
#include "widgets/FieldId.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/StringInput.h"
#include "widgets/Toggle.h"
#include "widgets/VariableField.h"
#include "widgets/VariableListCache.h"
#include "widgets/WidgetServices.h"
#include "widgets/WrappedTextField.h"
#include "widgets/imgui_kestrine.h"

namespace KS {

namespace {

constexpr float kNumberWidth = 90.0f;
// Slots for EditorColors::Get: the first for a linked variable's name, the second for free text in
// StringNumberField.
constexpr int kLinkedColour = 19;
constexpr int kFreeTextColour = 21;


// The part of a variable's name after its last folder.
const char* ShortName(const char* name)
{
    // "Stats/Hero/Health" gives "Health", and a name without a slash is returned whole. The result
    // points into name and lives only as long as it does.
    const char* slash = std::strrchr(name, '/');
    return slash != nullptr ? slash + 1 : name;
}


// Texts dropped onto a string field: a dragged text, or a text-database key as its address.
bool AcceptTextDrops(std::string& out)
{
    // The target is the last item drawn, so this has to be called straight after the input.
    // EndDragDropTarget may only follow a Begin that returned true, hence the early return.
    if (!ImGui::BeginDragDropTarget())
        return false;
    bool dropped = false;
    std::string text;
    // An empty dropped text is ignored, so out keeps what it had.
    if (DragPayloads::DecodeText(ImGui::AcceptDragDropPayload(DragPayloads::kText), text) && !text.empty()) {
        out = text;
        dropped = true;
    }
    DragDrop::DragDropData row;
    if (DragDrop::DragDropData::FromPayload(ImGui::AcceptDragDropPayload(DragPayloads::kTextDatabaseRow), row) &&
        !row.text.empty()) {
        // A row with the key "greeting" arrives as "text:greeting".
        out = "text:" + row.text;
        dropped = true;
    }
    ImGui::EndDragDropTarget();
    return dropped;
}

// A drag field turned into a text input (ctrl-click) holds what is typed
// here, under the field's id, until Enter or leaving it commits the number:
// one typed value, one edit. True on the frame it is committed, with value
// the typed number; a drag passes through untouched.
bool HoldTypedNumber(ImGuiID id, bool& changed, float& value)
{
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The field's id seeds the three hashes, so each field has its own slots and they stay apart
    // from values stored under the id itself.
    const ImGuiID typingKey = ImHashStr("typing", 0, id);
    const ImGuiID pendingKey = ImHashStr("pending", 0, id);
    const ImGuiID valueKey = ImHashStr("value", 0, id);
    if (ImGui::TempInputIsActive(id)) {
        // While the text input is open, each keystroke's number is only stored and changed is
        // cleared, so the caller sees no edit yet.
        storage->SetBool(typingKey, true);
        if (changed) {
            storage->SetBool(pendingKey, true);
            storage->SetFloat(valueKey, value);
        }
        changed = false;
        return false;
    }
    if (!storage->GetBool(typingKey))
        return false;
    storage->SetBool(typingKey, false);
    // First frame after the input has closed. If the number changed on this very frame, value is
    // already the newest; otherwise the stored one is brought back. Typing 1 and then 2 stores 1,
    // then 12, and leaving reports 12 once. Closing without any edit reports nothing.
    const bool pending = changed || storage->GetBool(pendingKey);
    if (!changed && pending)
        value = storage->GetFloat(valueKey, value);
    storage->SetBool(pendingKey, false);
    // The commit is told by the return value alone.
    changed = false;
    return pending;
}

// Status 2 gives the bubble, 1 the underline, and any other status plain text.
InputTextStyle StyleOfAddress(const char* text)
{
    const int status = CheckAddressableStringStatus(text);
    return status == 2 ? kInputTextBubble : status == 1 ? kInputTextUnderlined : kInputTextPlain;
}

} // namespace

// Shared by the float and integer fields. A linked variable is shown as a text input with its
// short name, an unlinked value as a drag field. Mode 1 uses no variables and always shows the
// drag field; mode 3 leaves out the action variables even in an action context. out is filled with
// the current number when nothing is linked, and otherwise only by an edit.
FieldEditResult VariableField::NumberField(bool isFloat, const char* label, float value, Context context,
                                           uint64_t& variableID, uint64_t& owner, std::string& out,
                                           const NumberFieldData& data)
{
    // An empty list stands in for mode 1, so the picker below can be called the same way in every
    // mode.
    static const ::VariableNames kNone{};
    const ::VariableNames& names =
        data.variableMode == 1
            ? kNone
            : VariableListCache::Get(context.objectID, data.variableMode != 3 && data.actionContext);
    const ::VariableRecord* linked = variableID != 0 ? VariableListCache::Find(names, variableID) : nullptr;
    char display[256] = "";
    if (linked != nullptr && linked->name != nullptr)
        CopyTextCut(display, sizeof(display) - 1, ShortName(linked->name));
    // A linked id that is not in the list leaves display empty, so the field shows blank rather
    // than a number that is not in use.
    if (variableID == 0) {
        PrintValueToStr(display, sizeof(display), value);
        out = display;
    }

    BeginFieldRow(label, data.showLabel, true);
    ImGui::PushItemWidth(kNumberWidth);
    ImGui::PushStyleColor(ImGuiCol_Text,
                          linked != nullptr ? EditorColors::Get(kLinkedColour) : ImGui::GetStyleColorVec4(ImGuiCol_Text));
    if (ConnectionOverlay* connections = WidgetServices::Connections(); connections != nullptr && linked != nullptr)
        connections->RegisterVariableTarget(variableID);
    bool changed = false;
    bool committed = false;
    // Typing over the variable's name cuts the link. out takes the text as typed, while the drag
    // branch formats its number with PrintValueToStr.
    if (variableID != 0 && data.variableMode != 1) {
        if (EditField::TextInput(FieldId("##_%d_text", context.fieldIndex), EditField::kOnCommit, display,
                                 sizeof(display), ImGuiInputTextFlags_CharsDecimal)) {
            out = display;
            variableID = 0;
            committed = true;
        }
        ImGui::SetItemAllowOverlap(); // the picker's button sits on its right end
    } else {
        // The drag speed is a tenth of the step per pixel: a step of 0.5 moves by 0.05. Without a
        // step it is 0.1.
        const float speed = data.step != 0.0f ? data.step / 10.0f : 0.1f;
        const FieldId slider("##_%d_slider", context.fieldIndex);
        if (isFloat) {
            const char* format = data.step != 0.0f ? "%.2f" : GetFormatForValue(value);
            changed = ImGui::DragFloat(slider, &value, speed, data.minimum, data.maximum, format);
        } else {
            // Converting a float outside int's range is undefined, and 2147483520 is the largest
            // float below 2^31, so 3e9 becomes 2147483520. Fractions are dropped: 2.7 is shown as
            // 2.
            int whole = int(std::clamp(value, -2147483520.0f, 2147483520.0f));
            changed = ImGui::DragInt(slider, &whole, speed, int(data.minimum), int(data.maximum), "%d");
            value = float(whole);
        }
        // Has to come straight after the drag field, because GetItemID names the last item drawn.
        const bool typed = HoldTypedNumber(ImGui::GetItemID(), changed, value);
        // A drag writes out on each frame that moves it, a typed number only once when it is
        // committed.
        if (changed || typed) {
            PrintValueToStr(display, sizeof(display), value);
            out = display;
            variableID = 0;
        }
        // A typed number is committed by HoldTypedNumber, a drag when the mouse lets go after a
        // change.
        committed = typed || ImGui::IsItemDeactivatedAfterEdit();
        ImGui::SetItemAllowOverlap();
    }
    ImGui::PopStyleColor();
    ImGui::PopItemWidth();
    // A pick writes variableID and owner but not out, so the caller tells a link from a number by
    // variableID being non-zero.
    if (VariablePicker(context, names, variableID, owner))
        committed = true;
    EndFieldRow();
    return ResultFor(changed, committed);
}

FieldEditResult VariableField::FloatField(const char* label, float value, Context context, uint64_t& variableID,
                                          uint64_t& owner, std::string& out, const NumberFieldData& data)
{
    return NumberField(true, label, value, context, variableID, owner, out, data);
}

// The number travels as a float, and the false flag selects the whole-number drag.
FieldEditResult VariableField::IntegerField(const char* label, int value, Context context, uint64_t& variableID,
                                            uint64_t& owner, std::string& out, const NumberFieldData& data)
{
    return NumberField(false, label, float(value), context, variableID, owner, out, data);
}

// One text input for three kinds of value: 0 is a variable, 1 a number and 2 free text. Each
// change is sorted again into one of them, so the kind can switch while the user is still typing.
FieldEditResult VariableField::StringNumberField(const char* label, StringNumberData& data, Context context,
                                                 bool showLabel, const char* dragText)
{
    const ::VariableNames& names = VariableListCache::Get(context.objectID, data.includeActionVariables);
    const ::VariableRecord* linked = data.variableID != 0 ? VariableListCache::Find(names, data.variableID) : nullptr;
    // Texts are edited whole: a cut would end a long one mid-character.
    std::string display;
    // A variable that was found is shown whatever kind says. Kind 0 without one leaves the field
    // empty.
    if (linked != nullptr && linked->name != nullptr)
        display = ShortName(linked->name);
    else if (data.kind == 2)
        display = data.text;
    else if (data.kind == 1) {
        char number[64] = "";
        PrintValueToStr(number, sizeof(number), data.number);
        display = number;
    }

    BeginFieldRow(label, showLabel, true);
    ImGui::PushItemWidth(kNumberWidth);
    const ImVec4 colour = linked != nullptr ? EditorColors::Get(kLinkedColour)
                          : data.kind == 2  ? EditorColors::Get(kFreeTextColour)
                                            : ImGui::GetStyleColorVec4(ImGuiCol_Text);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    const bool changed =
        EditField::TextInput(FieldId("##_%d_strVal", context.fieldIndex), EditField::kContinuous, display);
    ImGui::SetItemAllowOverlap();
    const bool committed = EditField::Finished();
    ImGui::PopStyleColor();
    ImGui::PopItemWidth();
    if (changed) {
        char* end = nullptr;
        const float number = CLocaleNumber::ParseFloat(display.c_str(), &end);
        // The number must use up the whole text and be finite: "12" becomes a number, while "12a"
        // stops early and goes on to the name test.
        if (end != display.c_str() && *end == 0 && std::isfinite(number)) {
            data.kind = 1;
            data.number = number;
        } else {
            const ::VariableRecord* exact = nullptr;
            // Compares the full name with its folders, matching case, although a linked field
            // shows only the last part. If two records share a name, the later one wins.
            for (int32_t i = 0; i < names.count; ++i)
                if (names.records[i].name != nullptr && display == names.records[i].name)
                    exact = &names.records[i];
            if (exact != nullptr) {
                data.kind = 0;
                data.variableID = exact->id;
                data.owner = exact->ownerIdentifier;
            } else {
                data.kind = 2;
                data.text = display;
            }
        }
        // A number or free text ends the link; otherwise the old variable's name would be drawn
        // again on the next frame.
        if (data.kind != 0)
            data.variableID = 0;
    }
    // The drag starts from the last item, which is still the text input, so no other item may be
    // drawn in between. The text drawn inside is the preview that follows the mouse.
    if (dragText != nullptr && ImGui::BeginDragDropSource()) {
        DragPayloads::Publish(DragPayloads::kText, DragPayloads::EncodeText(dragText));
        ImGui::TextUnformatted(dragText);
        ImGui::EndDragDropSource();
    }
    bool picked = false;
    // Runs after the typed text has been sorted, so a pick made on the same frame decides the
    // kind.
    if (VariablePicker(context, names, data.variableID, data.owner)) {
        data.kind = 0;
        picked = true;
    }
    EndFieldRow();
    return ResultFor(changed, committed || picked);
}

FieldEditResult VariableField::StringField(const char* label, const char* text, Context context, std::string& out,
                                           bool showLabel, float)
{
    // out starts as the current text, with null read as empty, so it holds a full value whatever
    // the result.
    out = text != nullptr ? text : "";
    BeginFieldRow(label, showLabel, true);
    std::string edited = out;
    bool changed = EditField::TextInput(FieldId("##_%d_text", context.fieldIndex), EditField::kContinuous, edited);
    if (changed)
        out = edited;
    bool committed = EditField::Finished();
    // A drop replaces the whole text in one go, so it counts as both a change and a finished edit,
    // and wins over text typed on the same frame.
    if (AcceptTextDrops(out))
        changed = committed = true;
    EndFieldRow();
    return ResultFor(changed, committed);
}

// Read-only: the text is wrapped inside the row and the result never reports an edit.
FieldEditResult VariableField::LabelField(const char* label, const char* text, Context, bool showLabel)
{
    const bool drewLabel = BeginFieldRow(label, showLabel, false);
    if (text != nullptr && text[0] != 0) {
        // The wrap position is measured from the window's left, so the cursor's x is added to the
        // width that is left.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x -
                               ImGui::GetStyle().WindowPadding.x);
        ImGui::TextUnformatted(text);
        ImGui::PopTextWrapPos();
    } else if (drewLabel) {
        // With a label but no text, this ends the line so that the row still takes up its height.
        ImGui::NewLine();
    }
    EndFieldRow();
    return FIELD_EDIT_NONE;
}

// Picks one of count options and writes its place to index, which stays untouched until a choice
// is made. An index out of range shows an empty preview with nothing selected.
FieldEditResult VariableField::StringListField(const char* label, int* index, Context context,
                                               const char* const* options, int count, bool showLabel)
{
    const bool usable = options != nullptr && count > 0;
    const bool valid = usable && *index >= 0 && *index < count;
    const char* preview = valid ? options[*index] : "";
    // A list without options is still drawn, greyed out. The matching EndDisabled is at the end,
    // so there must be no return in between.
    ImGui::BeginDisabled(!usable);
    BeginFieldRow(label, showLabel, true);
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
    const FieldId id("##_%d_combo", context.fieldIndex);
    const ImGuiID comboID = ImGui::GetID(id);
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // Alt is sampled only while the list is closed, so the order is fixed on opening and letting
    // go of the key does not shuffle the open list.
    if (!ImGui::IsModernComboOpen(id))
        storage->SetBool(comboID, ImGui::GetIO().KeyAlt);
    bool chosen = false;
    if (usable && storage->GetBool(comboID, false)) {
        // Alt held at opening: the options alphabetically, the choice mapped back.
        std::vector<int> order(static_cast<size_t>(count));
        // order[i] is the original place of the option shown in row i. Pear, apple, Fig gives 1,
        // 2, 0, so choosing the first row sets index to 1, and an index of 0 marks the last row.
        std::iota(order.begin(), order.end(), 0);
        // Not ImStricmp: it returns the second text less the first.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // Case is ignored and a null option sorts as an empty text. The stable sort keeps
            // equal names in their given order.
            return strcasecmp(options[a] != nullptr ? options[a] : "", options[b] != nullptr ? options[b] : "") < 0;
        });
        std::vector<const char*> sorted(static_cast<size_t>(count));
        int current = -1;
        for (int i = 0; i < count; ++i) {
            sorted[size_t(i)] = options[order[size_t(i)]];
            if (valid && order[size_t(i)] == *index)
                current = i;
        }
        // The combo works on a row number of the sorted list, so the result is checked against the
        // range before it is used to look up order.
        if (SimpleWidgets::EditableModernCombo(id, preview, &current, sorted.data(), count, -1, false) &&
            current >= 0 && current < count) {
            *index = order[size_t(current)];
            chosen = true;
        }
    } else if (usable) {
        int current = valid ? *index : -1;
        if (SimpleWidgets::EditableModernCombo(id, preview, &current, options, count, -1, false) && current >= 0 &&
            current < count) {
            *index = current;
            chosen = true;
        }
    } else {
        int none = -1;
        SimpleWidgets::EditableModernCombo(id, preview, &none, nullptr, 0, -1, false);
    }
    ImGui::PopItemWidth();
    EndFieldRow();
    ImGui::EndDisabled();
    // Choosing from the list is a complete edit, so there is no separate changed state.
    return chosen ? FIELD_EDIT_COMMITTED : FIELD_EDIT_NONE;
}

// A text input that suggests from the options. out is written only when a text is entered or
// dropped, so the caller must not read it after FIELD_EDIT_NONE. text itself must not be null, but
// what it points to may be.
FieldEditResult VariableField::AutoCompleteStringField(const char* label, const char** text, Context context,
                                                       const char* const* options, int count, std::string& out,
                                                       bool showLabel)
{
    BeginFieldRow(label, showLabel, true);
    bool committed = false;
    if (count < 1 || options == nullptr) {
        int none = -1;
        static const char* const kNoneItem[] = {"NONE"};
        // With nothing to suggest, a placeholder list is drawn. Its result is ignored, so picking
        // NONE edits nothing.
        SimpleWidgets::EditableModernCombo("##_blankCombo", "", &none, kNoneItem, 1, -1, false);
    } else {
        ComboAutoSelectDataMod data;
        // The options are copied on every draw, which makes long lists cost more. A null option
        // becomes an empty text, so positions still match the caller's array.
        data.items.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            data.items.emplace_back(options[i] != nullptr ? options[i] : "");
        const char* current = *text != nullptr ? *text : "";
        // The data is new on each call, so the current text has to be put in before the combo is
        // drawn.
        data.SetInput(current);
        if (ComboAutoSelect(FieldId("##_%d_auto", context.fieldIndex), data, StyleOfAddress(current), 0)) {
            out = data.input;
            committed = true;
        }
        if (AcceptTextDrops(out))
            committed = true;
    }
    EndFieldRow();
    return committed ? FIELD_EDIT_COMMITTED : FIELD_EDIT_NONE;
}

FieldEditResult VariableField::MultilineStringField(const char* label, const char* text, Context context,
                                                    std::string& out, bool showLabel, float width, int dropStyle)
{
    out = text != nullptr ? text : "";
    BeginFieldRow(label, showLabel, true);
    char key[160];
    // Object 7, field 2 and no row tag give "##mls_7_2_". Draw and AcceptDrop get the same key, so
    // a drop reaches the field just drawn. snprintf cuts a long tag to fit the buffer.
    std::snprintf(key, sizeof(key), "##mls_%llu_%d_%s", static_cast<unsigned long long>(context.objectID),
                  context.fieldIndex, context.rowTag != nullptr ? context.rowTag : "");
    // A width of zero or less means the rest of the row, less the window's padding.
    const float shown =
        width > 0.0f ? width : ImGui::GetContentRegionAvail().x - ImGui::GetStyle().WindowPadding.x;
    const bool changed = WrappedTextField::Draw(key, out.c_str(), WrappedTextField::kEveryChange, shown, 2, out);
    bool committed = EditField::Finished();
    if (WrappedTextField::AcceptDrop(key, dropStyle, out))
        committed = true;
    EndFieldRow();
    return ResultFor(changed, committed);
}

// Edits the caller's floats in place. With hsv they are three values of hue, saturation and value;
// without it, colour must hold four, the last being alpha.
FieldEditResult VariableField::ColorField(const char* label, float* colour, Context context, bool hsv,
                                          bool showLabel)
{
    BeginFieldRow(label, showLabel, true);
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
    const FieldId id("##_%d_color", context.fieldIndex);
    const bool changed =
        hsv ? ImGui::ColorEdit3(id, colour,
                                ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_DisplayHSV |
                                    ImGuiColorEditFlags_Float | ImGuiColorEditFlags_InputHSV)
            : ImGui::ColorEdit4(id, colour,
                                ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_AlphaPreviewHalf |
                                    ImGuiColorEditFlags_PickerHueWheel);
    // Reports the last item drawn, so it is read before the row is closed.
    const bool committed = ImGui::IsItemDeactivatedAfterEdit();
    ImGui::PopItemWidth();
    EndFieldRow();
    return ResultFor(changed, committed);
}

FieldEditResult VariableField::BooleanField(const char* label, bool* value, Context context, bool showLabel)
{
    // Only beside a drawn label is the switch moved down, by a quarter of the font size: 4 pixels
    // at size 16.
    if (BeginFieldRow(label, showLabel, true))
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ImGui::GetFontSize() * 0.25f);
    // The click flips value in place and is a finished edit by itself. Outside dark mode the style
    // has borders.
    const bool toggled =
        ImGui::Toggle(FieldId("##_%d_text", context.fieldIndex), value, MakeToggleStyle(!EditorColors::IsDarkMode()));
    EndFieldRow();
    return toggled ? FIELD_EDIT_COMMITTED : FIELD_EDIT_NONE;
}

} // namespace KS
