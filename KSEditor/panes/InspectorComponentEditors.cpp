/*
 * Draws one component's section in the inspector, with a special layout for some component types
 * and the pane's generic one for the rest. Display picks the layout by type identifier; layouts
 * that arrange their own fields open with BeginSection and close with the component footer. Field
 * edits write the FieldInstance cells in place and come back merged into one FieldEditResult,
 * while path points, clip settings and tools go through commands. Clicks and drops that add,
 * remove or move array elements are noted while the rows are drawn and applied afterwards, so a
 * loop never runs over an array that has just changed.
 */
#include "panes/InspectorComponentEditors.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "api/DialogPathCommands.h"
#include "api/FrameAnimationCommands.h"
#include "api/ObjectEditCommands.h"
#include "api/SelectionCommands.h"
#include "core/FieldInstance.h"
#include "core/StructDescription.h"
#include "panes/ActionEditorPane.h"
#include "panes/DialogFlowPane.h"
#include "panes/FiniteNumber.h"
#include "panes/OpenAnimationEditor.h"
#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "shell/Pane.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/DragPayload.h"
#include "widgets/DragPayloads.h"
#include "widgets/EditField.h"
#include "widgets/FieldId.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/Toggle.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

constexpr float kButtonHeight = 25.0f;
const ImVec2 kSquareButton(25.0f, 25.0f);
const ImVec2 kAlignButton(25.0f, 25.0f);
constexpr float kAlignGroupGap = 20.0f;
const ImVec2 kStopSize(22.0f, 22.0f);
constexpr float kStopGap = 2.0f;
// How far outside the gradient row, in pixels, a dragged stop may be released and still be kept.
constexpr float kStopKeepMargin = 33.0f;
// A drop counts this far above and below the line between two rows.
constexpr float kDropBandHalf = 8.0f;
constexpr float kDropBandInset = 4.0f;
constexpr float kRemoveLowering = 0.3f;
constexpr float kNameColumnShare = 0.7f;
constexpr int kMaskTool = 4;

// Text box fields.
constexpr int kTextBoxWidth = 2;
constexpr int kTextBoxHeight = 3;
constexpr int kJustification = 4;
constexpr int kVerticalAlignment = 5;
// Fields from this index on are drawn generically. The text section needs at least this one, so it
// asks BeginSection for 7 fields.
constexpr int kFirstTextField = 6;

// Two of these with the usual gap between them fill the row: 208 pixels with a spacing of 8 gives
// 100 each. It reads the space left at the cursor, so it is taken before the first button is
// drawn.
ImVec2 HalfWidthButton()
{
    return ImVec2((ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) * 0.5f, kButtonHeight);
}

FieldEditResult AnyChange(FieldEditResult result, FieldEditResult next)
{
    return Pane::MergeFieldResult(result, next);
}

// The payload of a dragged gradient stop: whose gradient it belongs to and which stop.
struct StopPayload {
    uint64_t object = 0;
    int32_t component = 0;
    int32_t field = 0;
    // Index in the array of inner colours, which leaves out the fixed start and end; -1 when the
    // payload only names a gradient.
    int32_t index = -1;

    // The order written here is the order Decode reads, so the two must change together.
    std::string Encode() const
    {
        DragPayloadWriter writer;
        writer.U64(object).Int(component).Int(field).Int(index);
        return std::string(writer.Bytes().begin(), writer.Bytes().end());
    }

    static bool Decode(const ImGuiPayload* payload, StopPayload& out)
    {
        // Null is normal here: ImGui returns it while nothing is dragged or nothing has been
        // dropped.
        if (payload == nullptr || !payload->IsDataType(DragPayloads::kGradientStop)) {
            return false;
        }
        DragPayloadReader reader(payload->Data, payload->DataSize);
        StopPayload stop;
        stop.object = reader.U64();
        stop.component = reader.Int();
        stop.field = reader.Int();
        stop.index = reader.Int();
        // The fields are read into a local first, so a payload of the wrong length leaves `out`
        // untouched.
        if (!reader.AtEnd()) {
            return false;
        }
        out = stop;
        return true;
    }

    // The index is left out: this asks whether two stops may trade places, not whether they are
    // the same stop.
    bool SameGradient(const StopPayload& other) const
    {
        return object == other.object && component == other.component && field == other.field;
    }
};

// Every byte of the value: a union's {} clears its first member alone.
void ClearCell(FieldInstance& cell)
{
    std::memset(&cell.value, 0, sizeof(cell.value));
    cell.modified = 1;
}

