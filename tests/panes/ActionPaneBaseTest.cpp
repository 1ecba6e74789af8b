/*
 * Works the rows of an action editor by simulated input and compares what ImGui stored and what
 * the sequence holds afterwards. The tests fill mSequence through commands, open its editor, find
 * widgets by ids rebuilt from the row's cells, then click and let frames pass. A case statement
 * keeps its table in two parallel array fields, values in field 1 and sequences in field 2, whose
 * counts have to agree. Checks fetch the action list again after an edit instead of keeping an old
 * pointer.
 */
#include "panes/ActionPaneBase.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstdio>
#include <set>
#include <string>

#include "ActionPanesFixture.h"
#include "api/ActionCommands.h"
#include "api/ActionSequenceCommands.h"
#include "core/FieldInstance.h"

namespace KS {
namespace {

// The rows of an action editor as a game maker works them: arrows, the
// remove and wait buttons, and the two editors of parallel tables.
class ActionPaneBaseTest : public ActionPanesFixture {
protected:
    // The stored state of the row's arrow: 1 open, 0 closed, -1 never drawn.
    int ArrowState(const ActionEditorPane& pane, uint64_t sequence, int index)
    {
        ImGuiWindow* list = ListWindow(pane);
        const ActionList* actions = GetActionList(sequence);
        // A pane without a list window and an unknown sequence also give -1. The index must be
        // below the list's count.
        if (list == nullptr || actions == nullptr)
            return -1;
        return list->StateStorage.GetInt(RowItem(list, actions->fields[index], {ArrowLabel(sequence, index).c_str()}),
                                         -1);
    }
    // ImGui shows nothing after the ## but hashes it into the id, so this text has to match the
    // pane's label character for character.
    static std::string ArrowLabel(uint64_t sequence, int index)
    {
        char label[48];
        std::snprintf(label, sizeof(label), " ##actionarrow%llu",
                      static_cast<unsigned long long>(GetActionUniqueID(index, sequence)));
        return label;
    }
    void ClickArrow(const ActionEditorPane& pane, int index, bool alt)
    {
        ImRect rect;
        // A failed ASSERT leaves only this helper, and the calling test carries on with its next
        // line.
        ASSERT_TRUE(FindRowItem(pane, mSequence, index, {ArrowLabel(mSequence, index).c_str()}, &rect));
        mDriver.Modifiers(false, false, alt, false);
        mDriver.Click(rect.GetCenter());
        // Released at once so that the next click in the test is a plain one.
        mDriver.Modifiers(false, false, false, false);
        mDriver.Frames(2);
    }
    // The wait button of row index, drawn only while the row is open.
    bool FindWaitButton(const ActionEditorPane& pane, int index, ImRect* rect)
    {
        // The button sits three scopes deep in the row: sequence and index, then the address of
        // the action's info, then the icon. The info pointer is read fresh because the id depends
        // on its current address.
        const ActionList* list = GetActionList(mSequence);
        char scope[48];
        std::snprintf(scope, sizeof(scope), "%llu_%d", static_cast<unsigned long long>(mSequence), index);
        char hidden[32];
        std::snprintf(hidden, sizeof(hidden), "##_%p", static_cast<const void*>(list->infos[index]));
        return FindRowItem(pane, mSequence, index, {scope, hidden, "##icon"}, rect);
    }
    // A button of the case or overlap table of row 0, under the table's scope when inTable.
    bool FindTableItem(const ActionEditorPane& pane, std::initializer_list<const char*> path, ImRect* rect)
    {
        return FindRowItem(pane, mSequence, 0, path, rect);
    }
    // The case statement of row 0 given these values, each with a case of its own.
    void SetCases(std::initializer_list<float> values)
    {
        ActionList* list = GetActionList(mSequence);
        FieldInstance* cells = list->fields[0];
        // Both counts are set together to keep the parallel arrays the same length. Only field 1
        // gets values here; the sequence ids in field 2 are not touched.
        cells[1].elementCount = cells[2].elementCount = int32_t(values.size());
        int j = 0;
        for (float value : values)
            cells[1].value.elements[j++].value.floatValue = value;
        // Direct edits of cells in these tests set the modified flag on each changed field before
        // the list is written back.
        cells[1].modified = cells[2].modified = 1;
        WriteActionList(list, mSequence);
        mDriver.Frames(2);
    }
    // Looks the list up on each call, so the result reflects the latest edit; field 1 gives the
    // values, field 2 the sequences.
    const FieldInstance& CaseCell(int field) const { return GetActionList(mSequence)->fields[0][field]; }
};

TEST_F(ActionPaneBaseTest, ClosedAndOpenRowsAreRemovedByTheirButtonAndOnlyOpenOnesShowTheWaitButton)
{
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "closed");
        Fill(mSequence, {kNotes, kWait});
        ActionEditorPane* pane = OpenEditor(mSequence);
        ASSERT_NE(pane, nullptr);
        // Rows start open in a new editor, so only the closed pass needs a click.
        if (!open)
            ClickArrow(*pane, 0, false);
        EXPECT_EQ(ArrowState(*pane, mSequence, 0), open ? 1 : 0);
        ImRect wait;
        EXPECT_EQ(FindWaitButton(*pane, 0, &wait), open);
        ClickRemove(*pane, mSequence, 0);
        EXPECT_EQ(Types(mSequence), std::vector<int32_t>{kWait});
        // Removes the remaining kWait so that the next pass fills an empty sequence; otherwise it
        // would hold three actions and the type check would fail.
        DeleteAction(0, mSequence);
    }
}

