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
#include "api/ConstructionCommands.h"
#include "api/UndoCommands.h"
#include "shell/Dock.h"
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

TEST_F(ActionEditorPaneTest, DropsMoveWithinTheSequenceToTheRowOrTheEndAndAStalePayloadDoesNothing)
{
    Fill(mSequence, {kWait, kNotes, kWait, kRepeat, kNotes});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    ImRect from, to;
    ASSERT_TRUE(RowRect(*pane, mSequence, 0, &from) && RowRect(*pane, mSequence, -1, &to));
    DragRow(Header(from), to.GetCenter());
    EXPECT_EQ(Types(mSequence), (std::vector<int32_t>{kNotes, kWait, kRepeat, kNotes, kWait})) << "the end zone puts it last";

    // The source row goes away mid-drag, as undo or an agent may do.
    const std::string before = mRoot.SerializedScene();
    ASSERT_TRUE(RowRect(*pane, mSequence, 4, &from) && RowRect(*pane, mSequence, 0, &to));
    mDriver.DragAndHold(Header(from), to.GetCenter());
    ASSERT_NE(DeleteAction(4, mSequence), nullptr);
    const std::string shortened = mRoot.SerializedScene();
    mDriver.MouseUp();
    mDriver.Frames(2);
    EXPECT_EQ(EditorTestRoot::Difference(shortened, mRoot.SerializedScene()), "") << "the stale index moved nothing";
    EXPECT_TRUE(before != shortened);
}

TEST_F(ActionEditorPaneTest, AnActionIsNeverDroppedIntoItsOwnSubSequenceInlineOrInASecondEditor)
{
    Fill(mSequence, {kRepeat, kWait});
    const uint64_t nested = NestedOf(mSequence, 0);
    Fill(nested, {kNotes});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    OpenSubSequence(*pane, mSequence, 0, 1);
    const std::string before = mRoot.SerializedScene();
    for (const int target : {0, -1}) {
        ImRect from, to;
        ASSERT_TRUE(RowRect(*pane, mSequence, 0, &from) && RowRect(*pane, nested, target, &to)) << target;
        DragRow(Header(from), to.GetCenter());
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "") << "inline, onto " << target;
    }

    // The sub-sequence in an editor of its own, floating beside the first.
    ActionEditorPane* second = OpenEditor(nested);
    ASSERT_NE(second, nullptr);
    ImGuiWindow* window = mDriver.FindWindow(second->GetTitle());
    ASSERT_NE(window, nullptr);
    Dock::DockContextProcessUndockWindow(window);
    mDriver.Frames(2);
    ImGui::SetWindowPos(second->GetTitle(), ImVec2(760.0f, 60.0f));
    ImGui::SetWindowSize(second->GetTitle(), ImVec2(500.0f, 500.0f));
    Dock::SelectWindowTab(ImHashStr(pane->GetTitle()));
    mDriver.Frames(3);
    ImRect from, to;
    ASSERT_TRUE(RowRect(*pane, mSequence, 0, &from));
    ASSERT_TRUE(RowRect(*second, nested, 0, &to));
    ASSERT_FALSE(mDriver.WindowRect(second->GetTitle()).Contains(Header(from))) << "both editors show";
    DragRow(Header(from), to.GetCenter());
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "") << "in a second editor";
    // The Wait is no ancestor of the sub-sequence: it moves in.
    ASSERT_TRUE(RowRect(*pane, mSequence, 1, &from) && RowRect(*second, nested, 0, &to));
    DragRow(Header(from), to.GetCenter());
    EXPECT_EQ(Types(nested), (std::vector<int32_t>{kWait, kNotes}));
}

TEST_F(ActionEditorPaneTest, DisablingGreysTheRowFromTheNextFrameAndItsMenuThenOffersEnabling)
{
    Fill(mSequence, {kWait, kNotes});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    ChooseFromMenu(*pane, mSequence, 1, "Disable Action");
    EXPECT_EQ(GetActionList(mSequence)->states[1].enabled, 0);
    EXPECT_EQ(GetActionList(mSequence)->states[0].enabled, 1);
    ChooseFromMenu(*pane, mSequence, 1, "Enable Action");
    EXPECT_EQ(GetActionList(mSequence)->states[1].enabled, 1);
}

