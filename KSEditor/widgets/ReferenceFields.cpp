/*
 * Draws the rows in which a user points at an asset path, an object, a list or a channel, and
 * reports through a FieldEditResult whether the value was edited. Each field opens a row with
 * BeginFieldRow, draws a text input or combo, writes a choice straight into the caller's reference
 * arguments and closes the row with EndFieldRow. The object and channel fields take their combo
 * rows from IndirectOptionsBuilder::ForFrame, one table shared by the fields of a frame. The
 * asset, object and list fields also accept drops, and they ask for the drop target right after
 * the input because ImGui attaches it to the last item.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "widgets/ReferenceFields.h"

#include <imgui_internal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "api/ChannelCommands.h"
#include "api/ListCommands.h"
#include "api/SelectionCommands.h"
#include "api/TextDatabaseCommands.h"
#include "shell/ConnectionOverlay.h"
#include "shell/EditorColors.h"
#include "widgets/DragDrop.h"
#include "widgets/DragPayloads.h"
#include "widgets/EditField.h"
#include "widgets/FieldId.h"
#include "widgets/FieldTextPool.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/VariableField.h"
#include "widgets/WidgetServices.h"
#include "widgets/imgui_kestrine.h"

namespace KS {

namespace {

constexpr int kReferenceColour = 20;
constexpr int kFirstChannelColour = 22;
constexpr int kColourChannelCount = 10;
constexpr int kChannelStyle = 2;
// As a signed number this is -1, just above the special references, which start at -2, so "nothing
// chosen" never passes the special-id range test in ObjectReferenceField.
constexpr uint64_t kNone = uint64_t(-1);

uint64_t SpecialID(int64_t value) { return uint64_t(value); }


// An entry shown by the modern combos of these fields: a separator or a coloured row.
bool DrawOption(const IndirectOptionsBuilder::IndirectOptions& option, int index, bool selected, int style)
{
    // The index keeps rows with equal names apart, since ImGui would otherwise derive the same id
    // from the same label.
    ImGui::PushID(index);
    bool clicked = false;
    // A leading '-' is what marks a separator here, not its id of 0. Such a row leaves clicked
    // false, so it can't be chosen.
    if (option.name[0] == '-') {
        ImGui::Separator();
    } else {
        const ImColor other9 = EditorColors::Get(9);
        // The option's own colour is passed for all three text states, so a channel name keeps its
        // colour when the row is hovered or selected.
        clicked = ImGui::SelectableColored(option.name, InputTextStyle(style), selected, 0, option.colour, option.colour,
                                           option.colour, other9, other9, ImColor(EditorColors::Get(10)));
    }
    ImGui::PopID();
    return clicked;
}


// The list databases a list field offers: the list commands' sources.
constexpr int kSceneListSource = 0;
constexpr int kProjectListSource = 1;
constexpr int kObjectListSource = 3;

// A list a list field can refer to, as its combo offers it.
struct ListOption {
    uint64_t id;
    int source;
    // Holds an object id for an object's list and all ones for scene and project lists.
    uint64_t owner;
    const char* name;
};

// The selected object's lists first, then the scene's, then the project's; empty folders are left out.
std::vector<ListOption> ListOptions()
{
    constexpr uint64_t kNoOwner = ~0ull;
    std::vector<ListOption> options;
    // Appends one source's lists in index order. An id of 0 or a null name drops the entry, so the
    // result can be shorter than the count.
    const auto add = [&](int source, uint64_t owner) {
        const int count = GetListAndEmptyFoldersCount(source, owner);
        for (int index = 0; index < count; ++index) {
            const uint64_t id = GetListID(index, source, owner);
            const char* name = id != 0 ? GetListName(id, source, owner) : nullptr;
            if (name != nullptr) {
                options.push_back({id, source, source == kObjectListSource ? owner : kNoOwner, name});
            }
        }
    };
    // GetSelectedID(0) answers all ones when there is no selected object, and then the object
    // section is left out.
    if (const uint64_t selected = GetSelectedID(0); selected != kNoOwner) {
        add(kObjectListSource, selected);
    }
    add(kSceneListSource, kNoOwner);
    add(kProjectListSource, kNoOwner);
    return options;
}

} // namespace

// Builds the four lists in two parts: a fixed head per list, then the same run of channels
// appended to each. The options hold name pointers rather than copies, so a builder is meant for
// the frame it was made in.
IndirectOptionsBuilder::IndirectOptionsBuilder()
{
    const ImVec4 reference = EditorColors::Get(kReferenceColour);
    const IndirectOptions none{"(none)", kNone, reference, 0};
    const IndirectOptions separator{"-", 0, ImVec4(0, 0, 0, 0), 0};
    const auto special = [&](int64_t id) {
        return IndirectOptions{GetSpecialReferenceName(SpecialID(id)), SpecialID(id), reference, kChannelStyle};
    };
    // "(none)" is at index 0 in every list. The fields rely on that when they fall back to row 0
    // for a missing or unknown reference.
    mLists[0] = {none, special(-2), special(-3), special(-4), separator};
    mLists[1] = {none, special(-2), special(-3), special(-4), special(-5), separator};
    mLists[2] = {none, special(-3), separator};
    mLists[3] = {none, special(-2), special(-4), separator};
    std::vector<IndirectOptions> channels;
    // Gives the ids -6 for c = 0 down to -15 for c = 9. ObjectReferenceField tests for this same
    // range, so the channel count and that test must change together.
    for (int c = 0; c < kColourChannelCount; ++c)
        channels.push_back(special(-6 - c));
    // special() gave each channel the common reference colour; this replaces it with the channel's
    // own slot, 22 to 31.
    for (int c = 0; c < kColourChannelCount; ++c)
        channels[size_t(c)].colour = EditorColors::Get(kFirstChannelColour + c);
    int* ids = nullptr;
    int count = 0;
    GetCustomChannelIDs(&ids, &count);
    for (int i = 0; i < count && ids != nullptr; ++i) {
        // White stands in if the call leaves the array untouched.
        float rgba[4] = {1, 1, 1, 1};
        GetCustomChannelColor(ids[i], rgba);
        const char* name = GetCustomChannelName(ids[i]);
        // Custom channel 0 becomes -1025 and channel 5 becomes -1030. ObjectReferenceField
        // recognises ids down to -1152, which is channel 127.
        channels.push_back({name != nullptr ? name : "", SpecialID(-1025 - int64_t(ids[i])),
                            ImVec4(rgba[0], rgba[1], rgba[2], rgba[3]), kChannelStyle});
    }
    for (auto& list : mLists)
        list.insert(list.end(), channels.begin(), channels.end());
}

const IndirectOptionsBuilder& IndirectOptionsBuilder::ForFrame()
{
    static std::unique_ptr<IndirectOptionsBuilder> built;
    static int frame = -1;
    if (built == nullptr || frame != ImGui::GetFrameCount()) {
        // Destroys the builder of the earlier frame, so references to its lists must not be kept
        // from one frame to the next. Calls within one frame get the same object back.
        built = std::make_unique<IndirectOptionsBuilder>();
        frame = ImGui::GetFrameCount();
    }
    return *built;
}

int FindIndirectIndex(uint64_t id, const IndirectOptionsBuilder::IndirectOptions* options, int count)
{
    // A separator's 0 is no reference: a new cell's 0 shows "(none)", not an empty row.
    if (id == 0)
        return -1;
    // Returns a position in the given list, not a channel number: in list 2, id -6 is at index 3,
    // after "(none)", -3 and the separator.
    for (int i = 0; i < count; ++i)
        if (options[i].id == id)
            return i;
    return -1;
}

// Edits a path as free text, with drops and a remove button as other ways to set it. out starts as
// the current path, so it is valid even when nothing changed. A null path shows an empty input
// without a remove button and registers no connection target.
FieldEditResult VariableField::AssetReferenceField(const char* label, const char* path, Context context,
                                                   std::string& out, bool showLabel)
{
    std::string text = path != nullptr ? path : "";
    out = text;
    BeginFieldRow(label, showLabel, true);
    const ImGuiStyle& style = ImGui::GetStyle();
    // Keeps a margin on the right: with 300 available, window padding 8, frame padding 4 and item
    // spacing 8, the input is 300 - 8 - 4 - 4 = 284 wide.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - style.WindowPadding.x - style.FramePadding.x -
                         style.ItemSpacing.x * 0.5f);
    const int status = CheckAddressableStringStatus(text.c_str());
    const InputTextStyle textStyle = status == 2 ? kInputTextBubble : status == 1 ? kInputTextUnderlined : kInputTextPlain;
    // Keeps the text clear of the remove button drawn over the input's right end. At font size 16
    // this reserves 24, and the button below takes 16 of it with 4 on either side.
    const float reserved = path != nullptr ? ImGui::GetFontSize() + 8.0f : 0.0f;
    if (ConnectionOverlay* connections = WidgetServices::Connections(); connections != nullptr && path != nullptr)
        connections->RegisterAssetTarget(path);
    bool changed = false;
    bool committed = false;
    if (EditField::StyledTextInput(FieldId("##_%d_text", context.fieldIndex), EditField::kContinuous, text, textStyle,
                                   ImColor(EditorColors::Get(60)), ImColor(EditorColors::Get(61)), reserved)) {
        out = text;
        changed = true;
    }
    // Tested apart from the change above, because an edit can finish in a frame in which no
    // character was typed.
    if (EditField::Finished()) {
        out = text;
        committed = true;
    }
    // The rectangle and active state must be read before the drop target and the button, since
    // these calls describe the last submitted item.
    const ImRect input(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const bool inputActive = ImGui::IsItemActive();
    if (ImGui::BeginDragDropTarget()) {
        DragPayloads::FileRef file;
        std::string dropped;
        DragDrop::DragDropData row;
        // The payload kinds are tried in turn and the first that decodes wins. Empty text and rows
        // with empty text are ignored.
        if (DragPayloads::FileRef::Decode(ImGui::AcceptDragDropPayload(DragPayloads::kFile), file)) {
            out = file.relativePath;
            changed = true;
        } else if (DragPayloads::DecodeText(ImGui::AcceptDragDropPayload(DragPayloads::kText), dropped) &&
                   !dropped.empty()) {
            out = dropped;
            changed = true;
        } else if (DragDrop::DragDropData::FromPayload(
                       ImGui::AcceptDragDropPayload(DragPayloads::kTextDatabaseRow), row) &&
                   !row.text.empty()) {
            // The prefix turns a row into a path: a row with the text "greeting" gives
            // "text:greeting".
            out = "text:" + row.text;
            changed = true;
        }
        ImGui::EndDragDropTarget();
    }
    ImGui::PopItemWidth();
    if (path != nullptr) {
        const float size = ImGui::GetFontSize();
        const ImVec2 at(input.Max.x - size - 4.0f, input.Min.y + (input.GetHeight() - size) * 0.5f);
        // The button is laid over the input, so the cursor is put back afterwards and the rows
        // below don't move.
        const ImVec2 back = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(at);
        bool clear = SimpleWidgets::RemoveButton(FieldId("X_%d", context.fieldIndex), true);
        // While the input is active, ImGui doesn't let other items be hovered, so the button would
        // miss the click. The same square is therefore tested by hand, and the input is
        // deactivated to end the edit.
        if (inputActive && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
            ImRect(at, at + ImVec2(size, size)).Contains(ImGui::GetIO().MousePos)) {
            ImGui::ClearActiveID();
            clear = true;
        }
        ImGui::SetCursorScreenPos(back);
        // Runs after typing and drops, so a clear overrides both in the same frame.
        if (clear) {
            out.clear();
            changed = true;
        }
        ImGui::Spacing();
    }
    EndFieldRow();
    return ResultFor(changed, committed);
}

// Shows a combo of special references when useList is set, otherwise a read-only text with a
// remove button. type tells the caller whether id or *text holds the answer. A choice is reported
// as committed at once, since there is no intermediate editing state.
FieldEditResult VariableField::ObjectReferenceField(const char* label, const char* displayName, Context context,
                                                    ObjectReferenceFieldBehavior behavior,
                                                    ObjectReferenceFieldType& type, uint64_t& id, const char** text,
                                                    bool useList, bool showLabel, float width)
{
    BeginFieldRow(label, showLabel, true);
    const IndirectOptionsBuilder& builder = IndirectOptionsBuilder::ForFrame();
    const int listIndex = behavior == kObjectOrLayerFolder ? 1 : behavior == kObjectRelatives ? 3 : 0;
    const auto& list = builder.List(listIndex);
    const int count = int(list.size());
    int selected = -1;
    const char* preview = displayName;
    // Covers the fixed references and colour channels (-2 to -15) and the custom channels (-1025
    // to -1152). For example -7 and -1030 are special, while -20 and 42 are ordinary ids.
    const bool special = int64_t(id) <= -2 && int64_t(id) >= -15 ? true : int64_t(id) <= -1025 && int64_t(id) >= -1152;
    if (useList && id == kNone) {
        selected = 0;
    } else if (useList && special) {
        selected = FindIndirectIndex(id, list.data(), count);
    } else {
        // An ordinary object falls back to row 0, but showsEntry stays false while it has a
        // display name, so "(none)" is not highlighted for it.
        selected = useList ? 0 : -1;
        if (displayName == nullptr)
            selected = 0;
    }
    if (selected >= 0 && (useList && (id == kNone || special)))
        preview = list[size_t(selected)].name;
    if (preview == nullptr)
        preview = list[0].name;
    // Fixed before the combo runs. The colour push and pop both test it, so they stay balanced
    // even when a click changes id in between.
    const bool showsEntry = selected >= 0 && (id == kNone || special || displayName == nullptr);
    ImGui::PushItemWidth(width < 0.0f ? ImGui::GetContentRegionAvail().x : width);
    bool chosen = false;
    if (!useList) {
        // InputText wants a writable buffer even when read-only; snprintf cuts a longer name to
        // 255 characters and terminates it.
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), "%s", preview);
        ImGui::InputText(FieldId("##_%d_text", context.fieldIndex), buffer, sizeof(buffer), ImGuiInputTextFlags_ReadOnly);
    } else {
        if (showsEntry)
            ImGui::PushStyleColor(ImGuiCol_Text, list[size_t(selected)].colour);
        const InputTextStyle style = showsEntry ? InputTextStyle(list[size_t(selected)].style) : kInputTextPlain;
        if (ConnectionOverlay* connections = WidgetServices::Connections())
            connections->RegisterObjectTarget(id);
        if (ImGui::BeginModernCombo(FieldId("##_%d_text", context.fieldIndex), preview, style, count,
                                    showsEntry ? selected : -1, false, 0)) {
            for (int i = 0; i < count; ++i)
                if (DrawOption(list[size_t(i)], i, i == selected && showsEntry, list[size_t(i)].style)) {
                    id = list[size_t(i)].id;
                    type = kObjectReferenceID;
                    chosen = true;
                }
            ImGui::EndModernCombo();
        }
        if (showsEntry)
            ImGui::PopStyleColor();
    }
    const ImRect input(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (ImGui::BeginDragDropTarget()) {
        DragPayloads::ObjectList objects;
        // An object drop counts only while exactly one object is selected, and just the first
        // object of the payload is used.
        if (GetSelectedCount() == 1 &&
            DragPayloads::ObjectList::Decode(ImGui::AcceptDragDropPayload(DragPayloads::kObjectParent), objects) &&
            !objects.objects.empty()) {
            id = objects.objects.front().id;
            type = kObjectReferenceID;
            chosen = true;
        }
        DragDrop::DragDropData row;
        if (DragDrop::DragDropData::FromPayload(ImGui::AcceptDragDropPayload(DragPayloads::kFolderLayer), row)) {
            // A row with number 1 refers by name: id stays as it was and type switches to the
            // name. A row with number 0 refers by a nonzero id.
            if (row.number == 1 && behavior == kObjectOrLayerFolder) {
                type = kObjectReferenceName;
                *text = CopyFieldText(row.text);
                chosen = true;
            } else if (row.number == 0 && row.id != 0) {
                id = row.id;
                type = kObjectReferenceID;
                chosen = true;
            }
        }
        ImGui::EndDragDropTarget();
    }
    ImGui::PopItemWidth();
    // The combo form needs no button, because its "(none)" row does the same.
    if (!useList && displayName != nullptr) {
        const float size = ImGui::GetFontSize();
        const ImVec2 back = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(ImVec2(input.Max.x - size - 4.0f, input.Min.y + (input.GetHeight() - size) * 0.5f));
        if (SimpleWidgets::RemoveButton(FieldId("X_%d", context.fieldIndex), true)) {
            id = kNone;
            type = kObjectReferenceID;
            chosen = true;
        }
        ImGui::SetCursorScreenPos(back);
        ImGui::Spacing();
    }
    EndFieldRow();
    return chosen ? FIELD_EDIT_COMMITTED : FIELD_EDIT_NONE;
}

// Picks a list by three values that belong together: its id, its source and the owning object. A
// click or a drop sets all three, and a null listName shows a placeholder.
FieldEditResult VariableField::ListReferenceField(const char* label, const char* listName, Context context,
                                                  uint64_t& listID, int& source, uint64_t& owner, bool showLabel,
                                                  float)
{
    BeginFieldRow(label, showLabel, true);
    const char* preview = listName != nullptr ? listName : "(no list selected)";
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
    bool chosen = false;
    // Collected even while the combo is closed, since the number of options is an argument to it.
    const std::vector<ListOption> options = ListOptions();
    if (ImGui::BeginModernCombo(FieldId("##_%d_lists", context.fieldIndex), preview, kInputTextPlain,
                                int(options.size()), -1, false, 0)) {
        for (size_t index = 0; index < options.size(); ++index) {
            const ListOption& option = options[index];
            // The source is compared as well as the id, so a scene list isn't marked for a project
            // list with the same id. The owner matters only for object lists.
            const bool current = option.id == listID && option.source == source &&
                                 (source != kObjectListSource || option.owner == owner);
            ImGui::PushID(int(index));
            if (SimpleWidgets::Selectable(option.name, kInputTextPlain, current)) {
                listID = option.id;
                source = option.source;
                owner = option.owner;
                chosen = true;
            }
            ImGui::PopID();
        }
        ImGui::EndModernCombo();
    }
    if (ImGui::BeginDragDropTarget()) {
        DragDrop::DragDropData row;
        if (DragDrop::DragDropData::FromPayload(ImGui::AcceptDragDropPayload(DragPayloads::kListReference), row) &&
            row.id != 0) {
            listID = row.id;
            source = row.extraNumber;
            owner = row.extraId;
            chosen = true;
        }
        ImGui::EndDragDropTarget();
    }
    ImGui::PopItemWidth();
    EndFieldRow();
    return chosen ? FIELD_EDIT_COMMITTED : FIELD_EDIT_NONE;
}

// Offers list 2, so a plain object can't be chosen here. A choice overwrites channel and counts as
// committed.
FieldEditResult VariableField::ChannelListField(const char* label, uint64_t& channel, Context context,
                                                bool showLabel)
{
    BeginFieldRow(label, showLabel, true);
    const IndirectOptionsBuilder& builder = IndirectOptionsBuilder::ForFrame();
    const auto& list = builder.List(2);
    const int count = int(list.size());
    int selected = FindIndirectIndex(channel, list.data(), count);
    // An unknown id is shown as "(none)", but channel itself is left alone until the user picks a
    // row.
    if (selected < 0)
        selected = 0;
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
    ImGui::PushStyleColor(ImGuiCol_Text, list[size_t(selected)].colour);
    bool chosen = false;
    if (ImGui::BeginModernCombo(FieldId("##_%d_channel_combo", context.fieldIndex), list[size_t(selected)].name,
                                kInputTextBubble, count, selected, false, 0)) {
        for (int i = 0; i < count; ++i)
            if (DrawOption(list[size_t(i)], i, i == selected, kChannelStyle)) {
                channel = list[size_t(i)].id;
                chosen = true;
            }
        ImGui::EndModernCombo();
    }
    ImGui::PopStyleColor();
    ImGui::PopItemWidth();
    EndFieldRow();
    return chosen ? FIELD_EDIT_COMMITTED : FIELD_EDIT_NONE;
}

} // namespace KS