TEST_F(ActionPaneBaseTest, OnlyAConfigurableActionsWaitButtonToggles)
{
    // Runs parallel to the Fill below: row 2, kSetText, is the one expected to toggle.
    struct Case {
        int32_t type;
        bool toggles;
    } cases[] = {{kWait, false}, {kNotes, false}, {kSetText, true}};
    Fill(mSequence, {kWait, kNotes, kSetText});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        // Field 0 holds the flag that the wait button flips.
        const uint8_t before = GetActionList(mSequence)->fields[index][0].value.boolValue;
        const std::string scene = mRoot.SerializedScene();
        ImRect wait;
        ASSERT_TRUE(FindWaitButton(*pane, index, &wait));
        mDriver.Click(wait.GetCenter());
        mDriver.Frames(2);
        if (cases[index].toggles) {
            EXPECT_NE(GetActionList(mSequence)->fields[index][0].value.boolValue, before);
            // The second click reuses the rectangle, so it also relies on the button staying in
            // place after the toggle.
            mDriver.Click(wait.GetCenter());
            mDriver.Frames(2);
            EXPECT_EQ(GetActionList(mSequence)->fields[index][0].value.boolValue, before);
        } else {
            // Comparing the whole scene catches a write to any other field, not just to the flag.
            EXPECT_EQ(EditorTestRoot::Difference(scene, mRoot.SerializedScene()), "") << "disabled";
        }
    }
}

TEST_F(ActionPaneBaseTest, AltClickOnTheSecondOfFiveArrowsSetsItAndEveryRowBelowAPlainClickOneRow)
{
    Fill(mSequence, {kWait, kNotes, kWait, kNotes, kWait});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    // All five rows are open, so closing row 1 with alt gives 1, 0, 0, 0, 0.
    ClickArrow(*pane, 1, true);
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(ArrowState(*pane, mSequence, index), index == 0 ? 1 : 0) << index;
    // Row 1 is closed now, so the same alt-click opens it and the rows below, giving five times 1.
    ClickArrow(*pane, 1, true);
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(ArrowState(*pane, mSequence, index), 1) << index;
    // Without alt only the clicked row changes: 1, 1, 1, 0, 1.
    ClickArrow(*pane, 3, false);
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(ArrowState(*pane, mSequence, index), index == 3 ? 0 : 1) << index;
}

