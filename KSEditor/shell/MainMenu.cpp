/*
 * Builds the editor's menu bar from one constant table and turns clicks and key chords into queued
 * commands. Drawing and shortcut matching walk the same table and pass each item through the same
 * enable check, so a greyed item cannot be reached from the keyboard either. Neither path runs a
 * command itself: both hand the editor a small closure to run later. The submenus for text
 * databases and export targets are listed afresh each time they are drawn, and a choice there is
 * remembered only by its index. Apart from the table, which is built on first use, no state is
 * kept here.
 */
#include "shell/MainMenu.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <string>

#include "api/ExportCommands.h"
#include "api/PlayerCommands.h"
#include "api/SelectionCommands.h"
#include "api/TextDatabaseCommands.h"
#include "shell/EditorUI.h"
#include "shell/StaticWindowPane.h"

namespace KS {

namespace {

using Item = MainMenu::Item;
// Short names for the flags column of the table below. kNotPlayingOrPaused has no alias, as no
// entry there uses it.
constexpr int kNotPlaying = MainMenu::kNotPlaying;
constexpr int kPlaying = MainMenu::kPlaying;
constexpr int kPaused = MainMenu::kPaused;
constexpr int kSelection = MainMenu::kSelection;

// The common condition of items that work on a project but need no selection; it goes in the
// table's enabled column.
bool ProjectOpen(const EditorUI& editor)
{
    return editor.IsProjectLoaded();
}

// A negative result means no player slot is free, so the item greys out once the last one is
// taken. Slot 0 is a valid answer, hence the comparison with zero rather than a truth test.
bool FreePlayerInstance(const EditorUI& editor)
{
    return editor.IsProjectLoaded() && EditorUI::FirstFreePlayerInstance() >= 0;
}

// The snapshot items act on the one selected in the Snapshots pane.
bool SnapshotSelected(const EditorUI& editor)
{
    return editor.GetSelectedSnapshot() >= 0;
}

// Gives "Undo Move" when the last step is named Move and plain "Undo" when there is no step. Only
// the visible text varies; Draw appends the fixed title as the id.
const char* UndoLabel(EditorUI& editor)
{
    const char* name = editor.GetLastUndoName();
    return name != nullptr ? editor.FormatTemporary("Undo %s", name) : "Undo";
}

const char* RedoLabel(EditorUI& editor)
{
    const char* name = editor.GetLastRedoName();
    return name != nullptr ? editor.FormatTemporary("Redo %s", name) : "Redo";
}

// A text field can undo its own typing even with the scene's stack empty.
bool CanUndo(const EditorUI& editor)
{
    return editor.GetLastUndoName() != nullptr || ImGui::GetIO().WantTextInput;
}

// The counterpart of CanUndo: while a text field takes input the item stays enabled without a
// named step.
bool CanRedo(const EditorUI& editor)
{
    return editor.GetLastRedoName() != nullptr || ImGui::GetIO().WantTextInput;
}

// An item's command is a plain function pointer and cannot carry data, so the pane's number is
// made a template argument. Each pane in the Window menu thus gets its own function of the right
// signature.
template <int Pane>
void ShowPane(EditorUI& editor)
{
    editor.Window_Show(Pane);
}

// A listed submenu's items; a choice runs after the frame with the item's index.
void DrawListed(EditorUI& editor, const std::vector<MainMenu::ListedItem>& items, void (*choose)(EditorUI&, int))
{
    // The position in the list is both the ImGui id and the value handed to choose, so the
    // builders must keep their lists in the order of the underlying databases or targets.
    for (size_t index = 0; index < items.size(); ++index) {
        const MainMenu::ListedItem& item = items[index];
        // Two items of one title are still two items.
        const char* text = editor.FormatTemporary("%s###listed%zu", item.title.c_str(), index);
        if (ImGui::MenuItem(text, nullptr, item.checked, item.enabled)) {
            // Only the index, the function pointer and a reference to the editor are captured. The
            // items vector belongs to the caller and is gone by the time the closure runs, so
            // nothing may point into it. The editor itself must outlive its queue.
            editor.Queue([&editor, choose, index = int(index)] { choose(editor, index); });
        }
    }
}

// The index is passed by address, and the lambda's own parameter supplies the storage for the
// length of the call.
void TextDatabaseMenu(EditorUI& editor)
{
    DrawListed(editor, MainMenu::TextDatabaseItems(editor),
               [](EditorUI& e, int index) { e.Run_ActiveTextDB_param(&index); });
}

// When no target is defined the list holds one disabled line. ImGui never reports a disabled item
// as chosen, so index 0 is not exported by mistake.
void ExportMenu(EditorUI& editor)
{
    DrawListed(editor, MainMenu::ExportItems(), [](EditorUI& e, int index) { e.File_ExportPackage(&index); });
}

// The parameter is a pointer, so the flag needs a named variable to point at.
void AskToDeleteSaveData(EditorUI& editor)
{
    const bool ask = true;
    editor.Run_DeleteSaveData(&ask);
}

// The entries are filled by position: title, key, shift, flags, command, enabled, checked, label,
// submenu. A later column therefore needs nullptr in the unused ones before it, as the entries
// with a submenu show. An entry of just {nullptr} is a separator. Each pair of key and shift
// appears once in the table; keep it so, because the shortcut matcher does not stop at the first
// hit and would queue both items.
std::vector<MainMenu::Group> BuildGroups()
{
    // Editing is limited to times when no player runs. Combined with kSelection the value is 0x01
    // | 0x08 = 0x09, and both conditions must hold. Copy leaves this flag out, so it needs only a
    // selection and also works during play.
    const int editable = kNotPlaying;
    return {
        {"File",
         {
             {"New Project...", 0, false, kNotPlaying, [](EditorUI& e) { e.File_StartNewProject(); }},
             {"Open Project...", 'O', true, kNotPlaying, [](EditorUI& e) { e.File_OpenProject(nullptr); }},
             {nullptr},
             {"New Scene", 'N', false, kNotPlaying, [](EditorUI& e) { e.File_StartNewScene(); }, ProjectOpen},
             {"Open Scene...", 'O', false, kNotPlaying, [](EditorUI& e) { e.File_OpenScene(nullptr); }, ProjectOpen},
             {"Save Scene", 'S', false, kNotPlaying, [](EditorUI& e) { e.File_SaveScene(); }, ProjectOpen},
             {"Save Scene As...", 'S', true, kNotPlaying, [](EditorUI& e) { e.File_SaveSceneAs(nullptr); },
              ProjectOpen},
             {nullptr},
             {"Project Settings...", 0, false, 0, [](EditorUI& e) { e.File_ProjectSettings(); }, ProjectOpen},
             {"Export", 0, false, 0, nullptr, ProjectOpen, nullptr, nullptr, ExportMenu},
             {"New Audio Set", 0, false, kNotPlaying, [](EditorUI& e) { e.File_NewAudioSet(); }, ProjectOpen},
             {nullptr},
             {"Quit", 'Q', false, 0, [](EditorUI& e) { e.File_Quit(); }},
         }},
        {"Edit",
         {
             {"Undo", 'Z', false, editable, [](EditorUI& e) { e.Edit_UndoLocal(); }, CanUndo, nullptr, UndoLabel},
             {"Redo", 'Z', true, editable, [](EditorUI& e) { e.Edit_Redo(); }, CanRedo, nullptr, RedoLabel},
             {nullptr},
             {"Cut", 'X', false, editable | kSelection, [](EditorUI& e) { e.Edit_Cut(); }},
             {"Copy", 'C', false, kSelection, [](EditorUI& e) { e.Edit_Copy(); }},
             {"Paste", 'V', false, editable, [](EditorUI& e) { e.Edit_Paste(); }, ProjectOpen},
             {"Duplicate", 'D', false, editable | kSelection, [](EditorUI& e) { e.Edit_Duplicate(); }},
             {"Select All", 'A', false, editable, [](EditorUI& e) { e.Edit_SelectAll(); }, ProjectOpen},
             {nullptr},
             {"Flip Horizontal", 0, false, editable | kSelection, [](EditorUI& e) { e.Edit_FlipHorizontal(); }},
             {"Flip Vertical", 0, false, editable | kSelection, [](EditorUI& e) { e.Edit_FlipVertical(); }},
             {"Bring Forward", 0, false, editable | kSelection, [](EditorUI& e) { e.Edit_BringForward(); }},
             {"Send Backward", 0, false, editable | kSelection, [](EditorUI& e) { e.Edit_SendBackward(); }},
             {"Bring to Front", 0, false, editable | kSelection, [](EditorUI& e) { e.Edit_BringToFront(); }},
             {"Send to Back", 0, false, editable | kSelection, [](EditorUI& e) { e.Edit_SendToBack(); }},
             {"Center Pivot", 0, false, editable | kSelection, [](EditorUI& e) { e.Edit_CenterPivot(); }},
             {"Reset Bounds", 0, false, editable | kSelection, [](EditorUI& e) { e.Edit_ResetBounds(); }},
             {"Break Snippet Connection", 0, false, editable | kSelection,
              [](EditorUI& e) { e.Edit_BreakSnippetConnection(); }},
             {nullptr},
             {"Fix Broken Asset Paths", 0, false, editable, [](EditorUI& e) { e.Edit_FixBrokenAssetPaths(); },
              ProjectOpen},
             {nullptr},
             {"Capture Snapshot", 0, false, editable, [](EditorUI& e) { e.Edit_CaptureSnapshot(nullptr); }, ProjectOpen},
             {"Update Snapshot", 0, false, editable, [](EditorUI& e) { e.Edit_UpdateSnapshot(nullptr); },
              SnapshotSelected},
             {"Delete Snapshot", 0, false, editable, [](EditorUI& e) { e.Edit_DeleteSnapshot(); }, SnapshotSelected},
         }},
        {"Create",
         {
             {"Empty Object", 0, false, editable, [](EditorUI& e) { e.Add_EmptyObject(); }, ProjectOpen},
             {"Button", 0, false, editable, [](EditorUI& e) { e.Add_ButtonObject(); }, ProjectOpen},
             {"Text Box", 0, false, editable, [](EditorUI& e) { e.Add_TextBox(); }, ProjectOpen},
             {"Region", 0, false, editable, [](EditorUI& e) { e.Add_Region(); }, ProjectOpen},
             {"Clip View", 0, false, editable, [](EditorUI& e) { e.Add_ClipView(); }, ProjectOpen},
             {"Render Effect", 0, false, editable, [](EditorUI& e) { e.Add_RenderEffect(); }, ProjectOpen},
             {"Particle Emitter", 0, false, editable, [](EditorUI& e) { e.Add_ParticleEmitter(); }, ProjectOpen},
         }},
        {"Component",
         {
             {"Animation", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_Animation(); }},
             {"Clickable", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_Clickable(); }},
             {"Draggable", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_Draggable(); }},
             {"Event Receiver", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_EventReceiver(); }},
             {"Frame Animation", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_FrameAnimation(); }},
             {"Tag", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_Tag(); }},
             {"Dialog Flow", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_DialogFlow(); }},
             {"Action Library", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_ActionLibrary(); }},
             {"Time Scale", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_TimeScale(); }},
             {"Camera", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_Camera(); }},
             {"Path", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_Path(); }},
             {"Follow Path", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_FollowPath(); }},
             {"Navigation Space", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_NavigationSpace(); }},
             {"Notes", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_Notes(); }},
             {"Focusable", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_Focusable(); }},
             {"Physics", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_Physics(); }},
             {"Physics Shape", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_PhysicsShape(); }},
             {"Physics Constraint", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_PhysicsConstraint(); }},
             {"Network", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_Network(); }},
             {"Outline", 0, false, editable | kSelection, [](EditorUI& e) { e.Add_Outline(); }},
         }},
        {"View",
         {
             {"Zoom to 50%", 0, false, 0, [](EditorUI& e) { e.View_ZoomTo50(); }, ProjectOpen},
             {"Recenter View", 0, false, 0, [](EditorUI& e) { e.View_RecenterView(); }, ProjectOpen},
             {"Zoom to 200%", 0, false, 0, [](EditorUI& e) { e.View_ZoomTo200(); }, ProjectOpen},
             {nullptr},
             {"Show Grid", 0, false, 0,
              [](EditorUI& e) {
                  // The current state is read when the queued command runs, not when the menu is
                  // drawn, so the toggle inverts what is true at that moment. The check mark comes
                  // from the same getter and follows on a later frame.
                  const bool on = !e.IsGridShown();
                  e.View_Grid(&on);
              },
              ProjectOpen, [](const EditorUI& e) { return e.IsGridShown(); }},
             {"Show Rulers", 0, false, 0,
              [](EditorUI& e) {
                  const bool on = !e.AreRulersShown();
                  e.View_Ruler(&on);
              },
              ProjectOpen, [](const EditorUI& e) { return e.AreRulersShown(); }},
         }},
        {"Run",
         {
             {"Play", 'R', false, kNotPlaying, [](EditorUI& e) { e.Run_Play(); }, ProjectOpen},
             {"Stop", 'R', true, kPlaying, [](EditorUI& e) { e.Run_Stop(); }},
             {"Pause", 'P', true, kPlaying, [](EditorUI& e) { e.Run_Pause(); }},
             {"Advance One Frame", 0, false, kPlaying | kPaused, [](EditorUI& e) { e.Run_Advance(); }},
             {"Add Player Instance", 0, false, 0, [](EditorUI& e) { e.Run_AddPlayerInstance(); }, FreePlayerInstance},
             {nullptr},
             {"Play in Full Screen", 0, false, 0,
              [](EditorUI& e) {
                  // This toggle and the next have no enabled condition and no flags, so they can
                  // be changed with no project open and also during play.
                  const bool on = !e.GetPlayInFullScreen();
                  e.Run_PlayInFullScreen(&on);
              },
              nullptr, [](const EditorUI& e) { return e.GetPlayInFullScreen(); }},
             {"Show FPS", 0, false, 0,
              [](EditorUI& e) {
                  const bool on = !e.GetShowFPS();
                  e.Run_ShowFPS(&on);
              },
              nullptr, [](const EditorUI& e) { return e.GetShowFPS(); }},
             {"Text Database", 0, false, 0, nullptr, ProjectOpen, nullptr, nullptr, TextDatabaseMenu},
             {nullptr},
             {"Delete Save Data...", 0, false, kNotPlaying, AskToDeleteSaveData, ProjectOpen},
         }},
        {"Window",
         {
             {"Stage", 0, false, 0, ShowPane<kStagePane>},
             {"Project", 0, false, 0, ShowPane<kProjectPane>},
             {"Inspector", 0, false, 0, ShowPane<kInspectorPane>},
             {"Tools", 0, false, 0, ShowPane<kToolsPane>},
             {"Objects", 0, false, 0, ShowPane<kObjectsPane>},
             {"Layers", 0, false, 0, ShowPane<kLayersPane>},
             {"Snapshots", 0, false, 0, ShowPane<kSnapshotsPane>},
             {"Variables", 0, false, 0, ShowPane<kVariablesPane>},
             {"Text Database Editor", 0, false, 0, ShowPane<kTextDatabaseEditorPane>},
             {"Lists", 0, false, 0, ShowPane<kListsPane>},
             {"Channels", 0, false, 0, ShowPane<kChannelsPane>},
             {"Action Palette", 0, false, 0, ShowPane<kActionPalettePane>},
             {"Network", 0, false, 0, ShowPane<kNetworkPane>},
             {"Debug Log", 0, false, 0, ShowPane<kDebugLogPane>},
             {nullptr},
             {"Default Layout", 0, false, 0, [](EditorUI& e) { e.Window_LayoutDefault(); }},
             {"Simple Layout", 0, false, 0, [](EditorUI& e) { e.Window_LayoutSimple(); }},
             {nullptr},
             {"Close", 'W', false, 0, [](EditorUI& e) { e.CloseTopPane(); }},
         }},
        {"Help",
         {
             {"About Kestrine", 0, false, 0, [](EditorUI& e) { e.About_AboutKestrine(); }},
             {"Sign in to Kestrine", 0, false, 0, [](EditorUI& e) { e.About_Account(); }},
         }},
    };
}

