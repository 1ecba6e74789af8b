/*
 * Draws the default and custom channel tables and turns clicks, edits and drops in them into
 * channel and selection commands. UpdatePane empties the row list, then each table adds its rows.
 * For each row DrawObjectCell comes first and leaves the unbind button's rectangle in mUnbindRect;
 * EndRow then stores it with the row and opens the drop target. Both must run inside the row's ID
 * scope, which keeps the widgets of different rows apart.
 */
#include "panes/ChannelsPane.h"

#include "api/ChannelCommands.h"
#include "api/ObjectCommands.h"
#include "api/SelectionCommands.h"
#include "panes/InspectorPane.h"
#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "shell/StaticWindowPane.h"
#include "widgets/DragDrop.h"
#include "widgets/DragPayloads.h"
#include "widgets/EditField.h"
#include "widgets/FieldId.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/WidgetServices.h"
#include "widgets/imgui_kestrine.h"

namespace KS {

namespace {

constexpr float kFirstUseWidth = 250.0f;
constexpr float kFirstUseHeight = 512.0f;
constexpr int kFirstDefaultChannel = 5;
constexpr int kDefaultChannelCount = 10;
constexpr int kFirstDefaultChannelColour = 22;
constexpr int kFirstCustomChannel = 1024;
constexpr float kUnbindInset = 8.0f;
constexpr float kDefaultCellDrop = 3.0f;
constexpr ImGuiTableFlags kTableFlags =
    ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit;
constexpr ImGuiTableColumnFlags kFixedColumn = ImGuiTableColumnFlags_NoResize | ImGuiTableColumnFlags_NoSort;

// The Inspector shows a selection made here as one made by the user this frame.
void TellInspectorOfSelection()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr) {
        return;
    }
    // The cast gives null for a missing pane or one of another type, and then nothing is told.
    if (auto* inspector = dynamic_cast<InspectorPane*>(editor->GetStaticPane(kInspectorPane))) {
        inspector->SetObjectSelectionFrame(ImGui::GetFrameCount());
    }
}

// The object a drop names, 0 for none; an object gone by the drop is none.
uint64_t DroppedObject()
{
    DragPayloads::ObjectList objects;
    // ImGui hands over a payload only when its type matches and, by default, once the mouse is
    // released, so hovering alone binds nothing.
    if (DragPayloads::ObjectList::Decode(ImGui::AcceptDragDropPayload(DragPayloads::kObjectParent), objects)) {
        const std::vector<DragPayloads::ObjectDNDRecord> live = objects.Live();
        // Only the first object dragged counts. If 7 and 9 were dragged and 7 is gone, the first
        // live one is 9, which differs from 7, so the drop gives none instead of binding 9.
        if (!objects.objects.empty() && !live.empty() && live.front().id == objects.objects.front().id) {
            return live.front().id;
        }
        return 0;
    }
    DragDrop::DragDropData row;
    // A layer row is taken only with number 0 and an id that still resolves to a name.
    if (DragDrop::DragDropData::FromPayload(ImGui::AcceptDragDropPayload(DragPayloads::kFolderLayer), row) &&
        row.number == 0 && row.id != 0 && GetObjectName(row.id) != nullptr) {
        return row.id;
    }
    return 0;
}

} // namespace

void ChannelsPane::BeginPane(const EditorUIFrameParameters&)
{
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_FirstUseEver);
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiWindowFlags_None);
}

void ChannelsPane::UpdatePane(EditorUIFrameParameters&)
{
    // Cleared before either table draws, so a channel whose table is skipped this frame has no row
    // left from an earlier one.
    mDrawnRows.clear();
    DisplayDefaultChannels();
    DisplayCustomChannels();
}

