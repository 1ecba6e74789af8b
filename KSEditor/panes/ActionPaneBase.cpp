/*
 * Draws one action as a row, takes the user's edits in it and reports them to the caller as a row
 * result. RenderAction lays the header, the summary or fields and the wait button on an upper draw
 * channel, then puts the coloured frame behind them once their height is known. Open rows go to
 * the generic field editor, except for two types whose parallel arrays need a table of their own.
 * Edits land directly in the field cells passed in, which are marked modified. Removing an action
 * is merely reported; removing a table row is done here, in both arrays at once.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "panes/ActionPaneBase.h"

#include <imgui_internal.h>

#include <cmath>
#include <cstdio>

#include "api/ActionCommands.h"
#include "api/ObjectCommands.h"
#include "core/CLocaleNumber.h"
#include "core/FieldInstance.h"
#include "panes/ActionEditorPane.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/FieldId.h"
#include "widgets/SimpleWidgets.h"

namespace KS {

namespace {

// DrawOpenFields compares these with the description's typeIdentifier to choose a custom editor
// over the generic one.
constexpr uint32_t kCaseStatementType = 'ATSW';
constexpr uint32_t kObjectOverlapType = 'ATCO';
// The case statement's fields by index.
constexpr int kCaseVariable = 0, kCaseValues = 1, kCaseActions = 2, kCaseOtherwise = 3;
// The object overlap's.
constexpr int kOverlapCompareTo = 2, kOverlapObjects = 5, kOverlapActions = 6, kOverlapLastField = 10;
// The value of the compare-to field at which the overlap editor shows its object table.
constexpr int kMultipleObjects = 2;
// Added to a table row's number to form the field index in its context, so row 3 becomes 103 and
// stays clear of the indices 0 to 10 that the fields around the tables use.
constexpr int kTableRowFieldBase = 100;
constexpr float kTableWidthShare = 0.75f;
constexpr float kEditButtonInset = 20.0f;
constexpr float kRemoveInset = 12.0f;
constexpr float kRemoveLowering = 0.3f;
constexpr float kPlusMinusSize = 25.0f;
constexpr float kWaitButtonInset = 3.0f;
constexpr const char* kWaitsGlyph = "\xef\x80\x97";     // U+F017, a clock: the action waits
constexpr const char* kContinuesGlyph = "\xef\x81\xa3"; // U+F063, a down arrow: the sequence goes on
constexpr const char* kNewEditorLabel = "Case Statement";

void PushFont(ImGui_BgFX::Font::Enum slot)
{
    g_ImGUIContext.PushFont(slot);
}

int32_t UsedElements(const FieldInstance& cell)
{
    return GetUsedElementCount(cell);
}

// Whether both parallel cells have elements to index up to count.
bool HasElements(const FieldInstance& a, const FieldInstance& b)
{
    return a.value.elements != nullptr && b.value.elements != nullptr;
}

// An element as a new row finds it: no value, no variable, no object, no sequence.
void ClearElement(FieldInstance& element, bool objectReference)
{
    element.value = FieldInstance::Value{};
    // An empty object reference is stored as -1, not as the zero the cleared value holds.
    if (objectReference)
        element.value.objectID = -1;
    element.variableID = 0;
    element.variableOwner = 0;
    element.nameFlag = 0;
    // A cleared element counts as an edit too, so it is marked like a typed one.
    element.modified = 1;
}

// For changes to the row count, which touch both arrays and so must mark both cells.
void MarkModified(FieldInstance& a, FieldInstance& b)
{
    a.modified = 1;
    b.modified = 1;
}

// The typed number as the C locale reads its start; 0 without one, the old value for a non-finite one.
float LeadingFloat(const std::string& text, float old)
{
    char* end = nullptr;
    const float value = CLocaleNumber::ParseFloat(text.c_str(), &end);
    // A parse that consumed nothing leaves end at the start of the text: "abc" gives 0, while
    // "12abc" gives 12. This test has to come before the one for finite values, which would accept
    // the result of a failed parse.
    if (end == text.c_str())
        return 0.0f;
    return std::isfinite(value) ? value : old;
}

void OpenSequenceEditor(uint64_t sequenceID, uint64_t ownerObjectID)
{
    ActionEditorPane::Open(sequenceID, ownerObjectID, kNewEditorLabel);
}

} // namespace

void ActionPaneBase::EndPane(const EditorUIFrameParameters& parameters)
{
    // Cleared only after the frame's rows are drawn, so an Alt-click reaches the rows below the
    // clicked one; those above it were drawn already and keep their state.
    mSetAllArrows = false;
    Pane::EndPane(parameters);
}

// Draws the arrow and the name, and returns whether the row is open after this frame's clicks. The
// open state is kept by SimpleWidgets under the arrow's label, so it has to be read and set with
// exactly the same string.
bool ActionPaneBase::DrawArrowAndHeader(const ActionInfo& info, uint64_t sequenceID, int index)
{
    char arrow[48];
    // The visible part of the label is one space; the rest is its ID, made from the action's
    // unique ID. The longest result is 14 characters plus 20 digits plus the terminator, 35 of the
    // 48 bytes.
    std::snprintf(arrow, sizeof(arrow), " ##actionarrow%llu",
                  static_cast<unsigned long long>(GetActionUniqueID(index, sequenceID)));
    if (mSetAllArrows)
        SimpleWidgets::SetArrowOpen(arrow, mAllArrowsOpen);
    // Read after the forcing above, so that a forced change is not mistaken for a click on this
    // arrow when the two states are compared.
    const bool before = SimpleWidgets::GetArrowOpen(arrow, true);
    bool open = SimpleWidgets::CollapsingArrow(arrow, true);
    // Left Alt only: the right one is the connection overlay's key.
    if (open != before && ImGui::GetIO().KeyAlt) {
        mSetAllArrows = true;
        mAllArrowsOpen = open;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const float fontSize = ImGui::GetFontSize();
    ImGui::SameLine();
    const ImVec2 barStart = ImGui::GetCursorScreenPos();
    // The bar stops one font size short of the right edge, where RenderAction puts the remove
    // button. The width is held at 1 or more because ImGui asserts on an invisible button of zero
    // width and reads a negative one as an offset from the right.
    const ImVec2 bar(ImMax(1.0f, ImGui::GetContentRegionAvail().x - fontSize),
                     style.FramePadding.y + style.ItemSpacing.y * 0.5f + fontSize);
    // A click on the bar toggles the row like the arrow does. It comes after the Alt test, so with
    // Alt held it still changes this row alone.
    if (ImGui::InvisibleButton(FieldId("##bar_%d", index), bar)) {
        open = !open;
        SimpleWidgets::SetArrowOpen(arrow, open);
    }
    // Back to the start of the bar, so that the name is drawn over it and the whole bar stays
    // clickable.
    ImGui::SetCursorScreenPos(barStart);
    PushFont(ImGui_BgFX::Font::SmallBold);
    ImGui::TextUnformatted(info.description != nullptr && info.description->name != nullptr ? info.description->name
                                                                                              : "");
    ImGui::PopFont();
    return open;
}

// Draws a separator and then the fields with the editor that suits the type. The custom editors
// return 0 or 1, which match kRowUnchanged and kRowChanged, so their result can be passed on as a
// row result. Without a description no field is drawn.
int ActionPaneBase::DrawOpenFields(VariableField::Context context, const ActionInfo& info, FieldInstance* fields)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Half an item spacing down, which centres the line in the full spacing reserved by the Dummy
    // below.
    const float y = ImGui::GetCursorScreenPos().y + style.ItemSpacing.y * 0.5f;
    window->DrawList->AddLine(ImVec2(ImGui::GetCursorScreenPos().x, y),
                              ImVec2(window->InnerRect.Max.x - style.FramePadding.x, y),
                              ImGui::GetColorU32(ImGuiCol_Separator), 1.0f);
    ImGui::Dummy(ImVec2(0.0f, style.ItemSpacing.y));
    PushFont(ImGui_BgFX::Font::Small);
    const StructDescription* description = info.description;
    int result = kRowUnchanged;
    const uint32_t type = description != nullptr ? description->typeIdentifier : 0;
    if (type == kObjectOverlapType)
        result = DisplayCheckObjectIntersection(context, description, fields, 0);
    else if (type == kCaseStatementType)
        result = DisplayCaseStatement(context, description, fields, 0);
    else if (description != nullptr)
        result = DisplayFieldInstances(context, description, fields, context.fieldIndex, 0,
                                       description->fieldCount - 1);
    ImGui::PopFont();
    return result;
}

// Shows whether the sequence waits for this action, and lets the user toggle it where the type
// leaves the choice open. The choice is stored in field 0.
int ActionPaneBase::DrawWaitButton(const ActionInfo& info, FieldInstance* fields, uint64_t sequenceID, int index)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::Dummy(ImVec2(0.0f, style.FramePadding.y));
    ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Button, style.Colors[ImGuiCol_WindowBg]);
    char id[64];
    std::snprintf(id, sizeof(id), "%llu_%d", static_cast<unsigned long long>(sequenceID), index);
    ImGui::PushID(id);
    // Without field cells there is nowhere to store the choice, so a configurable type then shows
    // a disabled button with the arrow glyph.
    const bool configurable = info.waitType == kActionWaitConfigurable && fields != nullptr;
    const bool waits = configurable ? fields[0].value.boolValue != 0 : info.waitType == kActionAlwaysWaits;
    // The button stays visible for types with a fixed mode, where it only informs.
    ImGui::BeginDisabled(!configurable);
    ImGui::SetCursorPosX(SimpleWidgets::WindowContentRegionMax().x - ImGui::GetFontSize() - kWaitButtonInset);
    char hidden[32];
    std::snprintf(hidden, sizeof(hidden), "##_%p", static_cast<const void*>(&info));
    int result = kRowUnchanged;
    if (SimpleWidgets::IconButton(waits ? kWaitsGlyph : kContinuesGlyph, hidden, true)) {
        // Also keeps fields[0] from being touched when fields is null, independently of the
        // disabled state.
        if (configurable) {
            fields[0].value.boolValue = waits ? 0 : 1;
            fields[0].modified = 1;
        }
        result = kRowChanged;
    }
    ImGui::EndDisabled();
    ImGui::PopID();
    ImGui::PopStyleColor(2);
    return result;
}

// Draws the row in two channels and returns what happened in it. The caller has to act on
// kRowRemoved itself, since nothing is taken out of the sequence here.
int ActionPaneBase::RenderAction(const ActionInfo* info, FieldInstance* fields, uint64_t ownerObjectID,
                                 uint64_t sequenceID, int index, const ImVec4& colour, ImVec2& bottomLeft)
{
    bottomLeft = ImGui::GetCursorScreenPos();
    // A null action draws nothing and leaves bottomLeft at the row's start. It returns before the
    // first push, so there is nothing to unwind.
    if (info == nullptr)
        return kRowUnchanged;
    const ImU32 packed = ImGui::ColorConvertFloat4ToU32(colour);
    ImGui::PushID(fields);
    char rowTag[16];
    std::snprintf(rowTag, sizeof(rowTag), "%d", index);
    VariableField::Context context;
    context.objectID = ownerObjectID;
    context.fieldIndex = index;
    context.rowTag = rowTag;
    context.kind = 2;

    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 rowStart = ImGui::GetCursorScreenPos();
    const ImRect clip = window->ClipRect;
    // Replaces the clip rectangle instead of intersecting with it, so that the frame can reach the
    // window's inner right edge beyond the content region.
    ImGui::PushClipRect(clip.Min, ImVec2(window->InnerRect.Max.x, clip.Max.y), false);
    ImDrawList* drawList = window->DrawList;
    // The frame's height is known only after the contents, yet it must lie behind them: contents
    // go to channel 1 now, the frame to channel 0 later. ImGui does not support nested splits of
    // one draw list, so nothing drawn before the merge may split this list again.
    drawList->ChannelsSplit(2);
    drawList->ChannelsSetCurrent(1);

    ImGui::SetCursorScreenPos(rowStart + style.FramePadding);
    ImGui::BeginGroup();
    const bool open = DrawArrowAndHeader(*info, sequenceID, index);
    ImGui::SameLine();
    // Places the remove button in the font-size gap that the header's bar left free at the right.
    ImGui::SetCursorPos(ImVec2(SimpleWidgets::WindowContentRegionMax().x - ImGui::GetFontSize(),
                               ImGui::GetCursorPosY() + style.FramePadding.y));
    int result = kRowUnchanged;
    // Each branch closes the group itself. After a removal neither summary nor fields are drawn,
    // so no editor works on an action about to go.
    if (SimpleWidgets::RemoveButton(FieldId("X##%d", index), false)) {
        ImGui::EndGroup();
        result = kRowRemoved;
    } else if (!open) {
        PushFont(ImGui_BgFX::Font::Small);
        const char* summary = GetActionSummary(index, sequenceID);
        ImGui::TextUnformatted(summary != nullptr ? summary : "");
        ImGui::PopFont();
        ImGui::EndGroup();
    } else {
        result = DrawOpenFields(context, *info, fields);
        ImGui::EndGroup();
    }
    if (open) {
        // The wait button's result counts only if nothing else happened, so a removal or a
        // committed field edit in the same frame is not overwritten.
        const int wait = DrawWaitButton(*info, fields, sequenceID, index);
        if (result == kRowUnchanged)
            result = wait;
    }

    // Taken after the wait button, so the frame encloses it; the caller gets the same position.
    bottomLeft = ImGui::GetCursorScreenPos();
    drawList->ChannelsSetCurrent(0);
    const ImVec2 frameMax(window->InnerRect.Max.x, bottomLeft.y);
    drawList->AddRectFilled(rowStart, frameMax, packed, style.FrameRounding);
    drawList->AddRect(rowStart, frameMax, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0, 1.0f);
    // Puts channel 0 below channel 1, which brings the frame behind the contents.
    drawList->ChannelsMerge();
    ImGui::PopClipRect();
    ImGui::PopID();
    return result;
}

// Edits two array cells as one list of rows: element j of the value cell belongs to element j of
// the action cell. Every row is added to or removed from both, as a shift in one alone would pair
// values with the wrong sequences. Returns 1 when anything changed.
int ActionPaneBase::DrawParallelTable(VariableField::Context context, const StructDescription* description,
                                      FieldInstance* fields, int valueField, int actionField, const char* valueHeader)
{
    FieldInstance& values = fields[valueField];
    FieldInstance& actions = fields[actionField];
    const bool objects = description->fields[valueField].type == FieldType::kObjectReference;
    // The shorter array sets the number of rows, so 3 values and 2 actions give 2 rows, and no
    // index runs past either one. Missing element storage gives none.
    const int32_t rows = HasElements(values, actions) ? ImMin(UsedElements(values), UsedElements(actions)) : 0;
    int result = 0;
    int removed = -1;
    if (ImGui::BeginTable("actions_table", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders,
                          ImVec2(kTableWidthShare * ImGui::GetContentRegionAvail().x, 0.0f))) {
        const ImGuiTableColumnFlags fixed = ImGuiTableColumnFlags_NoResize | ImGuiTableColumnFlags_NoSort;
        ImGui::TableSetupColumn(valueHeader, fixed);
        ImGui::TableSetupColumn("Action", fixed);
        ImGui::TableHeadersRow();
        const char* valueLabel = description->fields[valueField].label;
        for (int32_t j = 0; j < rows; ++j) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
            char label[300];
            std::snprintf(label, sizeof(label), "%s##%x", valueLabel != nullptr ? valueLabel : "", unsigned(j));
            VariableField::Context cell = context;
            cell.fieldIndex = j + kTableRowFieldBase;
            FieldInstance& element = values.value.elements[j];
            if (objects) {
                auto type = ObjectReferenceFieldType(kObjectReferenceID);
                // The picker works on an unsigned copy, which is written back only when it reports
                // an edit; -1 survives the conversion both ways.
                uint64_t id = uint64_t(element.value.objectID);
                const char* name = GetObjectName(id);
                const auto behavior = ObjectReferenceFieldBehavior(values.pickerKind);
                if (VariableField::ObjectReferenceField(label, name != nullptr ? name : "", cell, behavior, type, id,
                                                        nullptr, true, false, -1.0f) != FIELD_EDIT_NONE) {
                    element.value.objectID = int64_t(id);
                    element.modified = 1;
                    values.modified = 1;
                    result = 1;
                }
            } else {
                const FieldInfo& info = description->fields[valueField];
                VariableField::NumberFieldData data{int32_t(values.numericMode), false, info.minimum, info.maximum,
                                                    info.step, true};
                std::string typed;
                if (VariableField::FloatField(label, element.value.floatValue, cell, element.variableID,
                                              element.variableOwner, typed, data) != FIELD_EDIT_NONE) {
                    // The typed text becomes the number only while no variable is bound to the
                    // element; with one, the stored number is left as it was.
                    if (element.variableID == 0)
                        element.value.floatValue = LeadingFloat(typed, element.value.floatValue);
                    element.modified = 1;
                    values.modified = 1;
                    result = 1;
                }
            }
            ImGui::TableSetColumnIndex(1);
            ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - kEditButtonInset);
            if (SimpleWidgets::Button(FieldId("Edit...##%d", j)))
                OpenSequenceEditor(actions.value.elements[j].value.id, context.objectID);
            ImGui::SameLine();
            ImGui::SetCursorPos(ImVec2(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - kRemoveInset,
                                       ImGui::GetCursorPosY() + kRemoveLowering * ImGui::GetFontSize()));
            if (SimpleWidgets::RemoveButton(FieldId("X_%d", j), true))
                removed = j;
        }
        ImGui::EndTable();
    }
    if (removed >= 0) {
        // Closes the gap in both arrays: removing row 1 of 4 copies row 2 to 1 and row 3 to 2, and
        // the count drops to 3. The last element keeps its old contents beyond the count.
        for (int32_t k = removed; k + 1 < rows; ++k) {
            values.value.elements[k] = values.value.elements[k + 1];
            actions.value.elements[k] = actions.value.elements[k + 1];
        }
        values.elementCount = rows - 1;
        actions.elementCount = rows - 1;
        MarkModified(values, actions);
        result = 1;
    }
    // Takes this frame's removal into account, so the buttons below work on the current count.
    const int32_t count = removed >= 0 ? rows - 1 : rows;
    const ImVec2 button(kPlusMinusSize, kPlusMinusSize);
    // One element of each array stays unused: with a capacity of 8 the button is enabled up to 6
    // rows and adds at most a seventh. It is also disabled without element storage, which the
    // click would write to.
    ImGui::BeginDisabled(count + 1 >= actions.elementCapacity || count + 1 >= values.elementCapacity ||
                         !HasElements(values, actions));
    if (ImGui::Button("+", button)) {
        // The element may still hold a row removed earlier, so both halves are cleared before the
        // count takes them in.
        ClearElement(values.value.elements[count], objects);
        ClearElement(actions.value.elements[count], false);
        values.elementCount = count + 1;
        actions.elementCount = count + 1;
        MarkModified(values, actions);
        result = 1;
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    // Keeps the count from going below 0. The last row is dropped by lowering the counts alone.
    ImGui::BeginDisabled(count < 1);
    if (ImGui::Button("-", button)) {
        values.elementCount = count - 1;
        actions.elementCount = count - 1;
        MarkModified(values, actions);
        result = 1;
    }
    ImGui::EndDisabled();
    return result;
}

// Draws the variable, then the table of values and their sequences, then the sequence for all
// other values. The description needs at least 4 fields, since index 3 is read. The context is a
// copy, so changing its field index does not reach the caller.
int ActionPaneBase::DisplayCaseStatement(VariableField::Context context, const StructDescription* description,
                                         FieldInstance* fields, int)
{
    if (description == nullptr || fields == nullptr || description->fieldCount <= kCaseOtherwise)
        return 0;
    int result = 0;
    context.fieldIndex = kCaseVariable;
    if (DisplayField(context, description, fields) != FIELD_EDIT_NONE)
        result = 1;
    if (DrawParallelTable(context, description, fields, kCaseValues, kCaseActions, "Value") != 0)
        result = 1;
    ImGui::NewLine();
    context.fieldIndex = kCaseOtherwise;
    if (DisplayField(context, description, fields) != FIELD_EDIT_NONE)
        result = 1;
    return result;
}

// Draws fields 0 to 4, the table over fields 5 and 6 where it applies, then fields 7 to 10. The
// description needs at least 11 fields.
int ActionPaneBase::DisplayCheckObjectIntersection(VariableField::Context context,
                                                   const StructDescription* description, FieldInstance* fields, int)
{
    if (description == nullptr || fields == nullptr || description->fieldCount <= kOverlapLastField)
        return 0;
    int result = 0;
    for (int f = 0; f < kOverlapObjects; ++f) {
        context.fieldIndex = f;
        if (DisplayField(context, description, fields) != FIELD_EDIT_NONE)
            result = 1;
    }
    // Tested after the compare-to field was drawn, so the table follows a change of it in the same
    // frame. Otherwise fields 5 and 6 are not shown, and their contents stay.
    if (fields[kOverlapCompareTo].value.intValue == kMultipleObjects &&
        DrawParallelTable(context, description, fields, kOverlapObjects, kOverlapActions, "Object") != 0)
        result = 1;
    for (int f = kOverlapActions + 1; f <= kOverlapLastField; ++f) {
        context.fieldIndex = f;
        if (DisplayField(context, description, fields) != FIELD_EDIT_NONE)
            result = 1;
    }
    return result;
}

} // namespace KS
