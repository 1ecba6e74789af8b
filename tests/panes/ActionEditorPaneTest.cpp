#include "panes/ActionEditorPane.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EditorPanesFixture.h"
#include "api/ActionCommands.h"
#include "api/ActionSequenceCommands.h"
#include "api/ComponentCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/ObjectClipboardCommands.h"
#include "api/ObjectCommands.h"
#include "api/SelectionCommands.h"
#include "core/FieldInstance.h"
#include "widgets/DragPayloads.h"

namespace KS {
namespace {

constexpr int32_t kWait = 'ATWT';
constexpr int32_t kNotes = 'NTSA';
constexpr int32_t kRepeat = 'ATRP';
constexpr int32_t kCaseStatement = 'ATSW';
constexpr int32_t kEventReceiver = 'EVNT';

// The sample's Interaction scene in the whole editor, its first object given
// an Event Receiver whose sequence the tests fill through the command
// interface and then edit as a game maker does, in its action editor.
class ActionEditorPaneTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        Open("Interaction.sne");
        SelectAllObjects();
        mDriver.Frames(1);
        ASSERT_GT(GetSelectedCount(), 0);
        mObject = GetSelectedID(0);
        SetSelected(mObject);
        mSequence = NewEventSequence();
        ASSERT_TRUE(IsActionSequence(mSequence));
    }

    // A new Event Receiver's sequence on the object.
    uint64_t NewEventSequence()
    {
        EXPECT_TRUE(AddComponentByType(mObject, kEventReceiver));
        ::ObjectInfo info{};
        DescribeObject(&info, mObject);
        const FieldInstance* cells = GetComponentFields(mObject, info.componentCount - 1);
        return cells != nullptr ? cells[1].value.id : 0;
    }

    void Fill(uint64_t sequence, std::initializer_list<int32_t> types)
    {
        for (int32_t type : types)
            ASSERT_NE(AddAction(type, sequence), nullptr);
    }

    static std::vector<int32_t> Types(uint64_t sequence)
    {
        std::vector<int32_t> types;
        const ActionList* list = GetActionList(sequence);
        for (int32_t i = 0; list != nullptr && i < list->count; ++i)
            types.push_back(int32_t(list->infos[i]->description->typeIdentifier));
        return types;
    }

    ActionEditorPane* OpenEditor(uint64_t sequence)
    {
        ActionEditorPane::Open(sequence, mObject, "Actions");
        mDriver.Frames(3);
        return ActionEditorPane::FindActionEditorPane(sequence);
    }

    // The row's rectangle as the pane drew it last frame; index -1 the end zone.
    static bool RowRect(const ActionEditorPane& pane, uint64_t sequence, int index, ImRect* rect)
    {
        for (const ActionPaneBase::DrawnRow& row : pane.GetDrawnRows())
            if (row.sequenceID == sequence && row.index == index) {
                *rect = row.rect;
                return true;
            }
        return false;
    }
    // A point on the row's header bar, where a drag or a click on the bar starts.
    static ImVec2 Header(const ImRect& row) { return ImVec2(row.GetCenter().x, row.Min.y + 10.0f); }
    // The strip under a row's contents: inside the row, over no widget.
    static ImVec2 Foot(const ImRect& row) { return ImVec2(row.GetCenter().x, row.Max.y - 1.0f); }