void ChannelsPane::DrawObjectCell(int value, const char* unbindId, float unbindTop)
{
    // Reset first, because the return for an unbound channel would otherwise leave the previous
    // row's rectangle for EndRow to store.
    mUnbindRect = ImRect();
    const uint64_t object = GetObjectForChannel(value);
    // An object without a name reads "(none)" too, yet keeps its unbind button, since that depends
    // on the id alone.
    const char* name = object != 0 ? GetObjectName(object) : nullptr;
    ImGui::TextUnformatted(name != nullptr ? name : "(none)");
    // Tests the text just drawn, so no other item may come between. Clicking "(none)" on an
    // unbound channel clears the selection.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
        if (object != 0) {
            SetSelected(object);
        } else {
            ClearSelected();
        }
        TellInspectorOfSelection();
    }
    if (object == 0) {
        return;
    }
    ImGui::SameLine();
    // Its right edge inset from the content's: a left edge there would put the button outside the window.
    ImGui::SetCursorScreenPos(ImVec2(
        ImGui::GetWindowPos().x + SimpleWidgets::WindowContentRegionMax().x - kUnbindInset - ImGui::GetFontSize(),
        unbindTop));
    const bool pressed = SimpleWidgets::RemoveButton(unbindId, false);
    // Read straight after the button, while it is still ImGui's last item.
    mUnbindRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (pressed) {
        // Object 0 unbinds the channel.
        SetObjectToChannel(value, 0);
    }
}

// The pointer refers into mDrawnRows, so it must not be kept past the next UpdatePane, which
// clears and refills the list.
const ChannelsPane::RowRects* ChannelsPane::FindRow(int value) const
{
    for (const RowRects& row : mDrawnRows) {
        if (row.value == value) {
            return &row;
        }
    }
    return nullptr;
}

void ChannelsPane::EndRow(int value, const ImRect& name)
{
    ImGuiTable* table = ImGui::GetCurrentTable();
    // Ending the row here closes its last cell, so the rectangle read next has the row's full
    // height.
    ImGui::TableEndRow(table);
    ImRect cell = ImGui::TableGetCellBgRect(table, table->ColumnsCount - 1);
    // The object column fits its text, but the row reads on to the table's edge: all of it takes drops.
    cell.Max.x = ImMax(cell.Max.x, table->OuterRect.Max.x);
    mDrawnRows.push_back({value, name, cell, mUnbindRect});
    // Hovering is tested within the clip: the column's own would cut the row back to the text.
    ImRect clip = cell;
    clip.ClipWith(ImGui::GetCurrentWindow()->InnerClipRect);
    // ImMax keeps the rectangle from turning inside out when the row is scrolled out of view. It
    // replaces the current clip instead of intersecting with it, hence the explicit clip to the
    // window above.
    ImGui::PushClipRect(clip.Min, ImMax(clip.Min, clip.Max), false);
    // The same label serves every row; the ID pushed by the caller makes it unique, so EndRow has
    // to come before PopID.
    if (ImGui::BeginDragDropTargetCustom(cell, ImGui::GetID("##channelDrop"))) {
        const uint64_t object = DroppedObject();
        // A drop that names no usable object leaves the present binding alone.
        if (object != 0) {
            SetObjectToChannel(value, object);
        }
        ImGui::EndDragDropTarget();
    }
    ImGui::PopClipRect();
}