TEST_F(ActionEditorPaneTest, WithShowSubActionsOffNoSubSequenceIsDrawn)
{
    Fill(mSequence, {kRepeat});
    const uint64_t nested = NestedOf(mSequence, 0);
    Fill(nested, {kNotes});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    OpenSubSequence(*pane, mSequence, 0, 1);
    ImRect row;
    EXPECT_TRUE(RowRect(*pane, nested, 0, &row));
    ImRect toggle;
    ASSERT_TRUE(mDriver.FindItemRect(pane->GetTitle(), "Show sub-actions", &toggle));
    mDriver.Click(toggle.GetCenter());
    mDriver.Frames(2);
    EXPECT_FALSE(ActionEditorPane::GetShowInlineActions());
    EXPECT_FALSE(RowRect(*pane, nested, 0, &row));
    ActionEditorPane::SetShowInlineActions(true);
}

TEST_F(ActionEditorPaneTest, ASequenceThatLeadsBackToItselfIsDrawnOnceWithoutHanging)
{
    // Two cases, then one whose branch names the sequence it sits in: written
    // as an agent or a damaged file may, the case then holds its own sequence.
    Fill(mSequence, {kCaseStatement, kWait});
    ActionList* list = GetActionList(mSequence);
    FieldInstance& values = list->fields[0][1];
    FieldInstance& actions = list->fields[0][2];
    values.elementCount = actions.elementCount = 2;
    values.modified = actions.modified = 1;
    WriteActionList(list, mSequence);
    list = GetActionList(mSequence);
    list->fields[0][1].elementCount = list->fields[0][2].elementCount = 1;
    list->fields[0][2].value.elements[0].value.id = mSequence;
    list->fields[0][1].modified = list->fields[0][2].modified = 1;
    WriteActionList(list, mSequence);
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    int rows = 0;
    for (const ActionPaneBase::DrawnRow& row : pane->GetDrawnRows())
        rows += row.sequenceID == mSequence && row.index >= 0 ? 1 : 0;
    EXPECT_EQ(rows, 2);
}

TEST_F(ActionEditorPaneTest, NewEditorsCascadeAndStartAtTheEdgeWhenTheyWouldReachPastIt)
{
    const uint64_t second = NewEventSequence();
    ActionEditorPane* a = OpenEditor(mSequence);
    ActionEditorPane* b = OpenEditor(second);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(a->GetPlacedPosition().x, 50.0f);
    EXPECT_EQ(a->GetPlacedPosition().y, 75.0f);
    EXPECT_EQ(b->GetPlacedPosition().x, 100.0f);
    EXPECT_EQ(b->GetPlacedPosition().y, 150.0f);
    struct Case {
        ImVec2 display;
        ImVec2 placed;
    } cases[] = {{ImVec2(1280.0f, 580.0f), ImVec2(50.0f, 0.0f)}, {ImVec2(560.0f, 720.0f), ImVec2(0.0f, 0.0f)}};
    for (const Case& c : cases) {
        mEditor.CloseAllActionSequences();
        mDriver.Frames(1);
        mDriver.IO().DisplaySize = c.display;
        ActionEditorPane* pane = OpenEditor(mSequence);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetPlacedPosition().x, c.placed.x) << c.display.x;
        EXPECT_EQ(pane->GetPlacedPosition().y, c.placed.y) << c.display.y;
    }
}

TEST_F(ActionEditorPaneTest, AnEditorLeftOpenWhileItsObjectIsDeletedShowsNothingAndAddsNothingThenUndoBringsItBack)
{
    Fill(mSequence, {kWait, kNotes});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(DeleteGameObject(mObject));
    mDriver.Frames(3);
    EXPECT_TRUE(pane->GetDrawnRows().empty());
    const std::string deleted = mRoot.SerializedScene();
    ImRect add;
    ASSERT_TRUE(mDriver.FindItemRect(pane->GetTitle(), "Add Action", &add));
    mDriver.Click(add.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(EditorTestRoot::Difference(deleted, mRoot.SerializedScene()), "");
    Undo();
    mDriver.Frames(3);
    EXPECT_EQ(pane->GetDrawnRows().size(), 3u) << "two rows and the end zone again";
    Redo();
    mDriver.Frames(3);
    EXPECT_TRUE(pane->GetDrawnRows().empty());
}

} // namespace
} // namespace KS
