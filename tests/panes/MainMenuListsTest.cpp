/*
 * Drives the editor's main menu over a copy of the sample project and checks what its menus draw,
 * list and run. Most choices are made with real mouse clicks: the bar group opens a popup,
 * hovering a submenu opens a second one, and the command a click queues runs after the frame.
 * Listed items are also read straight from MainMenu as plain strings, so that what the menu would
 * draw and what a click does can be compared with the editor's state. The export hooks are
 * replaced by recorders that share one static array, which is emptied before every test.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "api/ExportCommands.h"
#include "api/HostInterface.h"
#include "api/ObjectListCommands.h"
#include "api/SelectionCommands.h"
#include "api/TextDatabaseCommands.h"
#include "panes/EditorPanesFixture.h"
#include "shell/MainMenu.h"
#include "shell/ModalDialog.h"
#include "support/MenuBarGroups.h"

namespace KS {
namespace {

// Target ids received by the export hooks: index 0 for staging, 1 for package, 2 for folder. The
// array outlives a single test, so SetUp clears it before the hooks are put in.
std::vector<uint64_t> sExported[3];

// The editor on a copy of the sample, its menus chosen with the mouse; the
// commands queued by a choice run after the frame, as the client runs them.
class MainMenuListsTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        for (std::vector<uint64_t>& calls : sExported) {
            calls.clear();
        }
        mEditor.Hooks().exportStaging = [](uint64_t target) { sExported[0].push_back(target); };
        mEditor.Hooks().exportPackage = [](uint64_t target) { sExported[1].push_back(target); };
        mEditor.Hooks().exportFolder = [](uint64_t target) { sExported[2].push_back(target); };
        CopySample();
        Open("Title.sne");
    }

    void Frame()
    {
        mDriver.Frame();
        mEditor.RunQueuedCommands();
    }

    // Opens a group of the bar, then the submenu of one of its items, and clicks an item of it.
    void ChooseListed(const char* group, const char* submenu, const std::string& item)
    {
        // The assertions below leave only this helper when they fail, not the calling test. The
        // test then goes on, and its own expectations fail as well.
        ImVec2 centre;
        ASSERT_TRUE(MenuBarGroupCentre(mDriver.FindWindow("##MainMenuBar"), group, &centre)) << group;
        mDriver.Click(centre);
        ImRect rect;
        ASSERT_TRUE(mDriver.FindItemRect("##Menu_00", submenu, &rect)) << submenu;
        // Hovering is enough to open a submenu. The two frames that follow let its popup appear
        // and be laid out before an item is looked up in it. ImGui names menu popups by depth, so
        // ##Menu_00 is the group's menu and ##Menu_01 the submenu.
        mDriver.MouseMove(rect.GetCenter());
        mDriver.Frames(2);
        ASSERT_TRUE(mDriver.FindItemRect("##Menu_01", item.c_str(), &rect)) << item;
        mDriver.Click(rect.GetCenter());
        // The click only queues the command; running the queue here lets the caller check the
        // effect as soon as this returns.
        mEditor.RunQueuedCommands();
    }

    // Flattens each item to one string, so a single comparison covers order, text, check mark and
    // enabled state: a checked "fr" becomes "fr [x]", a disabled entry ends in " (off)".
    static std::vector<std::string> Titles(const std::vector<MainMenu::ListedItem>& items)
    {
        std::vector<std::string> titles;
        for (const MainMenu::ListedItem& item : items) {
            titles.push_back(item.title + (item.checked ? " [x]" : "") + (item.enabled ? "" : " (off)"));
        }
        return titles;
    }
};

// Whether the label of an item is drawn at full strength: a disabled item's
// text is faded.
bool DrawnEnabled(const ImGuiWindow& menu, const ImRect& item)
{
    // The style's text colour is packed in the format of the vertices so that both can be compared
    // exactly. This conversion leaves out the style's global alpha, so the match relies on that
    // alpha being 1.
    const ImU32 text = ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text]);
    for (const ImDrawVert& vertex : menu.DrawList->VtxBuffer) {
        // One full-strength vertex inside the item's rectangle is enough. Fading changes the alpha
        // and with it the packed value, so a disabled label has no equal vertex.
        if (vertex.col == text && item.Contains(vertex.pos)) {
            return true;
        }
    }
    return false;
}

// The play states' flags are the client's table (this root cannot play).
TEST_F(MainMenuListsTest, TheDrawnMenusOfferWhatTheFlagsAllowWithAndWithoutASelection)
{
    const ::GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    ASSERT_GT(count, 0);
    const uint64_t object = records[0].id;
    const struct {
        const char* name;
        std::function<void()> enter;
    } states[] = {
        {"stopped, nothing selected", [] { ClearSelected(); }},
        {"stopped, an object selected", [object] { SetSelected(object); }},
    };
    for (const auto& state : states) {
        state.enter();
        // The state is entered outside a frame; one frame is drawn so that the bar reflects it
        // before a menu is opened.
        Frame();
        for (const MainMenu::Group& group : MainMenu::Groups()) {
            ImVec2 centre;
            ASSERT_TRUE(MenuBarGroupCentre(mDriver.FindWindow("##MainMenuBar"), group.title, &centre));
            mDriver.Click(centre);
            for (const MainMenu::Item& item : group.items) {
                // An entry without a title has no label to look up in the drawn menu.
                if (item.title == nullptr) {
                    continue;
                }
                // A submenu's id is its title; an item's the title after "###".
                const std::string label = item.submenu != nullptr ? item.title : std::string("###") + item.title;
                ImRect rect;
                ASSERT_TRUE(mDriver.FindItemRect("##Menu_00", label.c_str(), &rect)) << group.title << " " << item.title;
                // The expected value comes from the same rule for the current editor state rather
                // than from a fixed table, so the test checks that drawing agrees with IsEnabled
                // and not which items are enabled.
                EXPECT_EQ(DrawnEnabled(*mDriver.FindWindow("##Menu_00"), rect), MainMenu::IsEnabled(item, mEditor))
                    << state.name << ": " << group.title << " > " << item.title;
            }
            // Every group's popup has the same window name, so this one is closed before the next
            // group is opened. The key is held over one frame and released before another, so that
            // ImGui sees both the press and the release.
            mDriver.KeyDown(ImGuiKey_Escape);
            mDriver.Frame();
            mDriver.KeyUp(ImGuiKey_Escape);
            mDriver.Frame();
        }
    }
}

TEST_F(MainMenuListsTest, TheTextDatabasesAreListedInOrderWithTheActiveOneCheckedAndAChoiceMakesItActive)
{
    for (const char* language : {"fr", "de"}) {
        std::filesystem::copy_file(mProject + "/Text Database.txt",
                                   mProject + "/Text Database (" + language + ").txt");
    }
    // Loaded with fr before de, which is not alphabetical, so the titles below show that the menu
    // keeps the load order. The file without a language in brackets is listed as "Default".
    for (const char* file : {"Text Database.txt", "Text Database (fr).txt", "Text Database (de).txt"}) {
        LoadTextDatabaseFromFilename(file);
    }
    ASSERT_EQ(GetTextDatabaseCount(), 3);
    // The index counts from zero, so 1 is fr, the second database loaded.
    const int second = 1;
    mEditor.Run_ActiveTextDB_param(&second);
    EXPECT_EQ(Titles(MainMenu::TextDatabaseItems(mEditor)),
              (std::vector<std::string>{"Default", "fr [x]", "de"}));

    // ImGui makes an item's id from the part that starts at ###, and listed2 is the third entry,
    // counted from zero.
    ChooseListed("Run", "Text Database", "de###listed2");
    EXPECT_EQ(mEditor.GetActiveTextDatabase(), "de");
    EXPECT_EQ(Titles(MainMenu::TextDatabaseItems(mEditor)), (std::vector<std::string>{"Default", "fr", "de [x]"}));

    // An index outside the list changes nothing.
    for (const int outside : {-1, 3}) {
        mEditor.Run_ActiveTextDB_param(&outside);
    }
    // A null parameter leaves the active database alone too, like the indices just below and just
    // above the valid range 0 to 2.
    mEditor.Run_ActiveTextDB_param(nullptr);
    EXPECT_EQ(mEditor.GetActiveTextDatabase(), "de");
}

TEST_F(MainMenuListsTest, TheExportMenuNamesEachTargetAndAChoiceGoesToTheHookOfItsDestination)
{
    // Deleting the first target moves the next one to index 0, so the loop empties the list
    // without an index of its own.
    while (GetExportTargetCount() > 0) {
        DeleteExportTarget(GetExportTargetID(0));
    }
    // With no targets the submenu still has one entry, a disabled line that tells why it is empty.
    EXPECT_EQ(Titles(MainMenu::ExportItems()),
              std::vector<std::string>{"No export targets defined in Project Settings. (off)"});

    // Types 1, 2 and 4: a standalone game in a folder, a package file, the publishing service.
    const uint64_t windows = AddExportTarget();
    // This target keeps the type a new one starts with; the folder hook receiving it below shows
    // which that is.
    SetExportTargetName(windows, "Windows");
    const uint64_t web = AddExportTarget();
    SetExportTargetName(web, "Web");
    SetExportTargetType(web, 2);
    const uint64_t hub = AddExportTarget();
    SetExportTargetName(hub, "Hub");
    SetExportTargetType(hub, 4);
    EXPECT_EQ(Titles(MainMenu::ExportItems()),
              (std::vector<std::string>{"Export for Windows", "Export for Web", "Export for Hub"}));

    // Chosen in another order than listed, and each recorder must end up with exactly one id. A
    // choice sent to the wrong hook would show twice: as an extra id in one list and a missing one
    // in another.
    ChooseListed("File", "Export", "Export for Hub###listed2");
    ChooseListed("File", "Export", "Export for Windows###listed0");
    ChooseListed("File", "Export", "Export for Web###listed1");
    EXPECT_EQ(sExported[0], std::vector<uint64_t>{hub});
    EXPECT_EQ(sExported[1], std::vector<uint64_t>{web});
    EXPECT_EQ(sExported[2], std::vector<uint64_t>{windows});
}

TEST_F(MainMenuListsTest, DeleteSaveDataAsksFirstAndOnlyDeleteClearsTheSlots)
{
    const std::filesystem::path saves = mFolder / "saves";
    std::filesystem::create_directories(saves);
    SetSaveGamePath(saves.c_str());
    ::ProjectInfo info{};
    GetProjectInfo(&info);
    // The slot's file name is built from the project title, or from "Unknown" when there is none.
    // It has to match the name the engine looks for, or the delete would pass this file by.
    const std::filesystem::path slot = saves / (std::string(info.title != nullptr ? info.title : "Unknown") + " Slot 0.save");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the menu command runs.
    std::ofstream(slot, std::ios::binary) << "a saved game";
    // A missing file reads as an empty string, so the last check accepts a slot that was removed
    // as well as one that was emptied or rewritten.
    const auto slotBytes = [&slot] {
        std::ifstream in(slot, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    ModalDialog& alert = mEditor.GetModalDialog();
    const MainMenu::Item* item = MainMenu::Find("Run", "Delete Save Data...");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(MainMenu::IsEnabled(*item, mEditor));
    // The command is called directly, without the mouse. The frame after it also runs the queued
    // commands, after which the question is expected to be open.
    item->command(mEditor);
    Frame();
    ASSERT_TRUE(alert.IsOpen());
    EXPECT_EQ(alert.GetMessage(), "Really delete save game data for this project?");
    EXPECT_EQ(alert.GetSubMessage(), "This cannot be undone.");
    EXPECT_EQ(alert.GetButtons(), (std::vector<std::string>{"Delete", "Cancel"}));
    // Answers are indices into the buttons listed above: 0 is Delete and 1 is Cancel.
    alert.Answer(1);
    EXPECT_EQ(slotBytes(), "a saved game") << "Cancel deletes nothing";

    item->command(mEditor);
    Frame();
    alert.Answer(0);
    EXPECT_NE(slotBytes(), "a saved game");
    SetSaveGamePath("");
}

} // namespace
} // namespace KS