void ChannelsPane::DisplayDefaultChannels()
{
    // Both tables are called "channels_table"; this scope and "custom" keep their ImGui state
    // separate.
    ImGui::PushID("default");
    SimpleWidgets::DisplayHeader("Default Channels", false);
    if (ImGui::BeginTable("channels_table", 2, kTableFlags)) {
        ImGui::TableSetupColumn("Name", kFixedColumn);
        ImGui::TableSetupColumn("Object", kFixedColumn);
        ImGui::TableHeadersRow();
        for (int i = 0; i < kDefaultChannelCount; ++i) {
            // Channel and colour advance together: i = 3 is channel 8 with colour 25.
            const int value = kFirstDefaultChannel + i;
            ImGui::PushID(i);
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImVec4 foreground;
            ImVec4 background;
            EditorColors::MakeFgBgColors(EditorColors::Get(kFirstDefaultChannelColour + i), foreground, background);
            ImGui::BubbleText(GetReferenceValueName(value), ImColor(background), ImColor(foreground));
            // Taken now, because the object cell's items replace the last item.
            const ImRect name(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            ImGui::TableSetColumnIndex(1);
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() + kDefaultCellDrop);
            DrawObjectCell(value, FieldId("X##%d", i), ImGui::GetCursorScreenPos().y + 1.0f);
            EndRow(value, name);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::PopID();
}

void ChannelsPane::DisplayCustomChannels()
{
    ImGui::PushID("custom");
    SimpleWidgets::DisplayHeader("Custom Channels", false);
    if (ImGui::BeginTable("channels_table", 3, kTableFlags)) {
        ImGui::TableSetupColumn("Name", kFixedColumn | ImGuiTableColumnFlags_WidthStretch, 4.0f);
        ImGui::TableSetupColumn("Color", kFixedColumn | ImGuiTableColumnFlags_WidthStretch, 1.0f);
        ImGui::TableSetupColumn("Object", kFixedColumn | ImGuiTableColumnFlags_WidthStretch, 5.0f);
        ImGui::TableHeadersRow();
        int* slots = nullptr;
        int count = 0;
        GetCustomChannelIDs(&slots, &count);
        // A deletion shrinks the project's slot list under this loop: it waits for the last row.
        int deletedSlot = -1;
        for (int row = 0; row < count; ++row) {
            const int slot = slots[row];
            // Slot 2 is channel 1026, well clear of the default channels 5 to 14.
            const int value = kFirstCustomChannel + slot;
            // Keyed by slot, not by row, so an open popup or text edit stays with its slot if the
            // rows shift.
            ImGui::PushID(slot);
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            float rgba[4] = {};
            GetCustomChannelColor(slot, rgba);
            ImVec4 foreground;
            ImVec4 background;
            EditorColors::MakeFgBgColors(rgba[0], rgba[1], rgba[2], foreground, background);
            // One buffer serves every row and is refilled from the channel each time, so an edit
            // has to be passed on below before the next row overwrites it.
            mNameBuffer = GetCustomChannelName(slot);
            ImGui::SetNextItemWidth(-FLT_MIN);
            if (EditField::StyledTextInput(FieldId("##_%d_chtxt", slot), EditField::kContinuous, mNameBuffer,
                                           kInputTextBubble, ImColor(foreground), ImColor(background), 0.0f)) {
                SetCustomChannelName(slot, mNameBuffer.c_str());
            }
            const ImRect name(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            if (ImGui::BeginPopupContextItem(FieldId("##DelChannel%d", slot))) {
                if (ImGui::MenuItem("DELETE the Custom Color Channel")) {
                    deletedSlot = slot;
                }
                ImGui::EndPopup();
            }
            ImGui::TableSetColumnIndex(1);
            if (ImGui::ColorEdit4(FieldId("##_%d_chcolor", slot), rgba,
                                  ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_AlphaPreviewHalf |
                                      ImGuiColorEditFlags_PickerHueWheel)) {
                SetCustomChannelColor(slot, rgba);
            }
            ImGui::TableSetColumnIndex(2);
            ImGuiTable* table = ImGui::GetCurrentTable();
            // The row is still open, so this is its height as set by the cells already drawn. A 30
            // pixel row with 14 pixel text puts the button 8 below the top.
            const float rowHeight = ImGui::TableGetCellBgRect(table, 2).GetHeight();
            const float top = ImGui::GetCursorScreenPos().y;
            DrawObjectCell(value, FieldId("X##%d", slot),
                           top + (rowHeight - ImGui::CalcTextSize("X").y) * 0.5f);
            EndRow(value, name);
            ImGui::PopID();
        }
        // Slot 0 is a real slot, so -1 stands for no deletion.
        if (deletedSlot >= 0) {
            DeleteCustomChannel(deletedSlot);
        }
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        if (ImGui::Button("Add Channel")) {
            // Comes after the loop, so the slot list fetched above is no longer in use; the next
            // frame fetches it again.
            AddCustomChannel();
        }
        ImGui::EndTable();
    }
    ImGui::PopID();
}

} // namespace KS