// The function pointer is copied into the closure, so the item is not needed when the command
// runs. The command must not be null. IsEnabled also accepts an item that has only a submenu, but
// Draw handles those before reaching here and the shortcut matcher skips them because their key is
// 0. A new submenu item must keep its key at 0 for that reason. The enable check is made before
// queuing and is not repeated when the command runs.
void QueueItem(EditorUI& editor, const Item& item)
{
    editor.Queue([&editor, command = item.command] { command(editor); });
}

} // namespace

// Narrows the result one flag at a time. For 0x09 (not playing, with a selection) the first test
// gives true when no player runs, and the selection test then requires a count above 0. A value
// with both kNotPlaying and kPlaying can never be enabled.
bool MainMenu::FlagsEnabled(int flags)
{
    // A negative number has its high bit set and may have any of the flag bits set too; -1 has
    // them all and would ask for playing and not playing at once. It has to leave before the bit
    // tests.
    if (flags <= 0) {
        return true;
    }
    bool result = true;
    if ((flags & kNotPlaying) != 0) {
        result = !IsPlayerRunning();
    }
    if ((flags & kPlaying) != 0) {
        result = result && IsPlayerRunning();
    }
    // Paused counts only while a player runs, so a pause state without a player does not enable
    // the item. Advance One Frame sets kPlaying as well, which adds nothing to this test.
    if ((flags & kPaused) != 0 && !(IsPlayerRunning() && IsPlayerPaused())) {
        result = false;
    }
    if ((flags & kSelection) != 0) {
        result = result && GetSelectedCount() > 0;
    }
    // Restricts only while a player runs; with none running the result so far stands.
    if ((flags & kNotPlayingOrPaused) != 0 && IsPlayerRunning()) {
        result = result && IsPlayerPaused();
    }
    return result;
}