// Appends one element (cleared) or drops the last one, for every array given, in step.
void Resize(std::initializer_list<FieldInstance*> arrays, int delta)
{
    // No bounds are checked here. The caller must know that each array has a free slot before
    // adding and an element before dropping, which is why the buttons that supply `delta` are
    // given those conditions. Parallel arrays are passed together so that index i keeps meaning
    // the same row in each.
    for (FieldInstance* array : arrays) {
        if (delta > 0) {
            ClearCell(array->value.elements[array->elementCount]);
        }
        array->elementCount += delta;
        array->modified = 1;
    }
}

bool CanGrow(const FieldInstance& array)
{
    // The elements sit in storage of fixed capacity and nothing here reallocates it, so a full
    // array cannot take another.
    return array.elementCount + 1 <= array.elementCapacity;
}

} // namespace

// `to` is the element's index after the move, and those in between shift by one. An index out of
// range returns false and changes nothing; equal indexes return true with the order kept.
bool InspectorComponentEditors::MoveElement(FieldInstance& array, int from, int to)
{
    if (from < 0 || to < 0 || from >= array.elementCount || to >= array.elementCount) {
        return false;
    }
    FieldInstance* elements = array.value.elements;
    if (from < to) {
        // Moving down the list: A B C D from 0 to 2 rotates the first three to B C A, giving B C A
        // D.
        std::rotate(elements + from, elements + from + 1, elements + to + 1);
    } else if (to < from) {
        // Moving up the list: A B C D from 3 to 1 rotates the last three to D B C, giving A D B C.
        std::rotate(elements + to, elements + from, elements + from + 1);
    }
    array.modified = 1;
    return true;
}

void InspectorComponentEditors::RemoveElement(FieldInstance& array, int index)
{
    if (index < 0 || index >= array.elementCount) {
        return;
    }
    FieldInstance* elements = array.value.elements;
    // Later elements slide down one slot: with 4 elements and index 1, elements 2 and 3 land in 1
    // and 2. For the last element the range is empty and only the count drops. The freed slot
    // keeps its old value, which Resize clears before using it again.
    std::copy(elements + index + 1, elements + array.elementCount, elements + index);
    --array.elementCount;
    array.modified = 1;
}

FieldEditResult InspectorComponentEditors::Display(VariableField::Context context,
                                                   const StructDescription* description, FieldInstance* fields,
                                                   int component)
{
    // Without a description the type is 0, which matches no case and leads to the generic layout.
    const uint32_t type = description != nullptr ? description->typeIdentifier : 0;
    // Only the sprite animation draws without cells; the rest index theirs.
    switch (fields != nullptr || type == 'FRAN' ? type : 0) {
    case 'ACTL':
        return DisplayActionLibraryComponent(context, description, fields, component);
    case 'DGFL':
        return DisplayDialogFlowComponent(context, description, fields, component);
    case 'FRAN':
        return DisplayFrameAnimationComponent(context, description, fields, component);
    case 'PART':
        return DisplayParticleComponent(context, description, fields, component);
    case 'PTHC':
        return DisplayPathComponent(context, description, fields, component);
    case 'RDIM':
        return DisplayRenderImageComponent(context, description, fields, component);
    case 'TEXT':
        return DisplayTextComponent(context, description, fields, component);
    default:
        return mPane.DisplayHeaderAndFieldInstances(context, description, fields, component);
    }
}

// Draws the header and decides whether the body follows. On true the caller draws the body and
// then the footer; on false it returns `result` at once, as the footer, if there is a description,
// has been drawn here. `fieldsNeeded` protects the fixed field indexes a layout uses.
bool InspectorComponentEditors::BeginSection(VariableField::Context context, const StructDescription* description,
                                             FieldInstance* fields, int component, int fieldsNeeded,
                                             FieldEditResult& result)
{
    if (description == nullptr) {
        result = FIELD_EDIT_NONE;
        return false;
    }
    result = mPane.DisplayComponentHeader(description, fields, component);
    if (result == FIELD_EDIT_REMOVE_COMPONENT || description->fieldCount < fieldsNeeded) {
        mPane.DisplayComponentFooter(context, description, fields, component);
        return false;
    }
    return true;
}

// Both ends are included. An empty range draws nothing, which callers rely on: a dialog flow with
// just its two array fields asks for 0 to -1.
FieldEditResult InspectorComponentEditors::Generic(VariableField::Context context,
                                                   const StructDescription* description, FieldInstance* fields,
                                                   int first, int last)
{
    return last < first ? FIELD_EDIT_NONE
                        : mPane.DisplayFieldInstances(context, description, fields, 0, first, last);
}

