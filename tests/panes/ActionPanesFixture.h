#pragma once

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "EditorPanesFixture.h"
#include "panes/ActionEditorPane.h"

namespace KS {

constexpr int32_t kWait = 'ATWT';
constexpr int32_t kNotes = 'NTSA';
constexpr int32_t kRepeat = 'ATRP';
constexpr int32_t kSetText = 'ATST';
constexpr int32_t kCaseStatement = 'ATSW';
constexpr int32_t kObjectOverlap = 'ATCO';

// The sample's Interaction scene in the whole editor, its first object given
// an Event Receiver whose sequence the tests fill through the command
// interface and then edit as a game maker does, in its action editor.
class ActionPanesFixture : public EditorPanesFixture {
protected:
    void SetUp() override;

    // A new Event Receiver's sequence on the object.
    uint64_t NewEventSequence();
    static void Fill(uint64_t sequence, std::initializer_list<int32_t> types);
    static std::vector<int32_t> Types(uint64_t sequence);
    // The sequence the action's first sequence field holds.
    static uint64_t NestedOf(uint64_t sequence, int index);
    static int32_t FirstActionType();

    ActionEditorPane* OpenEditor(uint64_t sequence);
    // The row's rectangle as the pane drew it last frame; index -1 the end zone.
    static bool RowRect(const ActionPaneBase& pane, uint64_t sequence, int index, ImRect* rect);
    // A point on the row's header bar, where a drag or a click on the bar starts.
    static ImVec2 Header(const ImRect& row) { return ImVec2(row.GetCenter().x, row.Min.y + 10.0f); }
    // The strip under a row's contents: inside the row, over no widget.
    static ImVec2 Foot(const ImRect& row) { return ImVec2(row.GetCenter().x, row.Max.y - 1.0f); }

    // The window the pane draws its rows in: the action editor's list child, the palette's.
    ImGuiWindow* ListWindow(const Pane& pane, const char* child = "ActionList_Child");
    // The id of an item of row index, under the row's scope and the path, innermost last.
    ImGuiID RowItem(ImGuiWindow* list, const FieldInstance* cells, std::initializer_list<const char*> path);
    bool FindRowItem(const ActionEditorPane& pane, uint64_t sequence, int index,
                     std::initializer_list<const char*> path, ImRect* rect);
    void ClickRemove(const ActionEditorPane& pane, uint64_t sequence, int index);
    // Right-clicks the row and picks the menu item by its label.
    void ChooseFromMenu(const ActionEditorPane& pane, uint64_t sequence, int index, const char* item);
    void DragRow(const ImVec2& from, const ImVec2& to);
    // Clicks the arrow that shows the field's sub-sequence inline under the row.
    void OpenSubSequence(const ActionEditorPane& pane, uint64_t sequence, int index, int field);

    uint64_t mObject = 0;
    uint64_t mSequence = 0;
};

} // namespace KS
