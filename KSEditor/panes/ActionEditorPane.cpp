/*
 * Draws an action sequence as a list of rows, descends into the sub-sequences held in each row's
 * fields, and turns clicks and drops into action commands. UpdatePane starts DrawActionList at
 * depth 0; that method and DrawSubSequences then call each other, with mOpenChain recording the
 * way down. Copies and drops run at once, while a row's other edits are gathered in a ListEdits
 * and applied after the loop. A change to a list's structure ends drawing at every level above it,
 * because the arrays read earlier may be gone. The macro must come before the ImGui headers to
 * give ImVec2 its operators.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "panes/ActionEditorPane.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>

#include "api/ActionCommands.h"
#include "api/ActionSequenceCommands.h"
#include "api/HostInterface.h"
#include "api/ObjectCommands.h"
#include "core/FieldInstance.h"
#include "shell/Dock.h"
#include "shell/EditorColors.h"
#include "shell/EditorLayout.h"
#include "shell/EditorUI.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/DragPayloads.h"
#include "widgets/FieldId.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/Toggle.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

// Height kept free under the list for the type picker and the toggle: a 512 high window leaves the
// list 402.
constexpr float kPickerRowsHeight = 110.0f;
constexpr uint64_t kNoOwner = ~uint64_t(0);
constexpr float kSubIndent = 40.0f;
constexpr float kConnectorStep = 10.0f;
constexpr float kConnectorSpread = 37.0f;
constexpr float kConnectorInset = 3.0f;
constexpr float kActivityFade = 0.5f; // seconds a row takes from the active colour back to its own
constexpr int kActiveRowColour = 53;
// A row is an ImGui group, which has no id of its own, so the drag source has to allow a null id.
constexpr ImGuiDragDropFlags kDragFlags = ImGuiDragDropFlags_SourceNoPreviewTooltip |
                                          ImGuiDragDropFlags_SourceNoDisableHover |
                                          ImGuiDragDropFlags_SourceNoHoldToOpenOthers |
                                          ImGuiDragDropFlags_SourceAllowNullID;

// An object "Door" with the label "On Open" and sequence 7 gives "Action Editor -  Door - On
// Open###ActionEditor7". A null or empty label drops its part together with the dash.
std::string TitleFor(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel)
{
    ObjectInfo info{};
    DescribeObject(&info, ownerObjectID);
    const std::string name = info.name != nullptr ? info.name : "";
    // The id after the last "###" is the sequence's alone, whatever the name holds.
    std::string title = "Action Editor -  " + name;
    if (fieldLabel != nullptr && fieldLabel[0] != 0)
        title += std::string(" - ") + fieldLabel;
    char id[48];
    std::snprintf(id, sizeof(id), "###ActionEditor%llu", static_cast<unsigned long long>(sequenceID));
    return title + id;
}

// The row's category colour, moving towards the active colour for half a
// second after the action became active (not while it is pending).
ImVec4 RowColour(const ActionInfo* info, const ActionRecordState& state)
{
    ImVec4 colour = EditorColors::Get(EditorColors::ActionCategoryToActionColor(info != nullptr ? info->category : 0));
    const float since = GetSecondsSinceStart() - state.lastActiveTime;
    if (state.lastActiveTime > 0.0f && since >= 0.0f && since < kActivityFade && state.pending == 0) {
        const ImVec4 active = EditorColors::Get(kActiveRowColour);
        // A quarter of a second after activation the share is 0.5, an even mix of the two colours.
        const float share = 1.0f - 2.0f * since;
        colour = ImVec4(active.x + (colour.x - active.x) * share, active.y + (colour.y - active.y) * share,
                        active.z + (colour.z - active.z) * share, active.w + (colour.w - active.w) * share);
    }
    return colour;
}

// Halfway from the row's colour to white in dark mode or to black in light mode, and halfway to
// opaque, so the lines stand out from the background. A channel of 0.2 becomes 0.6 in dark mode
// and 0.1 in light mode.
ImVec4 ConnectorColour(const ImVec4& row)
{
    const float end = EditorColors::IsDarkMode() ? 1.0f : 0.0f;
    return ImVec4((row.x + end) * 0.5f, (row.y + end) * 0.5f, (row.z + end) * 0.5f, (row.w + 1.0f) * 0.5f);
}

int ActionCount(uint64_t sequenceID)
{
    const ActionList* list = GetActionList(sequenceID);
    return list != nullptr ? list->count : 0;
}

// Only cells that pass this test have their value.id read as the id of a sub-sequence.
bool IsSequenceField(const FieldInfo& info, const FieldInstance& cell)
{
    return info.type == FieldType::kActionObject && cell.elementCapacity == 0;
}

} // namespace

bool ActionEditorPane::sShowInlineActions = true;

// OwnedTitle is the first base so that its string exists before ActionPaneBase is given a pointer
// into it. Swapping the bases would pass on the text of an unconstructed string.
ActionEditorPane::ActionEditorPane(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel)
    : OwnedTitle{TitleFor(sequenceID, ownerObjectID, fieldLabel)},
      ActionPaneBase(OwnedTitle::text.c_str(), kIdentifier, true),
      mSequenceID(sequenceID),
      mOwnerObjectID(ownerObjectID)
{
    SetActionEditor(true);
}

ActionEditorPane* ActionEditorPane::FindActionEditorPane(uint64_t sequenceID)
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr)
        return nullptr;
    ActionEditorPane* found = nullptr;
    // The identifier is compared before the cast, since the shell's popups include panes of other
    // classes.
    for (Pane* pane : editor->GetPopupPanes())
        if (pane->GetIdentifier() == kIdentifier)
            if (auto* editorPane = static_cast<ActionEditorPane*>(pane); editorPane->mSequenceID == sequenceID)
                found = editorPane;
    return found;
}

// Keeps one editor for each sequence: when one is open already, the owner and label given here are
// not used.
void ActionEditorPane::Open(uint64_t sequenceID, uint64_t ownerObjectID, const char* fieldLabel)
{
    if (ActionEditorPane* open = FindActionEditorPane(sequenceID)) {
        detail::ShowOpenPane(*open);
        return;
    }
    if (EditorUI* editor = WidgetServices::GetEditorUI())
        editor->NewPopupPane(new ActionEditorPane(sequenceID, ownerObjectID, fieldLabel));
}

void ActionEditorPane::Refresh()
{
    // While this is set, BeginPane computes a position and brings the tab to the front; UpdatePane
    // clears it at its end.
    mPlacePending = true;
    Pane::Refresh();
}

// Steps each new editor down and right from the one before it. The pane being placed is expected
// to be the last in the shell's list, so the loop keeps the last but one: the first editor goes to
// (50, 75), the second to (100, 150).
void ActionEditorPane::PlaceCascaded()
{
    const ActionEditorPane* previous = nullptr;
    int editors = 0;
    if (EditorUI* editor = WidgetServices::GetEditorUI()) {
        const ActionEditorPane* last = nullptr;
        for (Pane* pane : editor->GetPopupPanes()) {
            if (pane->GetIdentifier() != kIdentifier)
                continue;
            previous = last;
            last = static_cast<const ActionEditorPane*>(pane);
            ++editors;
        }
    }
    ImVec2 position(kCascadeX, kCascadeY);
    if (editors >= 2 && previous != nullptr)
        position = previous->mPlacedPosition + ImVec2(kCascadeX, kCascadeY);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // On a 1280 by 720 display the third editor would start at (150, 225); 225 + 512 passes the
    // bottom, so it moves to (150, 0). Passing the right edge restarts the cascade at the corner.
    if (position.y + kPaneSide > display.y)
        position.y = 0.0f;
    if (position.x + kPaneSide > display.x)
        position = ImVec2(0.0f, 0.0f);
    mPlacedPosition = position;
}

void ActionEditorPane::BeginPane(const EditorUIFrameParameters&)
{
    if (mPlacePending)
        PlaceCascaded();
    Dock::SetNextWindowDockID(EditorLayout::DockSpaceId(), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(mPlacePending ? mPlacedPosition : ImVec2(0.0f, 0.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(kPaneSide, kPaneSide), ImGuiCond_FirstUseEver);
    BeginWindow(!IsDocked(), ImGuiWindowFlags_NoSavedSettings);
    // A new or refreshed editor shows its tab where it docked.
    if (mPlacePending)
        Dock::SelectWindowTab(ImHashStr(GetTitle()));
}

void ActionEditorPane::UpdatePane(EditorUIFrameParameters&)
{
    mDrawnRows.clear();
    const float listHeight = ImGui::GetWindowHeight() - kPickerRowsHeight;
    // A deleted owner's sequences live on in its undo step: they are not the scene's to edit.
    const bool owned = OwnerInScene();
    // ImGui wants EndChild even when BeginChild returns false, so only the drawing depends on the
    // condition.
    if (ImGui::BeginChild("ActionList_Child", ImVec2(ImGui::GetContentRegionAvail().x, listHeight)) && owned)
        DrawActionList(mSequenceID, 0);
    ImGui::EndChild();
    DrawTypePicker(owned);
    ImGui::Spacing();
    ImGui::Toggle("Show sub-actions", &sShowInlineActions, MakeToggleStyle(!EditorColors::IsDarkMode()));
    // The switch draws no label of its own.
    ImGui::SameLine();
    ImGui::TextUnformatted("Show sub-actions");
    mPlacePending = false;
}

// An owner id of 0 or of all ones names no object to look up, and such a sequence stays editable.
bool ActionEditorPane::OwnerInScene() const
{
    return mOwnerObjectID == 0 || mOwnerObjectID == kNoOwner || IsObjectInScene(mOwnerObjectID);
}

void ActionEditorPane::DrawTypePicker(bool owned)
{
    const TypeRegistryList types = GetActionNames();
    if (types.count > 0 && types.names != nullptr && types.types != nullptr) {
        // The index is kept between frames while the registry is read anew, so it is brought back
        // into range before it indexes the names: 9 with four types becomes 3.
        mActionTypeIndex = std::clamp(mActionTypeIndex, 0, types.count - 1);
        // Gives "Add Action" a type to add before anything has been picked in the combo.
        if (mActionType == -1)
            mActionType = types.types[0];
        if (SimpleWidgets::EditableModernCombo("##_actions_combo", types.names[mActionTypeIndex], &mActionTypeIndex,
                                               types.names, types.count, -1, false) &&
            mActionTypeIndex >= 0 && mActionTypeIndex < types.count)
            mActionType = types.types[mActionTypeIndex];
        ImGui::SameLine();
    }
    // The button is drawn either way; without an owner in the scene a press does nothing.
    if (SimpleWidgets::Button("Add Action") && owned) {
        AddAction(mActionType, mSequenceID);
        Refresh();
    }
}

bool ActionEditorPane::InOpenChain(uint64_t sequenceID, int index) const
{
    return std::find(mOpenChain.begin(), mOpenChain.end(), RowKey(sequenceID, index)) != mOpenChain.end();
}

bool ActionEditorPane::SequenceOnOpenChain(uint64_t sequenceID) const
{
    return std::any_of(mOpenChain.begin(), mOpenChain.end(),
                       [sequenceID](const RowKey& key) { return key.first == sequenceID; });
}

// Returns true only when a command reports success, so a refused drop lets the caller go on
// drawing its rows.
bool ActionEditorPane::DropRow(const ImGuiPayload* payload, uint64_t sequenceID, int targetIndex)
{
    DragPayloads::ActionRow row;
    if (!DragPayloads::ActionRow::Decode(payload, row))
        return false;
    // Undo or an agent may have shortened the source since the drag began.
    if (!row.IndexIn(ActionCount(row.sequence)))
        return false;
    // Within one sequence the drop is a plain reorder, with no owner to change and no nesting to
    // check. Across sequences, action 2 of sequence 5 dropped into its own sub-sequence 9 finds
    // (5, 2) on the open chain and is refused, as it would end up inside itself.
    if (row.sequence == sequenceID)
        return MoveAction(row.index, targetIndex, sequenceID) != nullptr;
    // Not into one of its own sub-sequences drawn above the target.
    if (InOpenChain(row.sequence, row.index))
        return false;
    return MoveActionToAnotherSequence(row.sequence, row.index, row.owner, sequenceID, targetIndex, mOwnerObjectID) !=
           nullptr;
}

// The popup belongs to the last item submitted, so this has to be called while that is still the
// row's group. Copying leaves the list alone and runs at once; pasting and duplicating are noted
// for ApplyEdits, because they would alter the list being walked.
void ActionEditorPane::DrawRowMenu(ActionList& list, int index, uint64_t sequenceID, ListEdits& edits)
{
    if (!ImGui::BeginPopupContextItem(FieldId("##_CopyActionMenu_%d", index)))
        return;
    if (SimpleWidgets::MenuItem("Copy Action"))
        CopyAction(index, sequenceID, mOwnerObjectID);
    if (SimpleWidgets::MenuItem("Paste Action", nullptr, false, CanPasteAction())) {
        edits.paste = index;
        edits.changed = true;
    }
    if (SimpleWidgets::MenuItem("Duplicate Action")) {
        edits.duplicate = index;
        edits.changed = true;
    }
    ImGui::Separator();
    ActionRecordState& state = list.states[index];
    if (SimpleWidgets::MenuItem(state.enabled != 0 ? "Disable Action" : "Enable Action")) {
        // Flipped in the list's own record and written out later by WriteActionList. The row count
        // stays the same, so the remaining rows are still drawn this frame.
        state.enabled = state.enabled != 0 ? 0 : 1;
        edits.write = true;
    }
    ImGui::EndPopup();
}

bool ActionEditorPane::DrawSubSequences(const ActionList& list, int index, uint64_t sequenceID, int depth,
                                        const ImVec2& rowBottom, const ImVec4& colour)
{
    const ActionInfo* info = list.infos[index];
    const StructDescription* description = info != nullptr ? info->description : nullptr;
    FieldInstance* fields = list.fields[index];
    if (description == nullptr || fields == nullptr)
        return false;
    // Counted first so that an action without sub-sequences returns before anything is indented or
    // put on the chain.
    int sequences = 0;
    for (int f = 0; f < description->fieldCount; ++f)
        sequences += IsSequenceField(description->fields[f], fields[f]) ? 1 : 0;
    if (sequences == 0)
        return false;
    // Read before drawing: a sub-list drawn below may replace this list's arrays.
    std::vector<std::pair<int, uint64_t>> subs;
    for (int f = 0; f < description->fieldCount; ++f)
        if (IsSequenceField(description->fields[f], fields[f]))
            subs.emplace_back(f, fields[f].value.id);
    // Up to three connectors stand 10 apart; more share a width of 37, so five stand 7.4 apart.
    const float step = std::min(kConnectorStep, kConnectorSpread / float(sequences));
    const ImU32 connector = ImGui::ColorConvertFloat4ToU32(ConnectorColour(colour));
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImGuiStyle& style = ImGui::GetStyle();
    // Pushed before any sub-list is drawn, because DropRow and the cycle check below consult the
    // chain. The loop has no early return, which keeps this paired with the pop_back after it.
    mOpenChain.emplace_back(sequenceID, index);
    bool changed = false;
    for (size_t k = 0; k < subs.size() && !changed; ++k) {
        const auto [field, sub] = subs[k];
        ImGui::Indent(kSubIndent);
        g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
        const ImVec2 p0 = ImGui::GetCursorScreenPos();
        char arrow[96];
        std::snprintf(arrow, sizeof(arrow), " ##subaction%llu_%d_%d", static_cast<unsigned long long>(sequenceID),
                      index, field);
        const bool open = SimpleWidgets::CollapsingArrow(arrow, false);
        ImGui::SameLine();
        const char* label = description->fields[field].label;
        ImGui::TextUnformatted(label != nullptr ? label : "");
        ImGui::SameLine(0.0f, 0.0f);
        const ImVec2 p1 = ImGui::GetCursorScreenPos();
        const float fontSize = ImGui::GetFontSize();
        ImGui::PopFont();
        const ImVec2 boxMin = p0 + ImVec2(-3.0f, -1.0f);
        const ImVec2 boxMax(p1.x, p1.y + fontSize + 1.0f);
        drawList->AddRect(boxMin, boxMax, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0, 1.0f);
        // The first sub-sequence gets the rightmost line so that the connectors don't cross: with
        // three of them at a step of 10 the offsets are 23, 13 and 3.
        const float x = rowBottom.x + float(int(subs.size()) - 1 - int(k)) * step + kConnectorInset;
        const float middle = (boxMin.y + boxMax.y) * 0.5f;
        drawList->AddLine(ImVec2(x, rowBottom.y), ImVec2(x, middle), connector, 1.0f);
        drawList->AddLine(ImVec2(x, middle), ImVec2(boxMin.x, middle), connector, 1.0f);
        ImGui::NewLine();
        // A damaged file may lead back to a sequence drawn above, or nest without end.
        if (open && sub != 0 && depth + 1 < kMaxDepth && !SequenceOnOpenChain(sub) && sub != sequenceID) {
            char scope[24];
            std::snprintf(scope, sizeof(scope), "%llu", static_cast<unsigned long long>(sub));
            // Lists number their rows from 0 and build widget ids from that number, so the
            // sequence id scopes them; otherwise row 0 here would share its menu id with row 0 of
            // the list above.
            ImGui::PushID(scope);
            changed = DrawActionList(sub, depth + 1);
            ImGui::PopID();
        }
        ImGui::Unindent(kSubIndent);
    }
    mOpenChain.pop_back();
    return changed;
}

void ActionEditorPane::DrawEndZone(uint64_t sequenceID, int count, int depth, ListEdits& edits)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // The outermost zone takes all the space left in the child, so a drop or right click anywhere
    // under the rows counts as the end. A nested zone is a thin strip, 6 high with a padding of 3.
    const float height = depth == 0 ? std::max(available.y, 2.0f * style.FramePadding.y) : 2.0f * style.FramePadding.y;
    ImGui::Dummy(ImVec2(std::max(available.x, 1.0f), height));
    // Index -1 marks the end zone among the drawn rows.
    mDrawnRows.push_back({sequenceID, -1, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax())});
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(DragPayloads::kActionRow))
            edits.changed = DropRow(payload, sequenceID, count) || edits.changed;
        ImGui::EndDragDropTarget();
    }
    if (ImGui::BeginPopupContextItem("##_CopyActionMenu_End")) {
        // Copy and Duplicate have no row to act on here; they are shown disabled so that the menu
        // keeps the same entries as a row's.
        SimpleWidgets::MenuItem("Copy Action", nullptr, false, false);
        if (SimpleWidgets::MenuItem("Paste Action", nullptr, false, CanPasteAction())) {
            // Can run at once, unlike a row's paste, because the loop over the rows is over. The
            // count as index appends.
            PasteAction(count, sequenceID, mOwnerObjectID);
            edits.changed = true;
        }
        SimpleWidgets::MenuItem("Duplicate Action", nullptr, false, false);
        ImGui::EndPopup();
    }
}

// Field and state edits are written first, since the commands after them may replace the list. At
// most one of remove, paste and duplicate runs, because each index refers to the list as it was
// drawn and the first command would shift it.
void ActionEditorPane::ApplyEdits(ActionList* list, uint64_t sequenceID, const ListEdits& edits)
{
    if (edits.write)
        WriteActionList(list, sequenceID);
    if (edits.remove >= 0)
        DeleteAction(edits.remove, sequenceID);
    else if (edits.paste >= 0)
        PasteAction(edits.paste, sequenceID, mOwnerObjectID);
    else if (edits.duplicate >= 0)
        DuplicateAction(edits.duplicate, sequenceID);
    if (edits.remove >= 0 || edits.paste >= 0 || edits.duplicate >= 0)
        Refresh();
}

bool ActionEditorPane::DrawActionList(uint64_t sequenceID, int depth)
{
    ActionList* list = GetActionList(sequenceID);
    ListEdits edits;
    const int count = list != nullptr ? list->count : 0;
    const ImGuiStyle& style = ImGui::GetStyle();
    // The count and arrays belong to the list read above, so the loop ends at the first structural
    // change; the rest is drawn next frame.
    for (int i = 0; i < count && !edits.changed; ++i) {
        const RowKey key(sequenceID, i);
        const auto cached = mRowCache.find(key);
        const float expected = cached != mRowCache.end() ? cached->second.height : ImGui::GetFrameHeightWithSpacing();
        // A row out of view is replaced by a blank of its last measured height, which keeps the
        // scroll range steady; a row not measured yet counts as one frame line. While all arrows
        // are being set no row is skipped, as each must be rendered to take the new state.
        if (!mSetAllArrows && !ImGui::IsRectVisible(ImVec2(ImGui::GetContentRegionAvail().x, expected))) {
            // A skipped row still proposes its label width, or the visible rows' columns would
            // shift as wide rows scroll out.
            if (cached != mRowCache.end())
                VariableField::ProposeNextLabelWidth(cached->second.labelWidth);
            ImGui::Dummy(ImVec2(1.0f, expected));
            continue;
        }
        // The running label width is put aside and zeroed so that this row's own width can be
        // measured. The larger is restored below: 120 before and 90 here leaves 120.
        const float sharedLabelWidth = VariableField::GetNextLabelWidth();
        VariableField::SetNextLabelWidth(0.0f);
        const float top = ImGui::GetCursorPosY();
        // The group makes the whole row one item, which the rectangle, drag source, drop target
        // and context menu below all refer to.
        ImGui::BeginGroup();
        const ActionInfo* info = list->infos[i];
        const ImVec4 colour = RowColour(info, list->states[i]);
        const bool disabled = list->states[i].enabled == 0;
        ImGui::BeginDisabled(disabled);
        ImVec2 bottom;
        const int result = RenderAction(info, list->fields[i], mOwnerObjectID, sequenceID, i, colour, bottom);
        // Ends before the menu is drawn, so that a disabled action can still be enabled from it.
        ImGui::EndDisabled();
        ImGui::Dummy(ImVec2(0.0f, style.FramePadding.y));
        ImGui::EndGroup();
        mDrawnRows.push_back({sequenceID, i, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax())});
        if (ImGui::BeginDragDropSource(kDragFlags)) {
            DragPayloads::Publish(DragPayloads::kActionRow,
                                  DragPayloads::ActionRow{mOwnerObjectID, sequenceID, i}.Encode());
            ImGui::EndDragDropSource();
        }
        if (ImGui::BeginDragDropTarget()) {
            if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(DragPayloads::kActionRow))
                edits.changed = DropRow(payload, sequenceID, i) || edits.changed;
            ImGui::EndDragDropTarget();
        }
        if (!edits.changed)
            DrawRowMenu(*list, i, sequenceID, edits);
        // A field edit only asks for a write and the loop goes on; a removal also stops it.
        if (result == kRowChanged || result == kRowCommitted)
            edits.write = true;
        else if (result == kRowRemoved) {
            edits.remove = i;
            edits.changed = true;
        }
        if (!edits.changed && sShowInlineActions && DrawSubSequences(*list, i, sequenceID, depth, bottom, colour))
            edits.changed = true;
        VariableField::SetNextLabelWidth(std::max(sharedLabelWidth, VariableField::GetNextLabelWidth()));
        // The height runs from the row's top to the cursor now, so it includes open sub-sequences.
        // After a change the drawing may have stopped partway, and that height is not kept.
        if (!edits.changed)
            mRowCache[key] = RowSize{ImGui::GetCursorPosY() - top, VariableField::GetNextLabelWidth()};
    }
    if (list != nullptr)
        ApplyEdits(list, sequenceID, edits);
    // Counted again because the edits just applied may have changed the length, and the end zone
    // uses the count as its insert position.
    DrawEndZone(sequenceID, ActionCount(sequenceID), depth, edits);
    return edits.changed;
}

} // namespace KS