FieldEditResult InspectorComponentEditors::DisplayRenderImageComponent(VariableField::Context context,
                                                                       const StructDescription* description,
                                                                       FieldInstance* fields, int component)
{
    const FieldEditResult result = mPane.DisplayHeaderAndFieldInstances(context, description, fields, component);
    ImGui::NewLine();
    // Read once, because Remove Background may change the selected tool before the colours are
    // popped. Testing the tool again down there could leave the pushes and pops unequal.
    const bool masking = GetSelectedTool() == kMaskTool;
    if (masking) {
        const ImVec4 pressed = ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive);
        ImGui::PushStyleColor(ImGuiCol_Button, pressed);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, pressed);
    }
    // Side by side while the longer label fits half the width; one over the other, whole width, when not.
    ImVec2 size = HalfWidthButton();
    // With a label of 140 and padding of 4 the button needs 148 pixels; a row of 308 with spacing
    // 8 offers 150 each, so both share it.
    const bool together =
        ImGui::CalcTextSize("Remove Background...").x + 2.0f * ImGui::GetStyle().FramePadding.x <= size.x;
    if (!together) {
        size.x = ImGui::GetContentRegionAvail().x;
    }
    // The component number after ## keeps the ids of two such components in the inspector apart
    // without showing in the label.
    if (ImGui::Button(FieldId("Remove Background...##%d", component), size)) {
        SetMaskTool();
    }
    if (together) {
        ImGui::SameLine();
    }
    if (ImGui::Button(FieldId("Fit Bounds##%d", component), size)) {
        FitBounds(context.objectID);
    }
    if (masking) {
        ImGui::PopStyleColor(2);
    }
    return result;
}

FieldEditResult InspectorComponentEditors::DisplayTextComponent(VariableField::Context context,
                                                                const StructDescription* description,
                                                                FieldInstance* fields, int component)
{
    FieldEditResult result = FIELD_EDIT_NONE;
    // Seven fields are required, so the cells at 2 to 6 used below exist.
    if (!BeginSection(context, description, fields, component, kFirstTextField + 1, result)) {
        return result;
    }
    result = AnyChange(result, Generic(context, description, fields, 0, 1));

    // Alignment: two groups of three icon buttons, side by side when both fit.
    const ImGuiStyle& style = ImGui::GetStyle();
    // Three buttons and the two gaps inside a group: 91 pixels with a spacing of 8. Both groups
    // then need 2 * 91 + 20 = 202.
    const float groupWidth = 2.0f * style.ItemSpacing.x + 3.0f * kAlignButton.x;
    VariableField::BeginFieldRowNoLabel(groupWidth);
    struct AlignButton {
        const char* icon;
        const char* id;
        int field;
        int value;
    };
    static constexpr AlignButton kButtons[] = {
        {"\xEF\x80\xB6", "##align_left", kJustification, 0},   {"\xEF\x80\xB7", "##align_center", kJustification, 1},
        {"\xEF\x80\xB8", "##align_right", kJustification, 2},  {"\xEF\x81\xA2", "##valign_top", kVerticalAlignment, 0},
        {"\xEF\x81\xBD", "##valign_middle", kVerticalAlignment, 1},
        {"\xEF\x81\xA3", "##valign_bottom", kVerticalAlignment, 2},
    };
    const bool together = ImGui::GetContentRegionAvail().x >= 2.0f * groupWidth + kAlignGroupGap;
    for (int i = 0; i < 6; ++i) {
        const AlignButton& button = kButtons[i];
        // Button 3 opens the vertical group. Without a SameLine before it, it starts a new line,
        // which is how the groups stack when space is short.
        if (i == 3) {
            if (together) {
                ImGui::SameLine(0.0f, kAlignGroupGap);
            }
        } else if (i > 0) {
            ImGui::SameLine();
        }
        FieldInstance& cell = fields[button.field];
        if (SimpleWidgets::IconToggleButton(button.icon, button.id, kAlignButton,
                                            cell.value.intValue == button.value)) {
            cell.value.intValue = button.value;
            cell.modified = 1;
            result = AnyChange(result, FIELD_EDIT_CHANGED);
        }
    }
    VariableField::EndFieldRow();

    // Width and height: one row when both fit, else stacked with their labels beside.
    ImGui::PushID("size_");
    const float numberWidth = 90.0f;
    VariableField::BeginFieldRow("Box", true, false);
    // Measured in the value column, beside the label.
    const bool narrow = 2.0f * numberWidth + style.ItemSpacing.x > ImGui::GetContentRegionAvail().x;
    const float column = VariableField::FieldColumnIndent();
    const char* labels[2] = {"Width", "Height"};
    for (int i = 0; i < 2; ++i) {
        const int field = i == 0 ? kTextBoxWidth : kTextBoxHeight;
        FieldInstance& cell = fields[field];
        // `context` is this call's own copy, so changing its field index does not reach the
        // caller. It must be set before each field is drawn, as the controls are handed the
        // context and not the index.
        context.fieldIndex = field;
        VariableField::NumberFieldData data;
        data.showLabel = false;
        std::string text;
        if (i == 1) {
            if (narrow) {
                VariableField::BeginFieldRowNoLabel(numberWidth);
            } else {
                ImGui::SameLine();
            }
        }
        const FieldEditResult edit = VariableField::FloatField(labels[i], cell.value.floatValue, context,
                                                               cell.variableID, cell.variableOwner, text, data);
        if (edit != FIELD_EDIT_NONE) {
            // Only a cell without a variable takes its number from the typed text. With a variable
            // id set the stored number stays as it is, and the cell is still marked modified.
            if (cell.variableID == 0) {
                float value = cell.value.floatValue;
                // Text that does not parse to a finite number leaves the stored value alone.
                if (ParseFiniteFloat(text, value)) {
                    cell.value.floatValue = value;
                }
            }
            cell.modified = 1;
            result = AnyChange(result, FIELD_EDIT_CHANGED);
        }
        if (narrow) {
            ImGui::SameLine();
            ImGui::TextUnformatted(labels[i]);
            VariableField::EndFieldRow();
        }
    }
    if (!narrow) {
        VariableField::EndFieldRow();
        // On one row the captions go below the boxes instead, at fixed offsets from the value
        // column, which was measured while the row was open.
        ImGui::SetCursorPosX(column + 25.0f);
        ImGui::TextDisabled("Width");
        ImGui::SameLine(column + 135.0f);
        ImGui::TextDisabled("Height");
    }
    ImGui::PopID();

    for (int field = kFirstTextField; field < description->fieldCount; ++field) {
        context.fieldIndex = field;
        result = AnyChange(result, mPane.DisplayField(context, description, fields));
        // The id test comes first, so the button is drawn only beneath the 'TCTX' field.
        if (description->fields[field].id == 'TCTX' &&
            ImGui::Button("Open in Text Database Editor", ImVec2(-1.0f, kButtonHeight))) {
            if (EditorUI* editor = WidgetServices::GetEditorUI()) {
                editor->Window_TextDbEditor();
            }
        }
    }
    mPane.DisplayComponentFooter(context, description, fields, component);
    return result;
}

