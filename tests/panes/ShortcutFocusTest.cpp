/*
 * Runs two menu shortcuts after focus has moved to different panes, or into a text field, and
 * counts how often their hooks fire. SetUp replaces the quit and project-open hooks with counters,
 * then opens a scene and selects its objects. Each test moves the focus first and then calls
 * ExpectShortcutsRun, which compares the counters before and after each key press.
 */
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "EditorPanesFixture.h"
#include "api/ObjectClipboardCommands.h"
#include "api/SelectionCommands.h"
#include "shell/StaticWindowPane.h"

namespace KS {
namespace {

// The hooks are lambdas without captures, so they count in statics, which outlive a fixture and
// are zeroed in SetUp.
int sQuits = 0;
int sProjectOpens = 0;

// The whole editor over the sample's title scene: a menu shortcut reaches
// its item whichever pane was clicked last, the Stage or not.
class ShortcutFocusTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        sQuits = 0;
        sProjectOpens = 0;
        mEditor.Hooks().quit = [] { ++sQuits; };
        // The count is raised before the comparison, so the hook reports success each time.
        mEditor.Hooks().openProject = [](const char*, bool) { return ++sProjectOpens > 0; };
        Open("Title.sne");
        SelectAllObjects();
        mDriver.Frames(2);
        ASSERT_GT(GetSelectedCount(), 0);
    }

    // An ASSERT in here leaves only this helper; the calling test carries on.
    void ClickIn(int pane)
    {
        ImGuiWindow* window = WindowOf(mEditor.GetStaticPane(pane)->GetTitle());
        ASSERT_NE(window, nullptr);
        mDriver.Click(window->InnerRect.GetCenter());
        mDriver.Frames(2);
        ASSERT_TRUE(mEditor.GetStaticPane(pane)->IsFocused());
    }

    // Ctrl+Q and Ctrl+Shift+O, each run once by the frame after it.
    void ExpectShortcutsRun(const char* where)
    {
        // One test calls this several times, so the checks are relative to the counts on entry.
        // Exactly one more also catches a shortcut that runs twice.
        const int quits = sQuits;
        const int opens = sProjectOpens;
        PressShortcut('Q', false);
        mDriver.Frame();
        EXPECT_EQ(sQuits, quits + 1) << "Ctrl+Q after a click in " << where;
        PressShortcut('O', true);
        mDriver.Frame();
        EXPECT_EQ(sProjectOpens, opens + 1) << "Ctrl+Shift+O after a click in " << where;
    }
};

TEST_F(ShortcutFocusTest, MenuShortcutsRunAfterAClickInTheObjectsPaneOrTheInspector)
{
    ClickIn(kObjectsPane);
    ExpectShortcutsRun("the Objects pane");
    ClickIn(kInspectorPane);
    ExpectShortcutsRun("the Inspector");
    ClickIn(kStagePane);
    ExpectShortcutsRun("the Stage");
}

TEST_F(ShortcutFocusTest, MenuShortcutsRunWhileATextFieldHasTheKeys)
{
    ImRect name;
    ASSERT_TRUE(FindItem("Inspector", IdIn("Inspector", {"##_Name"}), &name));
    mDriver.Click(name.GetCenter());
    mDriver.Frames(2);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the name field has the keys";
    ExpectShortcutsRun("the name field");
}

} // namespace
} // namespace KS
