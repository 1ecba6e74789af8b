#include "shell/MainMenu.h"

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "shell/EditorShellFixture.h"

namespace KS {
namespace {

int sQuits = 0;
int sUndoSteps = 0;

// The shell with its menu bar, no project engine behind it: no game runs
// and nothing is selected. Queued commands run after each frame, as the
// client runs them.
class MainMenuTest : public EditorShellFixture {
protected:
    void SetUp() override
    {
        sQuits = 0;
        sUndoSteps = 0;
        mEditor.Hooks().quit = [] { ++sQuits; };
        mEditor.Hooks().undoChanged = [](const char*, const char*) { ++sUndoSteps; };
        StartEditor(false);
        mDriver.Frames(2);
    }

    void Frame()
    {
        mDriver.Frame();
        mEditor.RunQueuedCommands();
    }

    // Opens a group of the bar by clicking its title; the open menu's window.
    const char* OpenGroup(const char* title)
    {
        ImGuiWindow* bar = mDriver.FindWindow("##MainMenuBar");
        EXPECT_NE(bar, nullptr);
        const ImGuiStyle& style = ImGui::GetStyle();
        float x = bar->Pos.x + style.WindowPadding.x;
        for (const MainMenu::Group& group : MainMenu::Groups()) {
            const float width = ImGui::CalcTextSize(group.title).x;
            if (std::string(group.title) == title) {
                mDriver.Click(ImVec2(x + width * 0.5f, bar->Pos.y + bar->Size.y * 0.5f));
                return "##Menu_00";
            }
            x += width + style.ItemSpacing.x * 2.0f;
        }
        return nullptr;
    }

    void Choose(const char* group, const char* item)
    {
        const char* menu = OpenGroup(group);
        ASSERT_NE(menu, nullptr);
        ImRect rect;
        const std::string label = std::string(item) + "###" + item;
        ASSERT_TRUE(mDriver.FindItemRect(menu, label.c_str(), &rect)) << item;
        mDriver.Click(rect.GetCenter());
    }

    void PressCtrl(char letter, bool shift)
    {
        mDriver.PressChord(MainMenu::KeyIndexOf(letter), true, shift);
    }
};

TEST_F(MainMenuTest, AChosenItemRunsOnlyAfterTheFrame)
{
    Choose("File", "Quit");
    EXPECT_EQ(sQuits, 0) << "nothing runs while panes draw";
    EXPECT_TRUE(mEditor.HasQueuedCommands());
    mEditor.RunQueuedCommands();
    EXPECT_EQ(sQuits, 1);
}

TEST_F(MainMenuTest, DisabledItemsOfTheDrawnMenuDoNothing)
{
    // Stop needs a game, Tag a selection, Undo a step.
    const struct {
        const char* group;
        const char* item;
    } rows[] = {{"Run", "Stop"}, {"Component", "Tag"}, {"Edit", "Undo"}, {"Run", "Advance One Frame"}};
    for (const auto& row : rows) {
        const MainMenu::Item* item = MainMenu::Find(row.group, row.item);
        ASSERT_NE(item, nullptr) << row.item;
        EXPECT_FALSE(MainMenu::IsEnabled(*item, mEditor)) << row.item;
        Choose(row.group, row.item);
        EXPECT_FALSE(mEditor.HasQueuedCommands()) << row.item;
        mDriver.KeyDown(ImGuiKey_Escape);
        mDriver.Frame();
        mDriver.KeyUp(ImGuiKey_Escape);
        mDriver.Frame();
    }
    EXPECT_EQ(sUndoSteps, 0);
}

TEST_F(MainMenuTest, AShortcutRunsItsItemOnceAfterTheFrameAndNeedsItsExactModifiers)
{
    PressCtrl('Q', true);
    EXPECT_FALSE(mEditor.HasQueuedCommands()) << "Ctrl+Shift+Q is no shortcut";
    PressCtrl('Q', false);
    EXPECT_EQ(sQuits, 0);
    mEditor.RunQueuedCommands();
    EXPECT_EQ(sQuits, 1);
    Frame();
    EXPECT_EQ(sQuits, 1) << "a held key is one press";
}

TEST_F(MainMenuTest, AShortcutOfADisabledItemDoesNothing)
{
    PressCtrl('R', true);  // Stop
    PressCtrl('Z', false); // Undo with nothing to undo
    EXPECT_FALSE(mEditor.HasQueuedCommands());
}

// A text field under the menu: Undo acts in it while it can.
class MainMenuTextTest : public MainMenuTest {
protected:
    void SetUp() override
    {
        MainMenuTest::SetUp();
        mDriver.SetUI([this] {
            mParameters = EditorUIFrameParameters();
            mEditor.BeginFrame(mParameters);
            mEditor.Update(mParameters);
            ImGui::SetNextWindowPos(ImVec2(400, 300));
            ImGui::Begin("Field Window");
            ImGui::InputText("##field", &mText);
            ImGui::End();
            mEditor.EndFrame();
        });
        // The driver maps a key the first time it is pressed, as the client does.
        mDriver.KeyDown(ImGuiKey_Z);
        mDriver.Frame();
        mDriver.KeyUp(ImGuiKey_Z);
        mDriver.Frame();
        ImRect rect;
        ASSERT_TRUE(mDriver.FindItemRect("Field Window", "##field", &rect));
        mDriver.Click(rect.GetCenter());
        mDriver.Frame();
        ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    }

    std::string mText;
};

TEST_F(MainMenuTextTest, UndoWithTypedTextUndoesTheTypingNotTheScene)
{
    mDriver.Text("abc");
    mDriver.Frame();
    ASSERT_EQ(mText, "abc");
    mEditor.Edit_UndoLocal();
    EXPECT_FALSE(mEditor.GetSyntheticKeys().IsEmpty());
    mDriver.Frame();
    mDriver.Frame();
    EXPECT_LT(mText.size(), 3u) << mText;
    EXPECT_EQ(sUndoSteps, 0);
    EXPECT_TRUE(mEditor.GetSyntheticKeys().IsEmpty()) << "the press is let go at the frame's end";
}

TEST_F(MainMenuTextTest, UndoWithNothingTypedLeavesTheFieldAndStepsTheScene)
{
    mEditor.Edit_UndoLocal();
    EXPECT_EQ(sUndoSteps, 1);
    mDriver.Frames(2);
    EXPECT_FALSE(ImGui::GetIO().WantTextInput);
}

TEST_F(MainMenuTextTest, UndoWithZHeldPressesOnlyTheModifier)
{
    mDriver.Text("abc");
    mDriver.Frame();
    mDriver.Modifiers(true, false, false, false);
    mDriver.KeyDown(ImGuiKey_Z);
    mDriver.Frame();
    const std::string after = mText;
    mEditor.Edit_UndoLocal();
    EXPECT_TRUE(mEditor.GetSyntheticKeys().IsEmpty()) << "Ctrl and Z are down already";
    mDriver.Frame();
    EXPECT_EQ(mText, after) << "the held Z was pressed once, by the user";
}

} // namespace
} // namespace KS