FieldEditResult InspectorComponentEditors::DisplayFrameAnimationComponent(VariableField::Context context,
                                                                          const StructDescription* description,
                                                                          FieldInstance* fields, int component)
{
    // Shared by every sprite animation shown: the clip last chosen.
    static int currentAnimation = -1;
    // Only this result is returned. The clip controls below act on the object through commands and
    // touch no cell, so they report no field edit.
    const FieldEditResult result = mPane.DisplayHeaderAndFieldInstances(context, description, fields, component);
    ImGui::Spacing();
    const uint64_t object = context.objectID;
    // Zeroed first, so the clip count is 0 and the controls stay hidden if the call fills nothing
    // in.
    FrameAnimationInfo info = {};
    GetFrameAnimationInfo(&info, object);
    const int count = info.sequenceCount;
    if (count > 0) {
        g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
        // `items` points into these strings, so the vector gets its full size up front. Growing it
        // later could move the strings and leave the pointers dangling.
        std::vector<std::string> names(static_cast<size_t>(count));
        std::vector<const char*> items(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            AnimationSequenceInfo clip = {};
            GetAnimationSequenceInfo(&clip, object, i);
            names[size_t(i)] = clip.name != nullptr ? clip.name : "";
            items[size_t(i)] = names[size_t(i)].c_str();
        }
        // The index is shared, so it may come from an object with more clips, or still be -1. The
        // last clip is chosen then: index 5 on an object with 3 clips becomes 2.
        if (currentAnimation < 0 || currentAnimation >= count) {
            currentAnimation = count - 1;
        }
        const ToggleConfig style = MakeToggleStyle(!EditorColors::IsDarkMode());
        // The switch draws no label of its own.
        const auto labelled = [&style](const char* label, bool* value) {
            const bool flipped = ImGui::Toggle(label, value, style);
            ImGui::SameLine();
            ImGui::TextUnformatted(label);
            return flipped;
        };
        // The object stores one start clip, so the switch shows on only while that clip is the
        // chosen one. Switching it on for another clip replaces the index, and switching it off
        // stores -1.
        bool playOnStart = currentAnimation == info.playOnStartSequence;
        if (labelled("Play On Start", &playOnStart)) {
            SetPlayOnStartSequenceIndex(object, playOnStart ? currentAnimation : -1);
        }
        bool rewind = info.rewindWhenDisabled != 0;
        if (labelled("Rewind When Disabled", &rewind)) {
            SetRewindWhenDisabled(object, rewind);
        }
        SimpleWidgets::EditableModernCombo("##_Clips", items[size_t(currentAnimation)], &currentAnimation,
                                           items.data(), count, -1, false);
        ImGui::SameLine();
        // The combo above can write currentAnimation in this same frame, so the range is tested
        // again before playing.
        if (ImGui::Button(FieldId("Preview##%d", component)) && currentAnimation >= 0 && currentAnimation < count) {
            PlaySequence(object, currentAnimation);
        }
        ImGui::PopFont();
    }
    if (ImGui::Button(FieldId("Edit Clips...##%d", component), ImVec2(150.0f, kButtonHeight))) {
        OpenAnimationEditor(object);
    }
    return result;
}

