/*
 * Edits project settings through the drawn controls and checks the stored values, the number of
 * saves asked for and, in some tests, the undo step or the bytes of the project file. The
 * fixture's save hook counts each request in mSaves and then writes the file; direct SaveProject
 * calls write it uncounted. Controls are found by rebuilding their ImGui ids from window, scopes
 * and label, so a changed label or scope makes the lookup fail. Tests of a page other than the one
 * first shown must call ShowPage before they look for its items.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>
#include <sstream>
#include <string>

#include "EditorPanesFixture.h"
#include "api/AchievementCommands.h"
#include "api/ClockCommands.h"
#include "api/ExportCommands.h"
#include "api/HostInterface.h"
#include "api/ProjectCommands.h"
#include "api/ProjectSettingsCommands.h"
#include "api/UndoCommands.h"
#include "api/VirtualInputCommands.h"
#include "panes/ProjectSettingsPane.h"
#include "shell/PaneIdentifiers.h"

namespace KS {
namespace {

// Stands in for the MCP server: records the ports it was started on.
class RecordingMCPServer : public MCPServerHost {
public:
    // Keeps a reference to the fixture's list, so the tests can still read and clear it after the
    // editor has taken ownership of the server.
    explicit RecordingMCPServer(std::vector<int32_t>& restarts) : mRestarts(restarts) {}
    void Restart(int32_t port) override { mRestarts.push_back(port); }
    void Stop() override {}
    void Update() override {}
    void WaitForCalls(uint64_t) override {}
    bool IsRunning() const override { return false; }
    bool HasActiveClients() const override { return false; }
    int32_t GetUnopenedPort() const override { return 0; }

private:
    std::vector<int32_t>& mRestarts;
};

// A copy of the sample open in the editor, Project Settings shown, every
// save the pane asks for written to the project file as the client writes it.
class ProjectSettingsPaneTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        CopySample();
        // Set before the hook is installed, since the hook captures nothing and finds the fixture
        // through this pointer.
        sTest = this;
        mEditor.Hooks().saveProject = [] {
            // Counted before the write, so a save that fails still counts as one the pane asked
            // for.
            ++sTest->mSaves;
            return SaveProject(sTest->ProjectFile().c_str());
        };
        mEditor.SetMCPServer(std::make_unique<RecordingMCPServer>(mRestarts));
        Open("Start.sne");
        // Makes sure the project file exists before a test reads its bytes. It does not go through
        // the hook, so mSaves is unaffected.
        ASSERT_TRUE(SaveProject(ProjectFile().c_str()));
        mEditor.File_ProjectSettings();
        mDriver.Frames(3);
        // Drops whatever was recorded while the project was opened, leaving only restarts the test
        // itself causes.
        mRestarts.clear();
    }
    void TearDown() override { sTest = nullptr; }

    std::string ProjectFile() const { return mProject + "/Sample.ksp"; }
    std::string ProjectBytes() const
    {
        // Binary mode prevents newline translation, which would hide differences in a byte
        // comparison.
        std::ifstream in(ProjectFile(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    ProjectSettingsPane& Pane() { return *dynamic_cast<ProjectSettingsPane*>(mEditor.GetStaticPane(kProjectSettingsPane)); }
    // The label must include the icon character and the spaces after it, because the id is made
    // from the whole text.
    void ShowPage(const char* label)
    {
        ImRect entry;
        ASSERT_TRUE(FindItem("ProjectSidebar", IdIn("ProjectSidebar", {label}), &entry)) << label;
        mDriver.Click(entry.GetCenter());
        mDriver.Frames(2);
    }
    // An item of the content page, under the ID scopes given, innermost last.
    bool Content(std::initializer_list<const char*> path, ImRect* rect)
    {
        return FindItem("ProjectContent", IdIn("ProjectContent", path), rect);
    }
    // A missing item is a recorded failure, not a stop: the caller goes on with an empty rectangle
    // at the origin.
    ImRect ContentItem(std::initializer_list<const char*> path)
    {
        ImRect rect;
        EXPECT_TRUE(Content(path, &rect));
        return rect;
    }
    void Click(const ImRect& rect)
    {
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(2);
    }
    // Sends no Enter and leaves the field active, so a test can check the state in mid-typing and
    // add more text with mDriver.Text.
    void Type(const ImRect& field, const char* text)
    {
        mDriver.Click(field.GetCenter());
        Press(ImGuiKey_A, true);
        mDriver.Text(text);
        mDriver.Frame();
    }
    // An item of the i-th export target's block.
    static ImGuiID TargetItem(int index, const char* label)
    {
        // Repeats how ImGui nests ids: the content window's id seeds a hash of the index's bytes,
        // as PushID(int) does, and that seeds the hash of the label.
        return ImHashStr(label, 0, ImHashData(&index, sizeof(index), IdIn("ProjectContent", {})));
    }
    ::ProjectInfo Info()
    {
        ::ProjectInfo info{};
        GetProjectInfo(&info);
        return info;
    }

    static ProjectSettingsPaneTest* sTest;
    // Goes up only through the saveProject hook. It is never reset, so later checks compare it
    // with a value noted just before the action.
    int mSaves = 0;
    std::vector<int32_t> mRestarts;
};

ProjectSettingsPaneTest* ProjectSettingsPaneTest::sTest = nullptr;

// The window is split into the page list and the page, neither showing a tab.
TEST_F(ProjectSettingsPaneTest, TheSidebarAndTheContentShowNoTabs)
{
    ImRect tab;
    EXPECT_FALSE(mDriver.FindTabRect("ProjectSidebar", &tab));
    EXPECT_FALSE(mDriver.FindTabRect("ProjectContent", &tab));
    ASSERT_NE(mDriver.FindWindow("ProjectSidebar"), nullptr);
    // The one pixel of slack lets the two windows share an edge: with both edges at 200, 200 < 201
    // holds.
    EXPECT_LT(mDriver.WindowRect("ProjectSidebar").Max.x, mDriver.WindowRect("ProjectContent").Min.x + 1.0f);
}

// The typed title is one undo step; Edit > Undo and Redo give back the file byte for byte.
TEST_F(ProjectSettingsPaneTest, ATypedTitleIsOneUndoStepSavedWhenTheFieldIsLeft)
{
    const std::string before = ProjectBytes();
    const ImRect title = ContentItem({"##pset_title"});
    Type(title, "My Game");
    EXPECT_STREQ(Info().title, "My Game");
    EXPECT_EQ(mSaves, 0) << "typing saves when the field is left";
    // Enter ends the edit, and only then is the save expected.
    Press(ImGuiKey_Enter);
    mDriver.Frames(2);
    EXPECT_EQ(mSaves, 1);
    const std::string after = ProjectBytes();
    EXPECT_NE(after, before);
    EXPECT_STREQ(GetLastUndoOperation(), "Change Title");

    PressShortcut('Z', false);
    EXPECT_STRNE(Info().title, "My Game");
    // Undo changes the project in memory. The test writes the file itself, so the comparison does
    // not depend on undo saving anything.
    ASSERT_TRUE(SaveProject(ProjectFile().c_str()));
    EXPECT_EQ(EditorTestRoot::Difference(before, ProjectBytes()), "");
    PressShortcut('Z', true);
    EXPECT_STREQ(Info().title, "My Game");
    ASSERT_TRUE(SaveProject(ProjectFile().c_str()));
    EXPECT_EQ(EditorTestRoot::Difference(after, ProjectBytes()), "");
}

// The record's other settings are one "Change Project Settings" step each; undo gives the file back.
TEST_F(ProjectSettingsPaneTest, ToggledAndTypedSettingsAreOneUndoStepEach)
{
    const std::string before = ProjectBytes();
    const ::ProjectInfo start = Info();
    Click(ContentItem({"##_display_options_table", "##antialiasing"}));
    EXPECT_EQ(Info().antiAliasing, !start.antiAliasing);
    EXPECT_STREQ(GetLastUndoOperation(), "Change Project Settings");
    EXPECT_EQ(mSaves, 1);
    TypeInto(ContentItem({"##_grid_ruler_table", "##pset_grUnits"}), "48");
    EXPECT_EQ(Info().gridUnits, 48);
    EXPECT_GE(mSaves, 2);

    // The steps come back in reverse order: the first undo restores the grid units, the second the
    // antialiasing. If both edits shared one step, the second undo would have nothing of theirs
    // left to restore.
    PressShortcut('Z', false);
    EXPECT_EQ(Info().gridUnits, start.gridUnits);
    PressShortcut('Z', false);
    EXPECT_EQ(Info().antiAliasing, start.antiAliasing);
    ASSERT_TRUE(SaveProject(ProjectFile().c_str()));
    EXPECT_EQ(EditorTestRoot::Difference(before, ProjectBytes()), "");
}

// A title longer than the old 256-byte buffers is shown and edited whole.
TEST_F(ProjectSettingsPaneTest, ALongCompanyIsKeptWholeThroughAnEdit)
{
    const std::string company(300, 'c');
    ::ProjectInfo info = Info();
    // Points into the local string, which outlives the SetProjectInfo call.
    info.company = company.c_str();
    SetProjectInfo(&info);
    CloseUndoCheckpoint();
    const ImRect field = ContentItem({"##pset_company"});
    mDriver.Click(field.GetCenter());
    // End puts the cursor after the 300th character, so the typed letter makes 301. A buffer of
    // 256 bytes would lose the tail and fail the comparison.
    Press(ImGuiKey_End);
    mDriver.Text("d");
    mDriver.Frame();
    EXPECT_EQ(std::string(Info().company), company + "d");
}

// The stage size: below one unit refused, the field back to the stored size; no undo step.
TEST_F(ProjectSettingsPaneTest, AStageWidthBelowOneIsRefused)
{
    int width = 0;
    int height = 0;
    GetViewportSize(&width, &height);
    // The name is null when there is no step, and a std::string must not be built from null.
    const std::string lastStep = GetLastUndoOperation() != nullptr ? GetLastUndoOperation() : "";
    const ImGuiID table = IdIn("ProjectContent", {"##_window_size_table"});
    struct Case {
        const char* typed;
        int expected;
    };
    // The accepted 800 comes last, because the refused values are expected to leave the original
    // width in place.
    for (const Case& c : {Case{"0", width}, Case{"-5", width}, Case{"800", 800}}) {
        ImRect field;
        // Looked up again for each value, as frames have been drawn since the last one.
        ASSERT_TRUE(FindItem("ProjectContent", ImHashStr("##pset_wPixels", 0, table), &field));
        TypeInto(field, c.typed);
        int now = 0;
        int nowHeight = 0;
        GetViewportSize(&now, &nowHeight);
        EXPECT_EQ(now, c.expected) << c.typed;
        EXPECT_EQ(nowHeight, height);
    }
    EXPECT_GE(mSaves, 1);
    EXPECT_EQ(GetLastUndoOperation() != nullptr ? GetLastUndoOperation() : "", lastStep)
        << "the stage size records no step";
}

// Clock 0 cannot be edited; Enter in the empty field adds an unnamed clock at scale 1.
TEST_F(ProjectSettingsPaneTest, ClocksAddedFromTheBlankFieldAndTheDefaultOneLocked)
{
    ShowPage("\uf017  Clocks");
    // The old count is also the index of the first clock added, and clocks + 1 that of the second.
    const int clocks = GetClockCount();
    const ImGuiID table = IdIn("ProjectContent", {"##_clock_table"});
    ImRect defaultName;
    ASSERT_TRUE(FindItem("ProjectContent", ImHashStr("##_clockName_0", 0, table), &defaultName));
    Type(defaultName, "Renamed");
    EXPECT_STREQ(GetClockName(0), "Default");

    const ImRect blank = ContentItem({"##_clock_blank"});
    mDriver.Click(blank.GetCenter());
    // Nothing is typed before Enter, which is what makes the new clock's name empty.
    Press(ImGuiKey_Enter);
    ASSERT_EQ(GetClockCount(), clocks + 1);
    EXPECT_STREQ(GetClockName(clocks), "");
    EXPECT_FLOAT_EQ(GetClockTimeScale(clocks), 1.0f);
    EXPECT_GE(mSaves, 1);

    TypeInto(ContentItem({"##_clock_blank"}), "Slow");
    ASSERT_EQ(GetClockCount(), clocks + 2);
    EXPECT_STREQ(GetClockName(clocks + 1), "Slow");

    ImRect scale;
    // The label carries the clock's index, so this is the scale field of "Slow", not of the
    // unnamed clock before it.
    ASSERT_TRUE(FindItem("ProjectContent", ImHashStr(("##_clockScale_" + std::to_string(clocks + 1)).c_str(), 0, table),
                         &scale));
    TypeInto(scale, "0.5");
    EXPECT_FLOAT_EQ(GetClockTimeScale(clocks + 1), 0.5f);
}

// Kept outside the fixture because the callbacks are plain functions without a context argument.
// Changing it changes what the host reports from the next call on.
int sIdentityCount = 0;
int IdentityCount() { return sIdentityCount; }
const char* IdentityName(int index) { return index == 0 ? "Developer ID: First" : "Developer ID: Second"; }

// Signing rows: none without the host's hooks; with no identities a disabled toggle; a stored identity
// not listed switched to the first and saved.
TEST_F(ProjectSettingsPaneTest, TargetsPageSigningFollowsTheHostsIdentities)
{
    ShowPage("\ue4e5  Targets");
    // With no targets to begin with, the added one has index 0, which the TargetItem lookups below
    // rely on.
    ASSERT_EQ(GetExportTargetCount(), 0) << "the sample has no targets";
    Click(ContentItem({"Add Target"}));
    ASSERT_EQ(GetExportTargetCount(), 1);
    const uint64_t target = GetExportTargetID(0);
    EXPECT_EQ(mSaves, 1);
    SetExportTargetType(target, 0);
    mDriver.Frames(2);
    ImRect sign;
    EXPECT_FALSE(FindItem("ProjectContent", TargetItem(0, "##target_sign_0"), &sign))
        << "this host signs nothing: no signing row";
    // Finding the name field shows that the target's block is drawn and its ids are built
    // correctly, so the missing signing row is a real absence.
    EXPECT_TRUE(FindItem("ProjectContent", TargetItem(0, "##target_name_0"), &sign));

    SetSigningIdentityCallbacks(&IdentityCount, &IdentityName);
    sIdentityCount = 0;
    SetExportTargetSignEnabled(target, true);
    // A name that IdentityName never returns, so it cannot match once identities are listed.
    SetExportTargetSigningIdentity(target, "Gone");
    mDriver.Frames(2);
    EXPECT_STREQ(GetExportTargetSigningIdentity(target), "Gone") << "no identities: nothing changes";

    sIdentityCount = 2;
    // Noted before the frames, since nothing is clicked here: drawing the page makes the switch.
    // One save over two frames shows that it is not repeated on each frame.
    const int saves = mSaves;
    mDriver.Frames(2);
    EXPECT_STREQ(GetExportTargetSigningIdentity(target), "Developer ID: First");
    EXPECT_EQ(mSaves, saves + 1);
    // Set through a free function rather than on the editor, so they are taken back by hand for
    // the tests that follow.
    SetSigningIdentityCallbacks(nullptr, nullptr);
}

// The toggle restarts the holder: on a stored port 0 it starts nothing; a port is stored only on Enter in range.
TEST_F(ProjectSettingsPaneTest, TheMCPToggleRestartsTheServerOnAValidPort)
{
    ShowPage("\uf1e6  MCP Server");
    struct Case {
        int port;
        int32_t started;
    };
    for (const Case& c : {Case{0, 0}, Case{8765, 8765}}) {
        // Switched off first so that the click always switches it on. The list is cleared after
        // this setup, so it holds only what the click causes.
        SetMCPEnabled(false);
        SetMCPPort(c.port);
        mRestarts.clear();
        const int saves = mSaves;
        Click(ContentItem({"##mcp_enabled"}));
        EXPECT_TRUE(GetMCPEnabled()) << c.port;
        // Comparing whole lists also requires exactly one restart.
        EXPECT_EQ(mRestarts, std::vector<int32_t>{c.started}) << c.port;
        EXPECT_EQ(mSaves, saves + 1);
    }
    // Ports run from 1 to 65535, so these lie just below, above and under zero. The stored 8765 is
    // left from the last case of the loop above.
    for (const char* refused : {"0", "70000", "-1"}) {
        TypeInto(ContentItem({"##mcp_port"}), refused);
        EXPECT_EQ(GetMCPPort(), 8765) << refused;
    }
    TypeInto(ContentItem({"##mcp_port"}), "9000");
    EXPECT_EQ(GetMCPPort(), 9000);
    // The one entry is the restart from the last toggle, as the list was cleared at the start of
    // that pass.
    EXPECT_EQ(mRestarts.size(), 1u) << "a port change does not restart the server";
}

// Each Controller page change saves in the frame it is made; a mask's unnamed bits survive an edit.
TEST_F(ProjectSettingsPaneTest, VirtualButtonsAddedNamedMappedAndDeleted)
{
    ShowPage("\uf11b  Controller");
    const int buttons = GetVirtualButtonCount();
    int saves = mSaves;
    Click(ContentItem({"Add Virtual Button"}));
    ASSERT_EQ(GetVirtualButtonCount(), buttons + 1);
    EXPECT_EQ(mSaves, saves + 1);
    const uint64_t id = GetVirtualButtonID(buttons);
    const char* name = nullptr;
    // Both start at values other than the expected ones, so a call that filled in nothing would
    // fail the checks.
    int controller = -1;
    bool requireAll = true;
    GetVirtualButtonInfo(id, &name, &controller, &requireAll);
    EXPECT_STREQ(name, "Untitled Button");
    EXPECT_EQ(controller, 0);
    EXPECT_FALSE(requireAll);
    // The field sits inside a table with its own id, so the table's id is the seed for the label's
    // hash.
    const ImGuiID nameField = ImHashStr(("##pset_title_" + std::to_string(buttons)).c_str(), 0,
                                        IdIn("ProjectContent", {("##_button_table_" + std::to_string(buttons)).c_str()}));
    EXPECT_EQ(mDriver.Context()->ActiveId, nameField) << "the new button's name field has the keyboard";

    // Typed without a click, which works only because the new field already has the keyboard.
    mDriver.Text("Jump");
    mDriver.Frame();
    GetVirtualButtonInfo(id, &name, &controller, &requireAll);
    EXPECT_STREQ(name, "Jump") << "typing replaces the new button's name";
    saves = mSaves;
    Press(ImGuiKey_Enter);
    mDriver.Frames(2);
    EXPECT_EQ(mSaves, saves + 1) << "the name saves when its field is left";

    // A mask bit no name offers (bit 62) stays through a toggled mouse button.
    const uint64_t unnamed = uint64_t(1) << 62;
    // The keys also get bit 0, the same bit the mouse button is about to set in its own mask. A
    // toggle applied to the wrong mask would therefore show in the checks below.
    SetVirtualButtonButtons(id, unnamed, unnamed | 1, 0);
    mDriver.Frames(2);
    saves = mSaves;
    Click(ContentItem({("Left##_left_" + std::to_string(buttons)).c_str()}));
    uint64_t controllerButtons = 0;
    uint64_t keys = 0;
    uint64_t mouse = 0;
    GetVirtualButtonButtons(id, &controllerButtons, &keys, &mouse);
    EXPECT_EQ(controllerButtons, unnamed);
    EXPECT_EQ(keys, unnamed | 1);
    EXPECT_EQ(mouse, 1u);
    EXPECT_EQ(mSaves, saves + 1);

    Click(ContentItem({("##_" + std::to_string(buttons) + "_exclusive").c_str()}));
    GetVirtualButtonInfo(id, &name, &controller, &requireAll);
    EXPECT_TRUE(requireAll);
    EXPECT_STREQ(name, "Jump");
    EXPECT_EQ(mSaves, saves + 2);

    // Goes from the last button to the first, because deleting one moves those after it down and
    // would make a rising index skip some.
    for (int i = GetVirtualButtonCount() - 1; i >= 0; --i) {
        Click(ContentItem({("X##" + std::to_string(i)).c_str(), "##icon"}));
    }
    EXPECT_EQ(GetVirtualButtonCount(), 0);
    ImRect add;
    // With the list empty, the button for adding one must still be drawn.
    EXPECT_TRUE(Content({"Add Virtual Button"}, &add));
}

// Adding names the achievement and its variable; the variable follows each keystroke of a rename.
TEST_F(ProjectSettingsPaneTest, AchievementsAddedRenamedAndRetyped)
{
    ShowPage("\uf005  Achievements");
    const int count = GetAchievementCount();
    const int saves = mSaves;
    Click(ContentItem({"Add Achievement"}));
    ASSERT_EQ(GetAchievementCount(), count + 1);
    EXPECT_EQ(mSaves, saves + 1);
    const uint64_t id = GetAchievementID(count);
    // The number is the new count: with no achievements before, the name is "New Achievement 1"
    // and the variable "Ach_New Achievement 1". Once renamed, the variable starts with "Ach: "
    // instead.
    const std::string expected = "New Achievement " + std::to_string(count + 1);
    EXPECT_EQ(GetAchievementName(id), expected);
    EXPECT_EQ(GetAchievementType(id), 0);
    EXPECT_EQ(std::string(GetAchievementVariableName(id)), "Ach_" + expected);

    const ImRect field = ContentItem({("##pset_title_" + std::to_string(count)).c_str()});
    Type(field, "W");
    EXPECT_STREQ(GetAchievementVariableName(id), "Ach: W");
    // Goes on in the same active field, so "W" becomes "Win" without a save in between.
    mDriver.Text("in");
    mDriver.Frame();
    EXPECT_STREQ(GetAchievementVariableName(id), "Ach: Win");
    EXPECT_EQ(mSaves, saves + 1) << "typing saves only when the field is left";
    Press(ImGuiKey_Enter);
    mDriver.Frames(2);
    EXPECT_EQ(mSaves, saves + 2);

    // An Add whose name is taken adds nothing but still saves.
    AddAchievement(("New Achievement " + std::to_string(count + 3)).c_str());
    mDriver.Frames(2);
    // The button numbers its name from the count plus one. If count was 0, the renamed one and the
    // one added directly make 2, so the button tries "New Achievement 3", which the direct call
    // has just taken.
    Click(ContentItem({"Add Achievement"}));
    EXPECT_EQ(GetAchievementCount(), count + 2);
    EXPECT_EQ(mSaves, saves + 3);
}

} // namespace
} // namespace KS
