/*
 * Works the main menu with simulated clicks and keys and checks which command runs and when.
 * Choosing an item or pressing its shortcut only queues a command; it runs when RunQueuedCommands
 * is called after the frame, so tests can look at the queue between the two steps. Two hooks count
 * quits and undo steps in file-wide counters. Further fixtures add a floating pane, to test what
 * Escape and Ctrl+W close, and a text field, to test whether Undo acts on typing or on the scene.
 */
#include "shell/MainMenu.h"

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shell/EditorShellFixture.h"
#include "shell/Pane.h"
#include "shell/StaticWindowPane.h"
#include "support/MenuBarGroups.h"

namespace KS {
namespace {

// Both counters are shared by all the tests here, so SetUp sets them back to zero.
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

    // Use this where a queued command should take effect; drawing through mDriver directly leaves
    // it in the queue.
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
        ImVec2 centre;
        if (!MenuBarGroupCentre(bar, title, &centre)) {
            return nullptr;
        }
        mDriver.Click(centre);
        // ImGui names menu windows by their depth, not by their title, so whichever group is open
        // has this name.
        return "##Menu_00";
    }

    void Choose(const char* group, const char* item)
    {
        const char* menu = OpenGroup(group);
        ASSERT_NE(menu, nullptr);
        ImRect rect;
        // ImGui takes an item's ID only from the part starting at "###", so "Quit###Quit" still
        // finds the item if the text shown before it changes.
        const std::string label = std::string(item) + "###" + item;
        ASSERT_TRUE(mDriver.FindItemRect(menu, label.c_str(), &rect)) << item;
        mDriver.Click(rect.GetCenter());
    }

    void PressCtrl(char letter, bool shift)
    {
        // Draws through the driver alone, so a command the chord queues is still waiting when this
        // returns.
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
        // Clicking a disabled item leaves the menu open. Escape closes it, so that the next row's
        // click on the bar opens its group instead of meeting an open one.
        mDriver.KeyDown(ImGuiKey_Escape);
        mDriver.Frame();
        mDriver.KeyUp(ImGuiKey_Escape);
        mDriver.Frame();
    }
    // Looks at the effect as well as the queue: no row may have stepped the undo history.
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
    // Draws again and runs the queue; a key press counted twice would bring the number to 2.
    Frame();
    EXPECT_EQ(sQuits, 1) << "a held key is one press";
}

TEST_F(MainMenuTest, AShortcutOfADisabledItemDoesNothing)
{
    PressCtrl('R', true);  // Stop
    PressCtrl('Z', false); // Undo with nothing to undo
    EXPECT_FALSE(mEditor.HasQueuedCommands());
}

// A floating window with a close button, as a popup pane of the shell.
class FloatingPane : public Pane {
public:
    FloatingPane() : Pane("Floating Pane", 0, true) {}
    void BeginPane(const EditorUIFrameParameters&) override
    {
        // Applies only when the window has no position yet, and keeps it clear of the menu bar so
        // that clicks on the two do not meet.
        ImGui::SetNextWindowPos(ImVec2(300, 200), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(200, 150), ImGuiCond_FirstUseEver);
        BeginWindow(true, ImGuiWindowFlags_None);
    }
    void UpdatePane(EditorUIFrameParameters&) override { ImGui::InputText("##field", &mText); }

private:
    std::string mText;
};

class MainMenuClosingKeysTest : public MainMenuTest {
protected:
    void Press(ImGuiKey key)
    {
        mDriver.KeyDown(key);
        Frame();
        // The release gets a frame of its own, so that pressing the same key again counts as a new
        // press.
        mDriver.KeyUp(key);
        Frame();
    }

    bool AboutOpen() { return mEditor.GetStaticPane(kAboutPane)->IsOpen(); }

    void ShowAbout()
    {
        mEditor.About_AboutKestrine();
        mDriver.Frames(2);
        ASSERT_TRUE(AboutOpen());
        // Makes sure the modal is really up; otherwise the tests of closing it would pass with
        // nothing to close.
        ASSERT_NE(ImGui::GetTopMostPopupModal(), nullptr);
    }

    // The shell's popup pane, focused by a click on its body.
    FloatingPane* ShowFloating()
    {
        auto* pane = new FloatingPane();
        mEditor.NewPopupPane(pane);
        mDriver.Frames(2);
        ImGuiWindow* window = mDriver.FindWindow("Floating Pane");
        EXPECT_NE(window, nullptr);
        if (window != nullptr) {
            // The centre lies below the text field at the window's top, so the click focuses the
            // window without starting text input.
            mDriver.Click(window->Rect().GetCenter());
            mDriver.Frame();
        }
        EXPECT_TRUE(pane->IsFocused());
        return pane;
    }