// An item with neither command nor submenu is disabled whatever its flags say. The flags are
// tested before the item's own condition, which is therefore not called when they fail.
bool MainMenu::IsEnabled(const Item& item, const EditorUI& editor)
{
    return (item.command != nullptr || item.submenu != nullptr) && FlagsEnabled(item.flags) && (item.enabled == nullptr || item.enabled(editor));
}

std::vector<MainMenu::ListedItem> MainMenu::TextDatabaseItems(const EditorUI& editor)
{
    std::vector<ListedItem> items;
    const char** names = GetTextDatabaseList();
    // A null list counts as empty, and the count is then not asked for.
    const int count = names != nullptr ? GetTextDatabaseCount() : 0;
    for (int index = 0; index < count; ++index) {
        // A null name keeps its place as an empty title. Skipping it would shift the later
        // entries, and the index passed on a choice would name the wrong database.
        const char* name = names[index] != nullptr ? names[index] : "";
        // The same name byte for byte.
        items.push_back({name, editor.GetActiveTextDatabase() == name, true});
    }
    return items;
}

std::vector<MainMenu::ListedItem> MainMenu::ExportItems()
{
    const int count = GetExportTargetCount();
    // A menu with no items would give no reason for being empty, so one line that is neither
    // checked nor enabled explains it.
    if (count <= 0) {
        return {{"No export targets defined in Project Settings.", false, false}};
    }
    std::vector<ListedItem> items;
    for (int index = 0; index < count; ++index) {
        const char* name = GetExportTargetNameByIndex(index);
        // A target without a name still takes its row, which keeps row and target index equal.
        items.push_back({std::string("Export for ") + (name != nullptr ? name : ""), false, true});
    }
    return items;
}