    // The list child of the pane's window.
    ImGuiWindow* ListWindow(const ActionEditorPane& pane)
    {
        ImGuiWindow* window = mDriver.FindWindow(pane.GetTitle());
        if (window == nullptr)
            return nullptr;
        for (ImGuiWindow* child : window->DC.ChildWindows)
            if (std::strstr(child->Name, "ActionList_Child") != nullptr)
                return child;
        return nullptr;
    }
    // The id of an item of row index, under the row's scope and the path, innermost last.
    ImGuiID RowItem(const ActionEditorPane& pane, uint64_t sequence, int index,
                    std::initializer_list<const char*> path)
    {
        ImGuiWindow* list = ListWindow(pane);
        const ActionList* actions = GetActionList(sequence);
        if (list == nullptr || actions == nullptr || index >= actions->count)
            return 0;
        const FieldInstance* cells = actions->fields[index];
        ImGuiID id = ImHashData(&cells, sizeof(cells), list->ID);
        for (const char* part : path)
            id = ImHashStr(part, 0, id);
        return id;
    }
    bool FindRowItem(const ActionEditorPane& pane, uint64_t sequence, int index,
                     std::initializer_list<const char*> path, ImRect* rect)
    {
        ImGuiWindow* list = ListWindow(pane);
        return list != nullptr && FindItem(list->Name, RowItem(pane, sequence, index, path), rect);
    }
    void ClickRemove(const ActionEditorPane& pane, uint64_t sequence, int index)
    {
        char remove[16];
        std::snprintf(remove, sizeof(remove), "X##%d", index);
        ImRect rect;
        ASSERT_TRUE(FindRowItem(pane, sequence, index, {remove, "##icon"}, &rect));
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(2);
    }
    // Right-clicks the row and picks the menu item by its label.
    void ChooseFromMenu(const ActionEditorPane& pane, uint64_t sequence, int index, const char* item)
    {
        ImRect row;
        ASSERT_TRUE(RowRect(pane, sequence, index, &row));
        mDriver.Click(Foot(row), 1);
        mDriver.Frames(1);
        char menu[48];
        std::snprintf(menu, sizeof(menu), "##_CopyActionMenu_%d", index);
        ImGuiWindow* popup = nullptr;
        for (ImGuiWindow* window : mDriver.Context()->Windows)
            if ((window->Flags & ImGuiWindowFlags_Popup) != 0 && window->Active)
                popup = window;
        ASSERT_NE(popup, nullptr) << "the row's menu opened";
        ImRect rect;
        ASSERT_TRUE(FindItem(popup->Name, ImHashStr(item, 0, popup->ID), &rect)) << item;
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(2);
    }
    void DragRow(const ImVec2& from, const ImVec2& to)
    {
        mDriver.DragAndHold(from, to);
        mDriver.MouseUp();
        mDriver.Frames(2);
    }

    // The sequence the action's first sequence field holds.
    static uint64_t NestedOf(uint64_t sequence, int index)
    {
        const ActionList* list = GetActionList(sequence);
        if (list == nullptr || index >= list->count)
            return 0;
        const StructDescription* description = list->infos[index]->description;
        for (int f = 0; f < description->fieldCount; ++f)
            if (description->fields[f].type == FieldType::kActionObject)
                return list->fields[index][f].value.id;
        return 0;
    }
    static int32_t FirstActionType() { return GetActionNames().types[0]; }
    // Clicks the arrow that shows the field's sub-sequence inline under the row.
    void OpenSubSequence(const ActionEditorPane& pane, uint64_t sequence, int index, int field)
    {
        ImGuiWindow* list = ListWindow(pane);
        ASSERT_NE(list, nullptr);
        char arrow[96];
        std::snprintf(arrow, sizeof(arrow), " ##subaction%llu_%d_%d", static_cast<unsigned long long>(sequence), index,
                      field);
        ImRect rect;
        ASSERT_TRUE(FindItem(list->Name, ImHashStr(arrow, 0, list->ID), &rect));
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(2);
    }

    uint64_t mObject = 0;
    uint64_t mSequence = 0;
};

TEST_F(ActionEditorPaneTest, EditTwiceFocusesTheOneEditorOfTheSequence)
{
    ActionEditorPane* first = OpenEditor(mSequence);
    ASSERT_NE(first, nullptr);
    first->SetOpen(false);
    ActionEditorPane::Open(mSequence, mObject, "Actions");
    mDriver.Frames(2);
    ASSERT_EQ(mEditor.GetPopupPanes().size(), 1u);
    EXPECT_EQ(ActionEditorPane::FindActionEditorPane(mSequence), first);
    EXPECT_TRUE(first->IsOpen());
}