    bool FloatingOpen() const
    {
        const std::vector<Pane*>& panes = mEditor.GetPopupPanes();
        // Searches the shell's list by title and does not go through the pointer from
        // ShowFloating, so nothing is read from a pane that has been closed.
        return std::any_of(panes.begin(), panes.end(),
                           [](const Pane* pane) { return std::strcmp(pane->GetTitle(), "Floating Pane") == 0; });
    }
};

TEST_F(MainMenuClosingKeysTest, EscapeClosesTheOpenMenu)
{
    // The driver maps Escape the first time it is pressed, as the client does.
    Press(ImGuiKey_Escape);
    ASSERT_NE(OpenGroup("File"), nullptr);
    mDriver.Frame();
    // One open popup is the menu itself, so the 0 below can only come from Escape.
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 1) << "the File menu is open";
    Press(ImGuiKey_Escape);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);
    EXPECT_FALSE(mEditor.HasQueuedCommands());
}

TEST_F(MainMenuClosingKeysTest, EscapeClosesTheAboutWindow)
{
    Press(ImGuiKey_Escape);
    ShowAbout();
    Press(ImGuiKey_Escape);
    mDriver.Frames(2);
    EXPECT_FALSE(AboutOpen());
    EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr) << "nothing holds back the menu after it";
}

TEST_F(MainMenuClosingKeysTest, CtrlWClosesTheAboutWindowAndShortcutsWorkAfterIt)
{
    ShowAbout();
    PressCtrl('W', false);
    mDriver.Frames(2);
    EXPECT_FALSE(AboutOpen());
    // A modal that still counted as open would hold this shortcut back, so the quit shows that
    // none is left.
    PressCtrl('Q', false);
    mEditor.RunQueuedCommands();
    EXPECT_EQ(sQuits, 1);
}

TEST_F(MainMenuClosingKeysTest, EscapeAndCtrlWCloseTheFocusedFloatingWindow)
{
    Press(ImGuiKey_Escape);
    ShowFloating();
    Press(ImGuiKey_Escape);
    EXPECT_FALSE(FloatingOpen()) << "Escape";
    // The first pane is gone, so a new one with the same title takes its place for the second key.
    ShowFloating();
    PressCtrl('W', false);
    // The chord only queues the closing; this frame runs it.
    Frame();
    EXPECT_FALSE(FloatingOpen()) << "Ctrl+W";
}

TEST_F(MainMenuClosingKeysTest, EscapeInATextFieldLeavesItsWindowOpen)
{
    Press(ImGuiKey_Escape);
    ShowFloating();
    ImRect rect;
    ASSERT_TRUE(mDriver.FindItemRect("Floating Pane", "##field", &rect));
    mDriver.Click(rect.GetCenter());
    mDriver.Frame();
    // The field has to hold the keyboard, or the first Escape below would go to the window.
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    Press(ImGuiKey_Escape);
    EXPECT_EQ(ImGui::GetActiveID(), 0u) << "the field lets go";
    EXPECT_TRUE(FloatingOpen()) << "the field took that Escape";
    Press(ImGuiKey_Escape);
    EXPECT_FALSE(FloatingOpen()) << "the next closes the window";
}

// A text field under the menu: Undo acts in it while it can.
class MainMenuTextTest : public MainMenuTest {
protected:
    void SetUp() override
    {
        MainMenuTest::SetUp();
        // Draws the field's window after Update and before EndFrame, so it belongs to the same
        // ImGui frame as the shell and its menu.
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
        // Every test built on this fixture starts with the field active and empty.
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
    // Undo did not touch the scene here: it queued a key press for the field, which ImGui's own
    // text undo handles in the next frame.
    EXPECT_FALSE(mEditor.GetSyntheticKeys().IsEmpty());
    mDriver.Frame();
    mDriver.Frame();
    // How many letters one undo takes back is left to ImGui, so any text shorter than the three
    // typed passes.
    EXPECT_LT(mText.size(), 3u) << mText;
    EXPECT_EQ(sUndoSteps, 0);
    EXPECT_TRUE(mEditor.GetSyntheticKeys().IsEmpty()) << "the press is let go at the frame's end";
}

TEST_F(MainMenuTextTest, UndoWithNothingTypedLeavesTheFieldAndStepsTheScene)
{
    mEditor.Edit_UndoLocal();
    // With no typing to take back the scene is stepped at once, before any frame is drawn, and the
    // field then gives up the keyboard.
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
    // Taken after the user's own Ctrl+Z has had its frame, so any later change could only come
    // from a second press.
    const std::string after = mText;
    mEditor.Edit_UndoLocal();
    EXPECT_TRUE(mEditor.GetSyntheticKeys().IsEmpty()) << "Ctrl and Z are down already";
    mDriver.Frame();
    EXPECT_EQ(mText, after) << "the held Z was pressed once, by the user";
}

} // namespace
} // namespace KS