const std::vector<MainMenu::Group>& MainMenu::Groups()
{
    // Built on the first call and never changed after, so pointers that Find returns into it stay
    // valid until the program ends.
    static const std::vector<Group> groups = BuildGroups();
    return groups;
}

// Both names are compared exactly, including case and trailing dots: "Open Scene..." matches and
// "Open Scene" does not. The comparison uses the fixed title, so "Undo" is found even while the
// menu shows "Undo Move".
const MainMenu::Item* MainMenu::Find(const char* group, const char* title)
{
    for (const Group& candidate : Groups()) {
        if (std::strcmp(candidate.title, group) != 0) {
            continue;
        }
        for (const Item& item : candidate.items) {
            // Separators have a null title, which strcmp must not be given.
            if (item.title != nullptr && std::strcmp(item.title, title) == 0) {
                return &item;
            }
        }
    }
    return nullptr;
}

int MainMenu::KeyIndexOf(char letter)
{
    // Letters ImGui names are wherever the client mapped them; the others
    // sit at their USB usage code (A is 4), as SDL's scan codes do.
    const ImGuiIO& io = ImGui::GetIO();
    // The letters that this ImGui names as keys; its KeyMap holds the client's index for each, or
    // a negative number where none was set.
    static constexpr struct {
        char letter;
        ImGuiKey key;
    } kNamed[] = {{'A', ImGuiKey_A}, {'C', ImGuiKey_C}, {'V', ImGuiKey_V},
                  {'X', ImGuiKey_X}, {'Y', ImGuiKey_Y}, {'Z', ImGuiKey_Z}};
    for (const auto& named : kNamed) {
        // A named letter without a mapping falls through to the computed code below.
        if (named.letter == letter && io.KeyMap[named.key] >= 0) {
            return io.KeyMap[named.key];
        }
    }
    // N gives 4 + 13 = 17. Lowercase letters and other characters give -1, which the shortcut
    // matcher skips, so keys in the table must be capitals.
    return letter >= 'A' && letter <= 'Z' ? 4 + (letter - 'A') : -1;
}