TEST_F(ActionEditorPaneTest, TitlesShowTheNameAndLabelAndKeepEverySequenceInItsOwnWindow)
{
    ::ObjectInfo info{};
    DescribeObject(&info, mObject);
    info.name = "Tricky###Name";
    UpdateObjectInfo(mObject, info);
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    const std::string title = pane->GetTitle();
    EXPECT_EQ(title.rfind("Action Editor -  ", 0), 0u) << title;
    EXPECT_NE(title.find(" - Actions###"), std::string::npos) << title;
    char id[40];
    std::snprintf(id, sizeof(id), "###ActionEditor%llu", static_cast<unsigned long long>(mSequence));
    EXPECT_EQ(title.substr(title.size() - std::strlen(id)), id);
}

} // namespace
} // namespace KS

namespace KS {
namespace {

// Each edit a game maker makes in the editor is one step: Ctrl+Z gives back
// the scene byte for byte, Ctrl+Shift+Z the edited one.
TEST_F(ActionEditorPaneTest, EachEditIsOneStepThatUndoAndRedoGiveBackByteForByte)
{
    Fill(mSequence, {kWait, kNotes, kWait, kNotes, kRepeat});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    const uint64_t nested = NestedOf(mSequence, 4);
    ASSERT_TRUE(IsActionSequence(nested));
    ImRect rect;
    struct Edit {
        const char* what;
        std::function<void()> act;
        std::vector<int32_t> types; // of the sequence once edited
    };
    const Edit edits[] = {
        {"add",
         [&] {
             ASSERT_TRUE(mDriver.FindItemRect(pane->GetTitle(), "Add Action", &rect));
             mDriver.Click(rect.GetCenter());
             mDriver.Frames(2);
         },
         {kWait, kNotes, kWait, kNotes, kRepeat, FirstActionType()}},
        {"move within",
         [&] {
             ImRect from, to;
             ASSERT_TRUE(RowRect(*pane, mSequence, 3, &from) && RowRect(*pane, mSequence, 1, &to));
             DragRow(Header(from), to.GetCenter());
         },
         {kWait, kNotes, kNotes, kWait, kRepeat}},
        {"move into the inline sub-sequence",
         [&] {
             OpenSubSequence(*pane, mSequence, 4, 1);
             ImRect from, to;
             ASSERT_TRUE(RowRect(*pane, mSequence, 0, &from) && RowRect(*pane, nested, -1, &to));
             DragRow(Header(from), to.GetCenter());
         },
         {kNotes, kWait, kNotes, kRepeat}},
        {"remove", [&] { ClickRemove(*pane, mSequence, 0); }, {kNotes, kWait, kNotes, kRepeat}},
        {"paste",
         [&] {
             ChooseFromMenu(*pane, mSequence, 1, "Copy Action");
             ChooseFromMenu(*pane, mSequence, 3, "Paste Action");
         },
         {kWait, kNotes, kWait, kNotes, kNotes, kRepeat}},
        {"duplicate", [&] { ChooseFromMenu(*pane, mSequence, 0, "Duplicate Action"); },
         {kWait, kWait, kNotes, kWait, kNotes, kRepeat}},
        {"typed seconds",
         [&] {
             ASSERT_TRUE(FindRowItem(*pane, mSequence, 0, {"##_0_slider"}, &rect));
             TypeNumber(rect, "2.5");
         },
         {kWait, kNotes, kWait, kNotes, kRepeat}},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const std::vector<int32_t> types = Types(mSequence);
        const std::string before = mRoot.SerializedScene();
        edit.act();
        const std::string after = mRoot.SerializedScene();
        ASSERT_TRUE(after != before) << "the edit changed the scene";
        EXPECT_EQ(Types(mSequence), edit.types);
        PressShortcut('Z', false);
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "") << "one Ctrl+Z, the whole edit";
        EXPECT_EQ(Types(mSequence), types);
        PressShortcut('Z', true);
        EXPECT_EQ(EditorTestRoot::Difference(after, mRoot.SerializedScene()), "");
        PressShortcut('Z', false);
        mDriver.Frames(2);
    }
}

} // namespace
} // namespace KS
