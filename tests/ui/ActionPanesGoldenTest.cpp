/*
 * Compares pictures of the action editor, the action palette and the dialog flow pane with golden
 * images, once in each theme. A test loads a scene of the sample, builds or finds its data through
 * the command API, creates mPane on it, draws some frames and compares the target. The helpers
 * also compute ImGui IDs by hand, to open and close rows without clicking, which works only after
 * a first draw has created the windows that store this state.
 */
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/ActionCommands.h"
#include "api/ActionSequenceCommands.h"
#include "api/ComponentCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "core/FieldInstance.h"
#include "panes/ActionEditorPane.h"
#include "panes/ActionPalettePane.h"
#include "panes/DialogFlowPane.h"
#include "shell/EditorUI.h"
#include "shell/StaticWindowPane.h"
#include "ui/PaneGoldenFixture.h"

namespace {

// Four-character codes as integers. The first is a component type for AddComponentByType, the
// others are action types for AddAction.
constexpr int32_t kEventReceiver = 'EVNT';
constexpr int32_t kWait = 'ATWT';
constexpr int32_t kNotes = 'NTSA';
constexpr int32_t kRepeat = 'ATRP';
constexpr int32_t kSetText = 'ATST';
constexpr int32_t kCaseStatement = 'ATSW';

// The action panes drawn by the UI renderer, each alone in a window filling
// the target, in the light theme or the dark one, over the sample's scenes
// in the editor's services.
class ActionPanesGoldenTest : public PaneGoldenFixture {
protected:
    ActionPanesGoldenTest() : PaneGoldenFixture(nullptr, 512, 760) {}

    void LoadScene(const char* scene)
    {
        ASSERT_TRUE(Root().LoadScene(std::string(KS_SAMPLE_PROJECT) + "/" + scene));
        // The editor is told after the root holds the new scene, so what it looks up then is there
        // to be found.
        Editor().SceneWasLoaded();
    }
    // A new Event Receiver's sequence on the scene's first object.
    uint64_t NewSequence()
    {
        const GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        EXPECT_GT(count, 0);
        mObject = records[0].id;
        EXPECT_TRUE(AddComponentByType(mObject, kEventReceiver));
        ::ObjectInfo info{};
        DescribeObject(&info, mObject);
        // The component just added is taken to be the last one, hence componentCount - 1. Its cell
        // 1 holds the id of the sequence; without cells the result is 0, and the tests check the
        // id with IsActionSequence before they use it.
        const FieldInstance* cells = GetComponentFields(mObject, info.componentCount - 1);
        return cells != nullptr ? cells[1].value.id : 0;
    }
    static void Fill(uint64_t sequence, std::initializer_list<int32_t> types)
    {
        for (int32_t type : types)
            ASSERT_NE(AddAction(type, sequence), nullptr);
    }
    // The sequence held by an action: the id in its first field of type kActionObject, or 0 when
    // it has no such field.
    static uint64_t NestedOf(uint64_t sequence, int index)
    {
        const ActionList* list = GetActionList(sequence);
        const StructDescription* description = list->infos[index]->description;
        for (int f = 0; f < description->fieldCount; ++f)
            if (description->fields[f].type == KS::FieldType::kActionObject)
                return list->fields[index][f].value.id;
        return 0;
    }
    // The same search as NestedOf, but it gives the field's position, which is part of the label
    // of the sub-sequence's arrow; -1 when there is none.
    static int NestedField(uint64_t sequence, int index)
    {
        const StructDescription* description = GetActionList(sequence)->infos[index]->description;
        for (int f = 0; f < description->fieldCount; ++f)
            if (description->fields[f].type == KS::FieldType::kActionObject)
                return f;
        return -1;
    }
    ImGuiWindow* ListWindow()
    {
        ImGuiWindow* window = ImGui::FindWindowByName(mPane->GetTitle());
        // ImGui builds a child window's full name from its parent's name, its own and an ID, so
        // the list is found by a part of the name. A pane not drawn yet has no window, and the
        // empty vector then ends the loop at once.
        for (ImGuiWindow* nested : window != nullptr ? window->DC.ChildWindows : ImVector<ImGuiWindow*>())
            if (std::string(nested->Name).find("ActionList_Child") != std::string::npos)
                return nested;
        return nullptr;
    }
    // Sets a row's arrow (under scope, the top list's id when 0) as a click on it leaves it.
    static void SetRowOpen(ImGuiWindow* list, ImGuiID scope, uint64_t sequence, int index, bool open)
    {
        char label[48];
        std::snprintf(label, sizeof(label), " ##actionarrow%llu",
                      static_cast<unsigned long long>(GetActionUniqueID(index, sequence)));
        const FieldInstance* cells = GetActionList(sequence)->fields[index];
        // Follows ImGui's ID stack: the bytes of the cells' pointer are hashed with the enclosing
        // ID as seed, as PushID does for a pointer, and the label is then hashed with the row's ID
        // as seed. The outcome must equal the ID the pane itself makes, or the value is stored
        // under a key nobody reads.
        const ImGuiID row = ImHashData(&cells, sizeof(cells), scope != 0 ? scope : list->ID);
        list->StateStorage.SetInt(ImHashStr(label, 0, row), open ? 1 : 0);
    }