// Field 0 holds the names and field 1 the actions, and row i is the pair at index i. Each move,
// removal or resize below is therefore done to both arrays with the same indexes.
FieldEditResult InspectorComponentEditors::DisplayActionLibraryComponent(VariableField::Context context,
                                                                         const StructDescription* description,
                                                                         FieldInstance* fields, int component)
{
    // No drop pending: the rows' bands are found again this frame.
    mDragDrop.delivered = false;
    mDragDrop.hasTarget = false;
    FieldEditResult result = FIELD_EDIT_NONE;
    if (!BeginSection(context, description, fields, component, 2, result)) {
        return result;
    }
    FieldInstance& names = fields[0];
    FieldInstance& actions = fields[1];
    // The shorter array sets the rows, so neither is indexed past its count.
    const int rows = std::min(names.elementCount, actions.elementCount);
    // Remembered and applied after the table: removing inside the loop would shift the rows still
    // to be drawn.
    int removed = -1;
    std::vector<float> rowTops;
    float left = 0.0f, right = 0.0f, bottom = 0.0f;
    if (ImGui::BeginTable("actions_table", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
        ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthFixed,
                                ImGui::GetContentRegionAvail().x * kNameColumnShare);
        ImGui::TableSetupColumn("Action");
        ImGui::TableHeadersRow();
        for (int i = 0; i < rows; ++i) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            // Screen position of the row's top edge, where the drop band for inserting before this
            // row is centred.
            rowTops.push_back(ImGui::GetCursorScreenPos().y);
            left = ImGui::GetCursorScreenPos().x;
            FieldInstance& name = names.value.elements[i];
            std::string text = name.value.text != nullptr ? name.value.text : "";
            ImGui::SetNextItemWidth(-1.0f);
            if (EditField::TextInput(FieldId("##_name_%d", i), EditField::kContinuous, text)) {
                // The pool's copy lives until the next frame; the inspector writes the cells back now.
                name.value.text = WidgetServices::Temporary(text);
                name.modified = 1;
                names.modified = 1;
                result = AnyChange(result, FIELD_EDIT_CHANGED);
            }
            // The drag carries the row, the component and the object, which are compared after the
            // table to find the library it came from.
            mDragDrop.DropSource("", i, DragPayloads::kActionLibrary, component, context.objectID, "",
                                 text.c_str());
            ImGui::TableSetColumnIndex(1);
            if (ImGui::Button(FieldId("Edit...##%d", i), ImVec2(ImGui::GetContentRegionAvail().x - 20.0f, 0.0f)))
                ActionEditorPane::Open(actions.value.elements[i].value.id, context.objectID, text.c_str());
            ImGui::SameLine();
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() + kRemoveLowering * ImGui::GetFontSize());
            if (SimpleWidgets::RemoveButton(FieldId("X_%d", i), true)) {
                removed = i;
            }
            right = ImGui::GetCurrentTable()->OuterRect.Max.x;
            bottom = ImGui::GetCursorScreenPos().y;
        }
        ImGui::EndTable();
    }
    if (rows > 0) {
        bottom = ImGui::GetItemRectMax().y;
        rowTops.push_back(bottom);
        // One band more than there are rows: band i means "insert before row i" and the last one,
        // on the table's bottom edge, means "insert at the end". Three rows give targets 0 to 3.
        for (int i = 0; i <= rows; ++i) {
            const float y = rowTops[size_t(i)];
            mDragDrop.DropTarget(ImVec2(left + kDropBandInset, y - kDropBandHalf), ImVec2(right, y + kDropBandHalf),
                                 1.0f, 1.0f, "", i, DragPayloads::kActionLibrary);
        }
    }
    mDragDrop.RenderHighlight();

    DragDrop::DragDropData source;
    // Every library shown sees the drag: only the one it came from moves a row.
    if (mDragDrop.delivered && rows >= 2 && DragDrop::DragDropData::FromPayload(ImGui::GetDragDropPayload(), source) &&
        source.id == context.objectID && source.number == component) {
        // Name fields are identified by row number, so one left active would go on editing its old
        // row after another name has moved there.
        ImGui::ClearActiveID();
        const int from = source.index;
        const int target = mDragDrop.target.index;
        if (from != target && from >= 0 && from < rows) {
            // The target is a gap, counted with the dragged row still in place. Taking the row out
            // shifts the later gaps up: row 0 dropped in gap 3 of A B C D goes to index 2, giving
            // B C A D. Gaps above the row need no change.
            const int to = target > from ? target - 1 : target;
            if (MoveElement(names, from, to) && MoveElement(actions, from, to)) {
                result = AnyChange(result, FIELD_EDIT_CHANGED);
            }
        }
    }
    if (removed >= 0) {
        RemoveElement(names, removed);
        RemoveElement(actions, removed);
        result = AnyChange(result, FIELD_EDIT_CHANGED);
    }
    // Plus needs a free slot in both arrays, since Resize adds to both without checking.
    const int change = SimpleWidgets::PlusMinusButton("actions", CanGrow(names) && CanGrow(actions),
                                                      names.elementCount > 0);
    if (change != 0) {
        Resize({&names, &actions}, change);
        result = AnyChange(result, FIELD_EDIT_CHANGED);
    }
    mPane.DisplayComponentFooter(context, description, fields, component);
    return result;
}

