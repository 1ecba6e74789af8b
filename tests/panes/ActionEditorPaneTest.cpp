/*
 * Works the action editor with simulated clicks, drags and shortcuts, then checks the resulting
 * list of action types or the whole serialized scene. A test fills a sequence, opens its editor,
 * asks for the rectangle of a drawn row or button and acts on it. Those rectangles come from what
 * was last drawn, so frames have to run after a change and rectangles must be fetched again before
 * the next gesture. In the row helpers, index -1 means the drop zone below the last row. Comparing
 * serialized scenes catches side effects that the type list wouldn't show.
 */
#include "panes/ActionEditorPane.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ActionPanesFixture.h"
#include "api/ActionCommands.h"
#include "api/ActionSequenceCommands.h"
#include "api/ConstructionCommands.h"
#include "api/ObjectCommands.h"
#include "api/UndoCommands.h"
#include "core/FieldInstance.h"
#include "shell/Dock.h"

namespace KS {
namespace {

using ActionEditorPaneTest = ActionPanesFixture;

TEST_F(ActionEditorPaneTest, EditTwiceFocusesTheOneEditorOfTheSequence)
{
    ActionEditorPane* first = OpenEditor(mSequence);
    ASSERT_NE(first, nullptr);
    // Closing only hides the pane: the second Open must find this same object and show it again,
    // which the pointer comparison and the count of one confirm.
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
    // ImGui gives "###" a special meaning in window titles: the text from there on decides the
    // window's identity and isn't displayed. An object name containing it therefore tests that the
    // label still shows and that the id at the end still belongs to the sequence.
    info.name = "Tricky###Name";
    UpdateObjectInfo(mObject, info);
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    const std::string title = pane->GetTitle();
    EXPECT_EQ(title.rfind("Action Editor -  ", 0), 0u) << title;
    EXPECT_NE(title.find(" - Actions###"), std::string::npos) << title;
    // The prefix takes 15 characters and a 64-bit number at most 20 digits, so 36 bytes with the
    // terminator fit.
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
    // Every entry in the table below starts from these five actions, since the loop undoes each
    // edit before the next. Row 4 is the Repeat, whose sub-sequence is the nested one.
    Fill(mSequence, {kWait, kNotes, kWait, kNotes, kRepeat});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    const uint64_t nested = NestedOf(mSequence, 4);
    ASSERT_TRUE(IsActionSequence(nested));
    ImRect rect;
    struct Edit {
        const char* what;
        std::function<void()> act;
        // Lists the outer sequence only, so an action moved into the sub-sequence shows up as one
        // entry fewer.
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
             // Dropping on a row puts the action in that row's place: the Notes from row 3 lands
             // at 1 and pushes the old rows 1 and 2 down.
             ImRect from, to;
             ASSERT_TRUE(RowRect(*pane, mSequence, 3, &from) && RowRect(*pane, mSequence, 1, &to));
             DragRow(Header(from), to.GetCenter());
         },
         {kWait, kNotes, kNotes, kWait, kRepeat}},
        {"move into the inline sub-sequence",
         [&] {
             // The sub-sequence has to be unfolded first, because a row that isn't drawn has no
             // rectangle to drop on.
             OpenSubSequence(*pane, mSequence, 4, 1);
             ImRect from, to;
             ASSERT_TRUE(RowRect(*pane, mSequence, 0, &from) && RowRect(*pane, nested, -1, &to));
             DragRow(Header(from), to.GetCenter());
         },
         {kNotes, kWait, kNotes, kRepeat}},
        {"remove", [&] { ClickRemove(*pane, mSequence, 0); }, {kNotes, kWait, kNotes, kRepeat}},
        {"paste",
         [&] {
             // Copy and paste run as one edit here, and a single undo must restore the scene, so
             // copying may not add an undo step of its own.
             ChooseFromMenu(*pane, mSequence, 1, "Copy Action");
             ChooseFromMenu(*pane, mSequence, 3, "Paste Action");
         },
         {kWait, kNotes, kWait, kNotes, kNotes, kRepeat}},
        {"duplicate", [&] { ChooseFromMenu(*pane, mSequence, 0, "Duplicate Action"); },
         {kWait, kWait, kNotes, kWait, kNotes, kRepeat}},
        {"typed seconds",
         [&] {
             // Typing a duration leaves the type list as it was; only the comparison of serialized
             // scenes can see this edit.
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
        // Guards the checks below: had the gesture missed, Ctrl+Z would have no edit of this entry
        // to take back.
        ASSERT_TRUE(after != before) << "the edit changed the scene";
        EXPECT_EQ(Types(mSequence), edit.types);
        PressShortcut('Z', false);
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "") << "one Ctrl+Z, the whole edit";
        EXPECT_EQ(Types(mSequence), types);
        PressShortcut('Z', true);
        EXPECT_EQ(EditorTestRoot::Difference(after, mRoot.SerializedScene()), "");
        // The redo check left the edit in place, so it is undone once more to give the next entry
        // the original five actions.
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
    // Wait, Notes, Wait, Repeat, Notes becomes Notes, Wait, Repeat, Notes, Wait: the later rows
    // close the gap and the dragged one goes last.
    DragRow(Header(from), to.GetCenter());
    EXPECT_EQ(Types(mSequence), (std::vector<int32_t>{kNotes, kWait, kRepeat, kNotes, kWait})) << "the end zone puts it last";

    // The source row goes away mid-drag, as undo or an agent may do.
    const std::string before = mRoot.SerializedScene();
    ASSERT_TRUE(RowRect(*pane, mSequence, 4, &from) && RowRect(*pane, mSequence, 0, &to));
    mDriver.DragAndHold(Header(from), to.GetCenter());
    // The held drag still refers to index 4, but four actions remain and the last index is 3.
    // Releasing must notice this instead of moving by the old index.
    ASSERT_NE(DeleteAction(4, mSequence), nullptr);
    // Taken after the deletion and before the release, so that any difference found later comes
    // from the drop alone.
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
    // Gives the sub-sequence a row of its own, so that both kinds of target, a row and the end
    // zone, can be tried.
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
    // The second editor must leave the dock before it can be placed beside the first; while they
    // share a dock only the selected tab shows its rows.
    Dock::DockContextProcessUndockWindow(window);
    mDriver.Frames(2);
    ImGui::SetWindowPos(second->GetTitle(), ImVec2(760.0f, 60.0f));
    ImGui::SetWindowSize(second->GetTitle(), ImVec2(500.0f, 500.0f));
    // Brings the first editor's tab to the front, since its rows must be drawn to be dragged.
    Dock::SelectWindowTab(ImHashStr(pane->GetTitle()));
    mDriver.Frames(3);
    ImRect from, to;
    ASSERT_TRUE(RowRect(*pane, mSequence, 0, &from));
    ASSERT_TRUE(RowRect(*second, nested, 0, &to));
    // If the floating window covered the source row, the press would land in the wrong editor and
    // the refusal below would prove nothing.
    ASSERT_FALSE(mDriver.WindowRect(second->GetTitle()).Contains(Header(from))) << "both editors show";
    DragRow(Header(from), to.GetCenter());
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "") << "in a second editor";
    // The Wait is no ancestor of the sub-sequence: it moves in.
    ASSERT_TRUE(RowRect(*pane, mSequence, 1, &from) && RowRect(*second, nested, 0, &to));
    // This is the counterpart to the refusals: the same drag between the same windows works for a
    // permitted action, so those drops did reach their target.
    DragRow(Header(from), to.GetCenter());
    EXPECT_EQ(Types(nested), (std::vector<int32_t>{kWait, kNotes}));
}

TEST_F(ActionEditorPaneTest, DisablingGreysTheRowFromTheNextFrameAndItsMenuThenOffersEnabling)
{
    Fill(mSequence, {kWait, kNotes});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    // Menu entries are chosen by their label, so the later "Enable Action" can be found only if
    // the menu follows the row's state. Row 0 is checked too, to show that just the chosen row
    // changed.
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
    // The nested row must be visible first; otherwise its absence after the click could have
    // another cause.
    EXPECT_TRUE(RowRect(*pane, nested, 0, &row));
    ImRect toggle;
    ASSERT_TRUE(mDriver.FindItemRect(pane->GetTitle(), "Show sub-actions", &toggle));
    mDriver.Click(toggle.GetCenter());
    mDriver.Frames(2);
    EXPECT_FALSE(ActionEditorPane::GetShowInlineActions());
    EXPECT_FALSE(RowRect(*pane, nested, 0, &row));
    // The setting is static and shared by all editors, so it is switched back on for the tests
    // that follow.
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
    // Values and actions belong together pair by pair, so both counts change in step, here and in
    // the second write.
    values.elementCount = actions.elementCount = 2;
    values.modified = actions.modified = 1;
    WriteActionList(list, mSequence);
    // The list is fetched anew after the write, so the second change starts from what was stored.
    list = GetActionList(mSequence);
    list->fields[0][1].elementCount = list->fields[0][2].elementCount = 1;
    list->fields[0][2].value.elements[0].value.id = mSequence;
    list->fields[0][1].modified = list->fields[0][2].modified = 1;
    WriteActionList(list, mSequence);
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    // End zones have index -1 and are left out. The Case and the Wait make two rows; if the
    // sequence were drawn again inside its own branch, there would be at least four.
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
    // Each further editor moves by the same step as the first: 50 across and 75 down, so the
    // second stands at 100 and 150.
    EXPECT_EQ(b->GetPlacedPosition().x, 100.0f);
    EXPECT_EQ(b->GetPlacedPosition().y, 150.0f);
    struct Case {
        ImVec2 display;
        ImVec2 placed;
    } cases[] = {{ImVec2(1280.0f, 580.0f), ImVec2(50.0f, 0.0f)}, {ImVec2(560.0f, 720.0f), ImVec2(0.0f, 0.0f)}};
    for (const Case& c : cases) {
        // Closing the editors restarts the cascade: the next one is expected at 50 again, not at
        // 150.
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
    // Taken after the deletion, as the button is still drawn and can be clicked; the click must
    // leave this scene unchanged.
    const std::string deleted = mRoot.SerializedScene();
    ImRect add;
    ASSERT_TRUE(mDriver.FindItemRect(pane->GetTitle(), "Add Action", &add));
    mDriver.Click(add.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(EditorTestRoot::Difference(deleted, mRoot.SerializedScene()), "");
    // A single undo has to bring the object back, which also shows that the click on the button
    // left no undo step behind.
    Undo();
    mDriver.Frames(3);
    EXPECT_EQ(pane->GetDrawnRows().size(), 3u) << "two rows and the end zone again";
    Redo();
    mDriver.Frames(3);
    EXPECT_TRUE(pane->GetDrawnRows().empty());
}

} // namespace
} // namespace KS