TEST_F(ActionPaneBaseTest, TheCaseTableStopsAt255RowsAndMinusNeedsARow)
{
    Fill(mSequence, {kCaseStatement});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    ImRect minus;
    ASSERT_TRUE(FindTableItem(*pane, {"-"}, &minus));
    mDriver.Click(minus.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(CaseCell(2).elementCount, 0) << "\"-\" is disabled without rows";
    std::initializer_list<float> none = {};
    SetCases(none);
    ActionList* list = GetActionList(mSequence);
    // Starts one short of the limit by setting the counts directly, which avoids hundreds of
    // clicks.
    list->fields[0][1].elementCount = list->fields[0][2].elementCount = 254;
    list->fields[0][1].modified = list->fields[0][2].modified = 1;
    WriteActionList(list, mSequence);
    mDriver.Frames(2);
    // The first press goes from 254 to 255 and the second must change nothing. The button is
    // looked up each time because a longer table can move it.
    for (int press = 0; press < 2; ++press) {
        ImRect plus;
        ASSERT_TRUE(FindTableItem(*pane, {"+"}, &plus));
        mDriver.Click(plus.GetCenter());
        mDriver.Frames(2);
    }
    EXPECT_EQ(CaseCell(2).elementCount, 255);
    EXPECT_EQ(CaseCell(1).elementCount, 255);
}

TEST_F(ActionPaneBaseTest, RemovingCaseRowZeroOfThreeMovesTheOthersUpAndANewRowStartsEmpty)
{
    Fill(mSequence, {kCaseStatement});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    SetCases({1.0f, 2.0f, 3.0f});
    // The ids of rows 1 and 2 are kept to prove that each sequence moves up together with its
    // value.
    const uint64_t second = CaseCell(2).value.elements[1].value.id;
    const uint64_t third = CaseCell(2).value.elements[2].value.id;
    ImRect remove;
    ASSERT_TRUE(FindTableItem(*pane, {"actions_table", "X_0", "##icon"}, &remove));
    mDriver.Click(remove.GetCenter());
    mDriver.Frames(2);
    // Values 1, 2, 3 become 2, 3, and both fields must shrink from three to two.
    ASSERT_EQ(CaseCell(1).elementCount, 2);
    ASSERT_EQ(CaseCell(2).elementCount, 2);
    EXPECT_EQ(CaseCell(1).value.elements[0].value.floatValue, 2.0f);
    EXPECT_EQ(CaseCell(1).value.elements[1].value.floatValue, 3.0f);
    EXPECT_EQ(CaseCell(2).value.elements[0].value.id, second);
    EXPECT_EQ(CaseCell(2).value.elements[1].value.id, third);

    ImRect plus;
    ASSERT_TRUE(FindTableItem(*pane, {"+"}, &plus));
    mDriver.Click(plus.GetCenter());
    mDriver.Frames(2);
    ASSERT_EQ(CaseCell(2).elementCount, 3);
    // Slot 2 held 3 before the removal, and the row above holds 3 now, so 0 shows that neither
    // leaked into the new row.
    EXPECT_EQ(CaseCell(1).value.elements[2].value.floatValue, 0.0f) << "not the value of the row above";
    EXPECT_EQ(CaseCell(1).value.elements[2].variableID, 0u);
    const std::set<uint64_t> sequences = {CaseCell(2).value.elements[0].value.id, CaseCell(2).value.elements[1].value.id,
                                          CaseCell(2).value.elements[2].value.id};
    // A set drops duplicates, so a size of three means that no two rows share a sequence.
    EXPECT_EQ(sequences.size(), 3u) << "every row its own sequence";
}

TEST_F(ActionPaneBaseTest, ACaseValueTakesAFiniteNumberAndRefusesNanAndInfinity)
{
    Fill(mSequence, {kCaseStatement});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    SetCases({4.0f});
    // Each entry builds on the one before, so the order matters: 4 becomes 2.5, nan and 1e999
    // leave 2.5 standing, and -7 replaces it. 1e999 is beyond the range of a float and would turn
    // into infinity.
    struct Case {
        const char* typed;
        float value;
    } cases[] = {{"2.5", 2.5f}, {"nan", 2.5f}, {"1e999", 2.5f}, {"-7", -7.0f}};
    for (const Case& c : cases) {
        ImRect field;
        ASSERT_TRUE(FindTableItem(*pane, {"actions_table", "##_100_slider"}, &field)) << c.typed;
        TypeNumber(field, c.typed);
        EXPECT_EQ(CaseCell(1).value.elements[0].value.floatValue, c.value) << c.typed;
    }
}

TEST_F(ActionPaneBaseTest, TheOverlapTableShowsOnlyForMultipleObjects)
{
    Fill(mSequence, {kObjectOverlap});
    ActionEditorPane* pane = OpenEditor(mSequence);
    ASSERT_NE(pane, nullptr);
    // The "+" button stands in for the whole table. Only the value 2 in field 2 should bring it
    // up; 0 and 1 should not.
    for (const int compareTo : {0, 1, 2}) {
        ActionList* list = GetActionList(mSequence);
        list->fields[0][2].value.intValue = compareTo;
        list->fields[0][2].modified = 1;
        WriteActionList(list, mSequence);
        // The row has to be drawn again with the new value before the lookup means anything.
        mDriver.Frames(2);
        ImRect plus;
        EXPECT_EQ(FindTableItem(*pane, {"+"}, &plus), compareTo == 2) << compareTo;
    }
}

} // namespace
} // namespace KS
