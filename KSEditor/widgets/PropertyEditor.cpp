/*
 * Draws the fields of a described struct as rows of editing widgets and writes the edits back into
 * their cells. A component's header is followed by its range of fields; each visible field goes to
 * a switch on its type that picks the widget and stores the result, and an array sends each
 * element through that same switch. Results are merged on the way up so that a commit outranks a
 * mere change, and a cell with an edit is marked modified. The header leaves an ID, a font and an
 * indent behind for the footer to take off, so the two must be paired.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "api/ListCommands.h"
#include "api/ObjectCommands.h"
#include "core/CLocaleNumber.h"
#include "core/FieldInstance.h"
#include "shell/Pane.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/FieldTextPool.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/VariableField.h"
#include "widgets/WidgetServices.h"

namespace KS {

// A fraction of the width, not a percentage. DrawArray has its own literal 0.3, which does not
// follow this value.
float Pane::INDENT_PERCENT = 0.3f;

namespace {

// Stride of the indices given to array elements; those of two arrays stay apart only while each
// has at most 256 elements.
constexpr int kElementsPerField = 256;
constexpr float kArrayButtonSize = 25.0f;

// The typed text as an int clamped to its range; the old value for no number.
int32_t ParseInteger(const std::string& text, int32_t old)
{
    // Goes through a double, which holds every int32_t exactly, so the range can be tested before
    // the cast. A fraction is cut towards zero: 12.9 becomes 12 and -12.9 becomes -12.
    char* end = nullptr;
    const double value = CLocaleNumber::ParseDouble(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value))
        return old;
    // Casting a double outside the range of int32_t is undefined, so both ends are handled first;
    // 3000000000 becomes 2147483647.
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return int32_t(value);
}

// The typed text as a float; a non-finite or missing number keeps the old value.
float ParseFloat(const std::string& text, float old)
{
    // Unlike ParseInteger this does not clamp: a number that parses as infinity leaves the old
    // value in place.
    char* end = nullptr;
    const float value = CLocaleNumber::ParseFloat(text.c_str(), &end);
    return end == text.c_str() || !std::isfinite(value) ? old : value;
}

// Range and step come from the field's description, the numeric mode from the cell itself.
VariableField::NumberFieldData NumberData(const FieldInstance& cell, const FieldInfo& info, bool showLabel,
                                          bool actionEditor)
{
    return {int32_t(cell.numericMode), showLabel, info.minimum, info.maximum, info.step, actionEditor};
}

// DrawFieldControl passes itself as draw, so an element is handled like a single field without a
// label, and an element with a capacity of its own becomes a nested array.
FieldEditResult DrawArray(Pane& pane, VariableField::Context context, FieldInstance& cell, const FieldInfo& info,
                          bool showLabel, FieldEditResult (Pane::*draw)(VariableField::Context, FieldInstance&,
                                                                          const FieldInfo&, bool))
{
    if (!VariableField::BeginFieldRow(info.label, showLabel, true))
        ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x * 0.3f, 1.0f));
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - style.WindowPadding.x - style.FramePadding.x);
    FieldEditResult result = FIELD_EDIT_NONE;
    char id[300];
    // The cell's ID keeps apart the tables of arrays that share a label.
    std::snprintf(id, sizeof(id), "##_%s_%u_table", info.label != nullptr ? info.label : "", cell.id);
    if (ImGui::BeginTable(id, 1)) {
        ImGui::TableSetupColumn("Field");
        // A count from a file may exceed the cells there are.
        const int32_t count = GetUsedElementCount(cell);
        for (int32_t i = 0; i < count; ++i) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            // A copy, so the array's own index is still there for the next element and the
            // buttons. Element 3 of field 2 gets 2 * 256 + 3 = 515.
            VariableField::Context element = context;
            element.fieldIndex = context.fieldIndex * kElementsPerField + i;
            result = Pane::MergeFieldResult(result, (pane.*draw)(element, cell.value.elements[i], info, false));
        }
        ImGui::EndTable();
        // The two buttons have the same labels in every array; the field index tells them apart.
        ImGui::PushID(context.fieldIndex);
        // Growth stops one below the capacity: with 8 cells the button takes the count to 7 and no
        // further.
        ImGui::BeginDisabled(count + 1 >= cell.elementCapacity);
        if (ImGui::Button("+", ImVec2(kArrayButtonSize, kArrayButtonSize))) {
            // Only the count changes, so the new row shows whatever its cell already holds. It
            // builds on the limited count, which also replaces a stored one that was too large.
            cell.elementCount = count + 1;
            result = FIELD_EDIT_COMMITTED;
        }
        ImGui::EndDisabled();
        ImGui::SameLine();
        // Keeps the count from going below zero.
        ImGui::BeginDisabled(count < 1);
        if (ImGui::Button("-", ImVec2(kArrayButtonSize, kArrayButtonSize))) {
            cell.elementCount = count - 1;
            result = FIELD_EDIT_COMMITTED;
        }
        ImGui::EndDisabled();
        ImGui::PopID();
    }
    ImGui::PopItemWidth();
    VariableField::EndFieldRow();
    // Marks the array's cell; an edited element has already been marked by its own draw.
    if (result != FIELD_EDIT_NONE)
        cell.modified = 1;
    return result;
}

// A text field's result written into the cell as a pool copy.
void StoreText(FieldEditResult result, const std::string& out, const char*& text)
{
    // The string is a local of the caller and ends with it, so the cell needs a copy that outlives
    // the frame. Without a result the old pointer stays.
    if (result != FIELD_EDIT_NONE)
        text = CopyFieldText(out);
}

} // namespace

FieldEditResult Pane::DisplayComponentHeader(const StructDescription* description, FieldInstance* fields, int)
{
    // Nothing has been pushed at this point, so the footer must not be called after a null
    // description.
    if (description == nullptr)
        return FIELD_EDIT_NONE;
    // Keyed by the address of the cells, so two components with the same description keep separate
    // widget IDs.
    ImGui::PushID(fields);
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
    // Bold serves the section header only and is popped right after it; the small font below it
    // stays for the fields until the footer.
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::SmallBold);
    const bool closed = SimpleWidgets::SectionHeader(description->name != nullptr ? description->name : "", true);
    ImGui::PopFont();
    ImGui::Indent(ImGui::GetStyle().FramePadding.x);
    return closed ? FIELD_EDIT_REMOVE_COMPONENT : FIELD_EDIT_NONE;
}

void Pane::DisplayComponentFooter(VariableField::Context, const StructDescription*, FieldInstance*, int)
{
    // Undoes in reverse what the header left open. The frame padding must be the same as it was
    // there, or the indent does not cancel out.
    ImGui::Unindent(ImGui::GetStyle().FramePadding.x);
    ImGui::PopFont();
    ImGui::PopID();
}

FieldEditResult Pane::DisplayHeaderAndFieldInstances(VariableField::Context context,
                                                     const StructDescription* description, FieldInstance* fields,
                                                     int component)
{
    if (description == nullptr)
        return FIELD_EDIT_NONE;
    FieldEditResult result = DisplayComponentHeader(description, fields, component);
    // A removed component draws no fields and its result goes up unchanged, but the footer still
    // has to run.
    if (result != FIELD_EDIT_REMOVE_COMPONENT && description->fieldCount > 0)
        result = DisplayFieldInstances(context, description, fields, component, 0, description->fieldCount - 1);
    DisplayComponentFooter(context, description, fields, component);
    return result;
}

FieldEditResult Pane::DisplayFieldInstances(VariableField::Context context, const StructDescription* description,
                                            FieldInstance* fields, int, int first, int last)
{
    if (description == nullptr || fields == nullptr || first < 0 || first >= description->fieldCount || last < first)
        return FIELD_EDIT_NONE;
    FieldEditResult result = FIELD_EDIT_NONE;
    // Both ends are included, and a last index past the end is cut: 3 to 9 of five fields draws 3
    // and 4.
    for (int i = first; i <= last && i < description->fieldCount; ++i) {
        context.fieldIndex = i;
        result = MergeFieldResult(result, DisplayField(context, description, fields));
    }
    return result;
}

FieldEditResult Pane::DisplayField(VariableField::Context context, const StructDescription* description,
                                   FieldInstance* fields)
{
    if (description == nullptr || fields == nullptr || context.fieldIndex < 0 ||
        context.fieldIndex >= description->fieldCount)
        return FIELD_EDIT_NONE;
    const FieldInfo& info = description->fields[context.fieldIndex];
    // Cells run parallel to the description: cell i holds the value of field i.
    FieldInstance& cell = fields[context.fieldIndex];
    // Applies to every type, so even a horizontal rule or a same-line field has no effect here
    // without a label.
    if (info.label == nullptr || FieldHiddenByDependencies(info, cell))
        return FIELD_EDIT_NONE;
    return DrawFieldControl(context, cell, info, true);
}

FieldEditResult Pane::MergeFieldResult(FieldEditResult sofar, FieldEditResult next)
{
    // None, changed, committed in rising order: changed followed by none stays changed, and
    // committed followed by changed stays committed. A removal passed as next is ignored.
    if (next == FIELD_EDIT_COMMITTED)
        return FIELD_EDIT_COMMITTED;
    if (next == FIELD_EDIT_CHANGED && sofar == FIELD_EDIT_NONE)
        return FIELD_EDIT_CHANGED;
    return sofar;
}

bool Pane::FieldHiddenByDependencies(const FieldInfo& info, const FieldInstance& cell)
{
    return IsFieldHidden(info, cell);
}

FieldEditResult Pane::DrawFieldControl(VariableField::Context context, FieldInstance& cell, const FieldInfo& info,
                                       bool showLabel)
{
    ImGui::AlignTextToFramePadding();
    // Tested before the type, which for an array describes its elements.
    if (cell.elementCapacity > 0)
        return DrawArray(*this, context, cell, info, showLabel, &Pane::DrawFieldControl);
    const char* label = info.label;
    std::string out;
    FieldEditResult result = FIELD_EDIT_NONE;
    switch (info.type) {
    case FieldType::kInteger:
        result = VariableField::IntegerField(label, cell.value.intValue, context, cell.variableID, cell.variableOwner,
                                             out, NumberData(cell, info, showLabel, IsActionEditor()));
        // With a variable ID set, the typed text is not parsed and the cell's number stays as it
        // was, though an edit still marks the cell. The float case follows the same rule.
        if (result != FIELD_EDIT_NONE && cell.variableID == 0)
            cell.value.intValue = ParseInteger(out, cell.value.intValue);
        break;
    case FieldType::kFloat:
        result = VariableField::FloatField(label, cell.value.floatValue, context, cell.variableID, cell.variableOwner,
                                           out, NumberData(cell, info, showLabel, IsActionEditor()));
        if (result != FIELD_EDIT_NONE && cell.variableID == 0)
            cell.value.floatValue = ParseFloat(out, cell.value.floatValue);
        break;
    case FieldType::kLabel:
        result = VariableField::LabelField(label, cell.value.text, context, showLabel);
        break;
    case FieldType::kString:
        result = VariableField::StringField(label, cell.value.text, context, out, showLabel, -1.0f);
        StoreText(result, out, cell.value.text);
        break;
    case FieldType::kColor:
    case FieldType::kColorHSV:
        result = VariableField::ColorField(label, cell.value.color, context, info.type == FieldType::kColorHSV,
                                           showLabel);
        break;
    case FieldType::kStringList:
        result = VariableField::StringListField(label, &cell.value.intValue, context, info.options, info.optionCount,
                                                showLabel);
        break;
    case FieldType::kBoolean: {
        // The widget works on a bool, and the cell gets back exactly 0 or 1 even without an edit;
        // that alone does not mark it modified.
        bool on = cell.value.boolValue != 0;
        result = VariableField::BooleanField(label, &on, context, showLabel);
        cell.value.boolValue = on ? 1 : 0;
        break;
    }
    case FieldType::kObjectReference: {
        // nameFlag tells whether the reference is held as an object ID or as a text, and only that
        // member is read.
        const char* name = cell.nameFlag == kObjectReferenceID ? GetObjectName(uint64_t(cell.value.objectID))
                                                               : cell.value.text;
        ObjectReferenceFieldType type = ObjectReferenceFieldType(cell.nameFlag);
        uint64_t id = cell.nameFlag == kObjectReferenceID ? uint64_t(cell.value.objectID) : uint64_t(-1);
        const char* text = cell.nameFlag == kObjectReferenceID ? nullptr : cell.value.text;
        const auto behavior = ObjectReferenceFieldBehavior(cell.pickerKind);
        result = VariableField::ObjectReferenceField(label, name != nullptr ? name : "????", context, behavior, type,
                                                     id, &text, behavior != kObjectByDropOnly, showLabel, -1.0f);
        // The widget worked on local copies. The kind and its matching value are stored together,
        // so the flag keeps naming the member that was filled.
        if (result != FIELD_EDIT_NONE) {
            cell.nameFlag = uint32_t(type);
            if (type == kObjectReferenceID)
                cell.value.objectID = int64_t(id);
            else
                cell.value.text = text;
        }
        break;
    }
    case FieldType::kActionObject:
        VariableField::BeginFieldRow(label, showLabel, false);
        char button[32];
        // The field index after ## gives each of these equally named buttons its own ID.
        std::snprintf(button, sizeof(button), "Edit...##%d", context.fieldIndex);
        // Opening the editor changes nothing: no step, no unsaved mark.
        if (SimpleWidgets::Button(button, ImVec2(100, 25))) {
            WidgetServices::OpenSequenceEditor(uint64_t(cell.value.id), context.objectID, showLabel ? label : nullptr);
        }
        VariableField::EndFieldRow();
        break;
    case FieldType::kAssetReference:
        result = VariableField::AssetReferenceField(label, cell.value.text, context, out, showLabel);
        // A cleared reference is stored as null, not as a copy of an empty text.
        if (result != FIELD_EDIT_NONE)
            cell.value.text = out.empty() ? nullptr : CopyFieldText(out);
        break;
    case FieldType::kAutocompleteString: {
        // Without options the field is greyed out but still drawn, so its present text can be
        // read.
        ImGui::BeginDisabled(info.optionCount <= 0);
        const char* text = cell.value.text;
        result = VariableField::AutoCompleteStringField(label, &text, context, info.options, info.optionCount, out,
                                                        showLabel);
        StoreText(result, out, cell.value.text);
        ImGui::EndDisabled();
        break;
    }
    case FieldType::kMultilineString:
        result = VariableField::MultilineStringField(label, cell.value.text, context, out, showLabel, 0.0f, 0);
        StoreText(result, out, cell.value.text);
        break;
    case FieldType::kHorizontalRule:
        ImGui::Separator();
        break;
    case FieldType::kListReference: {
        // A local copy because the cell keeps the source unsigned. It is written back every frame,
        // while only a reported edit marks the cell.
        int source = int(cell.listSource);
        const char* name = GetListName(cell.value.id, source, cell.listOwner);
        result = VariableField::ListReferenceField(label, name, context, cell.value.id, source, cell.listOwner,
                                                   true, -1.0f);
        cell.listSource = uint32_t(source);
        break;
    }
    case FieldType::kChannelList: {
        // Widened through a signed type so that negative values survive: -1 becomes all ones in 64
        // bits and narrows back to -1.
        uint64_t channel = uint64_t(int64_t(cell.value.intValue));
        result = VariableField::ChannelListField(label, channel, context, showLabel);
        if (result != FIELD_EDIT_NONE)
            cell.value.intValue = int32_t(int64_t(channel));
        break;
    }
    case FieldType::kSameLine:
        ImGui::SameLine();
        break;
    case FieldType::kDynamicStringList:
        // The options belong to the cell and not to the shared description, so two cells of one
        // description can offer different lists.
        result = VariableField::StringListField(label, &cell.value.intValue, context, cell.dynamicOptions,
                                                GetDynamicOptionCount(cell), showLabel);
        break;
    }
    // Arrays returned early and have been marked in DrawArray.
    if (result != FIELD_EDIT_NONE)
        cell.modified = 1;
    return result;
}

} // namespace KS