void MainMenu::Draw(EditorUI& editor)
{
    // ImGui wants the matching End call only when the Begin call returned true, so this leaves
    // without one. The same holds for BeginMenu below.
    if (!ImGui::BeginMainMenuBar()) {
        return;
    }
    for (const Group& group : Groups()) {
        if (!ImGui::BeginMenu(group.title)) {
            continue;
        }
        for (const Item& item : group.items) {
            // This test must come first, as the code below uses the title as text.
            if (item.title == nullptr) {
                ImGui::Separator();
                continue;
            }
            // A submenu's content is drawn, and its list built, only while it is open. Its command
            // column is not used.
            if (item.submenu != nullptr) {
                if (ImGui::BeginMenu(item.title, IsEnabled(item, editor))) {
                    item.submenu(editor);
                    ImGui::EndMenu();
                }
                continue;
            }
            const char* shortcut = nullptr;
            if (item.key != 0) {
                // Only text for display, such as "Ctrl+Shift+S"; ImGui does not act on it. The key
                // itself is handled in MatchShortcuts.
                shortcut = editor.FormatTemporary("Ctrl+%s%c", item.shift ? "Shift+" : "", item.key);
            }
            const char* label = item.label != nullptr ? item.label(editor) : item.title;
            // The title stays the id: "Undo Move" and "Undo" are one item.
            const char* text = editor.FormatTemporary("%s###%s", label, item.title);
            const bool checked = item.checked != nullptr && item.checked(editor);
            if (ImGui::MenuItem(text, shortcut, checked, IsEnabled(item, editor))) {
                QueueItem(editor, item);
            }
        }
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

void MainMenu::MatchShortcuts(EditorUI& editor)
{
    const ImGuiIO& io = ImGui::GetIO();
    // A question or a file dialog is answered first, as a sheet holds back the menu.
    if (!io.KeyCtrl || io.KeyAlt || io.KeySuper || ImGui::GetTopMostPopupModal() != nullptr) {
        return;
    }
    for (const Group& group : Groups()) {
        for (const Item& item : group.items) {
            // Shift must match exactly, both ways. Ctrl+S saves the scene and Ctrl+Shift+S asks
            // for a new name; without this test the second chord would do both.
            if (item.title == nullptr || item.key == 0 || item.shift != io.KeyShift) {
                continue;
            }
            const int index = KeyIndexOf(item.key);
            // The false turns off key repeat, so holding the chord down queues the command once.
            // The enable check comes last and runs only for the item whose key was pressed.
            if (index >= 0 && ImGui::IsKeyPressed(index, false) && IsEnabled(item, editor)) {
                QueueItem(editor, item);
            }
        }
    }
}

} // namespace KS