    uint64_t mObject = 0;
};

// Open and closed rows, a Repeat's sub-sequence shown inline with its
// connector, and a disabled row drawn greyed.
TEST_P(ActionPanesGoldenTest, AnActionEditorWithOpenAndClosedRowsAnInlineSubSequenceAndADisabledRow)
{
    LoadScene("Start.sne");
    const uint64_t sequence = NewSequence();
    ASSERT_TRUE(IsActionSequence(sequence));
    Fill(sequence, {kNotes, kWait, kRepeat, kSetText});
    // Rows count from 0 in the order of Fill, so 2 is the Repeat, and 3 below is the Set Text that
    // gets disabled.
    const uint64_t nested = NestedOf(sequence, 2);
    ASSERT_TRUE(IsActionSequence(nested));
    Fill(nested, {kWait, kSetText});
    ActionList* list = GetActionList(sequence);
    list->states[3].enabled = 0;
    WriteActionList(list, sequence);
    mPane = std::make_unique<KS::ActionEditorPane>(sequence, mObject, "Actions");
    // The list window and its state storage exist only once the pane has been drawn, so these
    // frames come before the arrows are set.
    Draw(2);
    ImGuiWindow* window = ListWindow();
    ASSERT_NE(window, nullptr);
    SetRowOpen(window, 0, sequence, 1, false);
    char arrow[96];
    // With sequence 7 and field 1 the label is " ##subaction7_2_1". ImGui shows just the part
    // before "##" but hashes the whole, so the numbers keep the arrows apart.
    std::snprintf(arrow, sizeof(arrow), " ##subaction%llu_%d_%d", static_cast<unsigned long long>(sequence), 2,
                  NestedField(sequence, 2));
    window->StateStorage.SetInt(ImHashStr(arrow, 0, window->ID), 1);
    char scope[24];
    std::snprintf(scope, sizeof(scope), "%llu", static_cast<unsigned long long>(nested));
    // Rows of the sub-sequence lie one ID level deeper, under the nested sequence's id written as
    // decimal text.
    SetRowOpen(window, ImHashStr(scope, 0, window->ID), nested, 0, false);
    SetRowOpen(window, ImHashStr(scope, 0, window->ID), nested, 1, false);
    Draw(4);
    ExpectMatchesGolden(ReadTarget(), Golden("action-editor").c_str());
}

TEST_P(ActionPanesGoldenTest, ACaseStatementWithItsTable)
{
    LoadScene("Start.sne");
    const uint64_t sequence = NewSequence();
    ASSERT_TRUE(IsActionSequence(sequence));
    Fill(sequence, {kCaseStatement});
    // Two cases, as two clicks on "+" and the values typed leave them.
    ActionList* list = GetActionList(sequence);
    FieldInstance* cells = list->fields[0];
    // Cells 1 and 2 are parallel arrays and must stay equally long. Only cell 1 gets values, 1.0
    // and 2.5, but both are marked modified since both grew.
    cells[1].elementCount = cells[2].elementCount = 2;
    cells[1].value.elements[0].value.floatValue = 1.0f;
    cells[1].value.elements[1].value.floatValue = 2.5f;
    cells[1].modified = cells[2].modified = 1;
    WriteActionList(list, sequence);
    mPane = std::make_unique<KS::ActionEditorPane>(sequence, mObject, "Actions");
    Draw(4);
    ExpectMatchesGolden(ReadTarget(), Golden("action-case-statement").c_str());
}

TEST_P(ActionPanesGoldenTest, ThePaletteWithItsCategoryBar)
{
    ResizeTarget(350, 640);
    // A fatal assertion returns only from the function it stands in, so a failed resize has to be
    // checked for here.
    ASSERT_FALSE(HasFatalFailure());
    LoadScene("Start.sne");
    mPane = std::make_unique<KS::ActionPalettePane>("Action Palette", KS::kActionPalettePane);
    Draw(5);
    ExpectMatchesGolden(ReadTarget(), Golden("action-palette").c_str());
}

TEST_P(ActionPanesGoldenTest, TheDialogFlowPaneOnTheSamplesConversation)
{
    ResizeTarget(mWidth, 768);
    ASSERT_FALSE(HasFatalFailure());
    LoadScene("Talk.sne");
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    int component = -1;
    // Finds the first component of the wanted type in the scene. The break leaves the inner loop
    // only; the outer one stops because component is no longer -1.
    for (int i = 0; i < count && component < 0; ++i) {
        ::ObjectInfo info{};
        DescribeObject(&info, records[i].id);
        for (int c = 0; c < info.componentCount; ++c) {
            const StructDescription* description = GetComponentDescription(records[i].id, c);
            if (description != nullptr && description->typeIdentifier == 'DGFL') {
                mObject = records[i].id;
                component = c;
                break;
            }
        }
    }
    ASSERT_GE(component, 0);
    mPane = std::make_unique<KS::DialogFlowPane>(nullptr, mObject, component);
    Draw(5);
    ExpectMatchesGolden(ReadTarget(), Golden("dialog-flow").c_str());
}

INSTANTIATE_TEST_SUITE_P(Themes, ActionPanesGoldenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

} // namespace