// The last two fields are parallel arrays, the choices' text boxes and their receivers, shown as a
// two-column table. The fields before them are drawn generically.
FieldEditResult InspectorComponentEditors::DisplayDialogFlowComponent(VariableField::Context context,
                                                                      const StructDescription* description,
                                                                      FieldInstance* fields, int component)
{
    FieldEditResult result = FIELD_EDIT_NONE;
    if (!BeginSection(context, description, fields, component, 2, result)) {
        return result;
    }
    const int count = description->fieldCount;
    // With 6 fields this draws 0 to 3 and leaves 4 and 5 for the table.
    result = AnyChange(result, Generic(context, description, fields, 0, count - 3));
    ImGui::Separator();
    ImGui::TextUnformatted("Choice objects");
    FieldInstance& texts = fields[count - 2];
    FieldInstance& receivers = fields[count - 1];
    const ImVec4 header = ImGui::GetStyleColorVec4(ImGuiCol_Header);
    // Hovered and active headers get the plain header colour, so the table's header row does not
    // light up like something clickable.
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, header);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, header);
    if (ImGui::BeginTable("choices_table", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
        const ImGuiTableColumnFlags fixed =
            ImGuiTableColumnFlags_NoResize | ImGuiTableColumnFlags_NoSort;
        ImGui::TableSetupColumn("Text Box", fixed | ImGuiTableColumnFlags_WidthFixed,
                                ImGui::GetContentRegionAvail().x * 0.5f);
        ImGui::TableSetupColumn("Trigger Reciver", fixed);
        ImGui::TableHeadersRow();
        const int rows = std::min(texts.elementCount, receivers.elementCount);
        for (int i = 0; i < rows; ++i) {
            // Rows in a column pass the same context to the field control, so the row number is
            // what keeps their widget ids apart.
            ImGui::PushID(i);
            ImGui::TableNextRow();
            for (int column = 0; column < 2; ++column) {
                ImGui::TableSetColumnIndex(column);
                const int field = count - 2 + column;
                FieldInstance& array = fields[field];
                context.fieldIndex = field;
                if (mPane.DrawFieldControl(context, array.value.elements[i], description->fields[field], false) !=
                    FIELD_EDIT_NONE) {
                    // The element and the array holding it are both marked, as for an edited name
                    // in the action library.
                    array.value.elements[i].modified = 1;
                    array.modified = 1;
                    result = AnyChange(result, FIELD_EDIT_CHANGED);
                }
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleColor(2);
    const int change =
        SimpleWidgets::PlusMinusButton("choice", CanGrow(texts) && CanGrow(receivers), texts.elementCount > 0);
    if (change != 0) {
        Resize({&texts, &receivers}, change);
        result = AnyChange(result, FIELD_EDIT_CHANGED);
    }
    ImGui::Separator();
    const ImVec2 size = HalfWidthButton();
    if (ImGui::Button(FieldId("Edit...##%d", component), size))
        DialogFlowPane::Open(&mPane, context.objectID, component);
    ImGui::SameLine();
    // The command runs only on a click, and the dialog opens only when it returns false.
    if (ImGui::Button(FieldId("Add Missing Actions##%d", component), size) &&
        !AutoAddDialogFlowActions(context.objectID, component)) {
        if (EditorUI* editor = WidgetServices::GetEditorUI()) {
            editor->ShowModalDialog("Could not add missing actions!", "OK", nullptr);
            editor->GetModalDialog().SetSubMessage(
                "Make sure the dialog script and action library fields are not empty.");
        }
    }
    mPane.DisplayComponentFooter(context, description, fields, component);
    return result;
}

FieldEditResult InspectorComponentEditors::DisplayPathComponent(VariableField::Context context,
                                                                const StructDescription* description,
                                                                FieldInstance* fields, int component)
{
    FieldEditResult result = FIELD_EDIT_NONE;
    if (!BeginSection(context, description, fields, component, 1, result)) {
        return result;
    }
    const FieldInstance& points = fields[0];
    // Taken once and used to the end: the minus button's command needs the index of the last point
    // as drawn, n - 1.
    const int n = points.elementCount;
    int removed = -1;
    if (ImGui::BeginTable("spline_table", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
        ImGui::TableSetupColumn("Index", ImGuiTableColumnFlags_WidthFixed, 40.0f);
        ImGui::TableSetupColumn("Name");
        ImGui::TableSetupColumn("");
        ImGui::TableHeadersRow();
        for (int i = 0; i < n; ++i) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::Text("%d:", i);
            ImGui::TableSetColumnIndex(1);
            const char* text = points.value.elements[i].value.text;
            ImGui::TextUnformatted(text != nullptr ? text : "");
            ImGui::TableSetColumnIndex(2);
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() + kRemoveLowering * ImGui::GetFontSize());
            // A path keeps at least two points.
            ImGui::BeginDisabled(n < 3);
            if (SimpleWidgets::RemoveButton(FieldId("X_%d", i), true)) {
                removed = i;
            }
            ImGui::EndDisabled();
        }
        ImGui::EndTable();
    }
    // Minus follows the same rule as the rows' buttons: with 3 points one may go, with 2 none.
    const int change = SimpleWidgets::PlusMinusButton("points", n + 1 <= points.elementCapacity, n >= 3);
    result = AnyChange(result, Generic(context, description, fields, 1, description->fieldCount - 1));
    mPane.DisplayComponentFooter(context, description, fields, component);
    // The commands change the points at once; the cells read above are then stale and not written back.
    if (removed >= 0 || change != 0) {
        // One command per frame at most: a row's remove button goes before plus and minus.
        if (removed >= 0) {
            RemovePathPoint(context.objectID, component, removed);
        } else if (change > 0) {
            AddPathPoint(context.objectID, component);
        } else {
            RemovePathPoint(context.objectID, component, n - 1);
        }
        return FIELD_EDIT_NONE;
    }
    return result;
}

FieldEditResult InspectorComponentEditors::DisplayParticleComponent(VariableField::Context context,
                                                                    const StructDescription* description,
                                                                    FieldInstance* fields, int component)
{
    FieldEditResult result = FIELD_EDIT_NONE;
    if (!BeginSection(context, description, fields, component, 0, result)) {
        return result;
    }
    // Fields are looked up by id and a negative index means the field is absent, so no minimum
    // field count is asked of BeginSection.
    const int start = GetFieldIndex(description, 'PCL0');
    const int end = GetFieldIndex(description, 'PCL1');
    const int gradient = GetFieldIndex(description, 'PGCL');
    const int link = GetFieldIndex(description, 'PDRV');
    // Both 0 and -1 stand for no object. With a real link the 'PPSX' and 'PPSY' fields are still
    // shown but cannot be edited.
    const bool linked = link >= 0 && fields[link].value.objectID != -1 && fields[link].value.objectID != 0;
    // When all three colour fields exist they become one row of stops, drawn where the gradient
    // field stands, and the start and end are skipped. If one is missing, the others are drawn as
    // ordinary fields.
    const bool asGradient = start >= 0 && end >= 0 && gradient >= 0;
    for (int field = 0; field < description->fieldCount; ++field) {
        if (asGradient && (field == start || field == end)) {
            continue;
        }
        context.fieldIndex = field;
        if (asGradient && field == gradient) {
            if (DisplayParticleGradient(context, description->fields[field].label, fields[start], fields[gradient],
                                        fields[end], component)) {
                result = AnyChange(result, FIELD_EDIT_CHANGED);
            }
            continue;
        }
        const uint32_t id = description->fields[field].id;
        ImGui::BeginDisabled(linked && (id == 'PPSX' || id == 'PPSY'));
        result = AnyChange(result, mPane.DisplayField(context, description, fields));
        ImGui::EndDisabled();
    }
    mPane.DisplayComponentFooter(context, description, fields, component);
    return result;
}

// Shows the colours as a row of squares: stop 0 is `start`, stops 1 to count are the array's
// elements 0 to count - 1, and stop count + 1 is `end`. Picking writes the colour at once; moving,
// adding and removing wait until the row is drawn. True means that something changed.
bool InspectorComponentEditors::DisplayParticleGradient(VariableField::Context context, const char* label,
                                                        FieldInstance& start, FieldInstance& colours,
                                                        FieldInstance& end, int component)
{
    ImGui::AlignTextToFramePadding();
    ImGui::Text("%s ", label != nullptr ? label : "");
    ImGui::SameLine(ImGui::GetContentRegionAvail().x * Pane::INDENT_PERCENT);
    const ImVec2 rowMin = ImGui::GetCursorScreenPos();
    const StopPayload self{context.objectID, component, context.fieldIndex, -1};
    StopPayload dragged;
    // Looked up before the stops are drawn, so a release that lands on none of them can still be
    // recognised below as a stop of this gradient.
    const bool dragging = StopPayload::Decode(ImGui::GetDragDropPayload(), dragged) && self.SameGradient(dragged);
    const int count = colours.elementCount;
    bool changed = false;
    int dropSource = -1, dropTarget = -1;
    for (int stop = 0; stop <= count + 1; ++stop) {
        if (stop > 0) {
            ImGui::SameLine(0.0f, kStopGap);
        }
        // The stops share the labels "##stop" and "##stop_picker"; the pushed number separates
        // them. Opening and drawing the popup must both stay inside this scope to meet the same
        // id.
        ImGui::PushID(stop);
        const bool edge = stop == 0 || stop == count + 1;
        // Points into the cell itself, so the picker below edits the stored colour directly.
        float* colour = stop == 0 ? start.value.color
                                  : (stop == count + 1 ? end.value.color : colours.value.elements[stop - 1].value.color);
        // The stop is our own drag source, not ImGui's colour drag.
        const ImGuiColorEditFlags flags = ImGuiColorEditFlags_AlphaPreviewHalf | ImGuiColorEditFlags_NoDragDrop;
        if (ImGui::ColorButton("##stop", ImVec4(colour[0], colour[1], colour[2], colour[3]), flags, kStopSize)) {
            ImGui::OpenPopup("##stop_picker");
        }
        if (edge) {
            ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                                ImGui::GetColorU32(ImGuiCol_Text), 0.0f, 0, 2.0f);
        }
        if (ImGui::BeginDragDropTarget()) {
            StopPayload delivered;
            if (StopPayload::Decode(ImGui::AcceptDragDropPayload(DragPayloads::kGradientStop), delivered) &&
                self.SameGradient(delivered)) {
                dropSource = delivered.index;
                // The two ends are not in the array, so a drop on one goes to the nearest inner
                // place. With 3 inner colours, stop 0 gives index 0, stop 4 gives 2, and stop 2
                // gives its own index 1.
                dropTarget = stop == 0 ? 0 : (stop == count + 1 ? count - 1 : stop - 1);
            }
            ImGui::EndDragDropTarget();
        }
        // The ends stay where they are, so only inner stops can be dragged.
        if (!edge && ImGui::BeginDragDropSource()) {
            StopPayload payload = self;
            payload.index = stop - 1;
            // Published between BeginDragDropSource and EndDragDropSource, the only span in which
            // ImGui accepts a payload.
            DragPayloads::Publish(DragPayloads::kGradientStop, payload.Encode());
            ImGui::ColorButton("##dragged", ImVec4(colour[0], colour[1], colour[2], colour[3]), flags, kStopSize);
            ImGui::EndDragDropSource();
        }
        if (ImGui::BeginPopup("##stop_picker")) {
            if (ImGui::ColorPicker4("##picker", colour,
                                    ImGuiColorEditFlags_NoLabel | ImGuiColorEditFlags_AlphaPreviewHalf |
                                        ImGuiColorEditFlags_PickerHueWheel)) {
                changed = true;
            }
            ImGui::EndPopup();
        }
        ImGui::PopID();
    }
    ImGui::SameLine();
    ImGui::BeginDisabled(count >= colours.elementCapacity);
    const bool add = ImGui::Button("+", kSquareButton);
    ImGui::EndDisabled();
    // The plus button is the last item drawn, so its corner closes the rectangle that began at the
    // first stop.
    const ImVec2 rowMax = ImGui::GetItemRectMax();

    int removed = -1;
    // A drop on a stop is handled first, which keeps it from also being read as a release outside
    // the row. Dropped on itself, a stop does not move.
    if (dropSource >= 0 || dropTarget >= 0) {
        changed = true;
        if (dropSource != dropTarget) {
            MoveElement(colours, dropSource, dropTarget);
        }
    } else if (dragging && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
        // Dragging a stop away removes it: a release more than the margin outside the row counts,
        // and one nearer leaves the stop in place.
        ImRect keep(rowMin, rowMax);
        keep.Expand(kStopKeepMargin);
        if (!keep.Contains(ImGui::GetIO().MousePos)) {
            removed = dragged.index;
        }
    }
    if (add && CanGrow(colours)) {
        FieldInstance& added = colours.value.elements[colours.elementCount++];
        ClearCell(added);
        // A cleared colour has alpha 0 and would be invisible; this makes the new last stop opaque
        // black.
        added.value.color[3] = 1.0f;
        changed = true;
    }
    // The index comes from a payload made in an earlier frame, so it is checked against the
    // present count before a change is reported.
    if (removed >= 0 && removed < colours.elementCount) {
        RemoveElement(colours, removed);
        changed = true;
    }
    return changed;
}

} // namespace KS
