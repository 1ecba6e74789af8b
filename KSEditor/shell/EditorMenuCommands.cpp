// EditorUI's menu commands: what every menu item and its shortcut end in.
#include <imgui_internal.h>

#include <cstring>

#include "api/AssetStatusCommands.h"
#include "api/ComponentCommands.h"
#include "api/ConstructionCommands.h"
#include "api/ExportCommands.h"
#include "api/ObjectClipboardCommands.h"
#include "api/ObjectEditCommands.h"
#include "api/PlayerCommands.h"
#include "api/ProjectCommands.h"
#include "api/ProjectSettingsCommands.h"
#include "api/SelectionCommands.h"
#include "api/SnippetCommands.h"
#include "api/TextDatabaseCommands.h"
#include "api/UndoCommands.h"
#include "api/HostInterface.h"
#include "shell/Dock.h"
#include "shell/EditorUI.h"
#include "shell/MainMenu.h"
#include "shell/PaneIdentifiers.h"
#include "shell/PlayerStage.h"
#include "shell/SnapshotSelection.h"

namespace KS {

namespace {


// True while an ImGui text field wants the keyboard. Without an ImGui context it answers false, so
// commands can also run with no interface.
bool Typing()
{
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput;
}

// The active text field's own undo stack; null when no field is active.
const ImStb::StbUndoState* ActiveTextUndo()
{
    ImGuiContext& context = *ImGui::GetCurrentContext();
    const ImGuiInputTextState* state = ImGui::GetInputTextState(context.ActiveId);
    return state != nullptr ? &state->Stb.undostate : nullptr;
}

bool ActiveInputTextCanUndo()
{
    const ImStb::StbUndoState* undo = ActiveTextUndo();
    // The text field's undo records fill one array from both ends: undo_point counts up from 0, so
    // 0 means nothing to undo.
    return undo != nullptr && undo->undo_point > 0;
}

bool ActiveInputTextCanRedo()
{
    const ImStb::StbUndoState* undo = ActiveTextUndo();
    // Redo records grow down from the end of the same array, so redo_point equals the full count
    // when there is nothing to redo.
    return undo != nullptr && undo->redo_point < STB_TEXTEDIT_UNDOSTATECOUNT;
}

// While typing, Ctrl and the letter reach the field before the next frame, which acts on its text.
bool PressInTextField(SyntheticKeys& keys, char letter)
{
    // False tells the caller that no field is active and the command belongs to the scene instead.
    if (!Typing()) {
        return false;
    }
    keys.Press(MainMenu::KeyIndexOf(letter), true, false);
    return true;
}

// The count is read again each step: a command may change the selection.
void ForEachSelected(void (*command)(uint64_t objectID))
{
    for (int index = 0; index < GetSelectedCount(); ++index) {
        command(GetSelectedID(index));
    }
}

// Copies: the engine's names live only as long as their steps.
std::string NameOrEmpty(const char* name)
{
    return name != nullptr ? name : "";
}

} // namespace

void EditorUI::RunQueuedCommands()
{
    // A command may queue the next (a question's answer): those run next time.
    std::vector<std::function<void()>> tasks;
    // Swapping empties mQueued first, so a task that queues another cannot grow the vector being
    // walked here.
    tasks.swap(mQueued);
    for (std::function<void()>& task : tasks) {
        task();
    }
}

void EditorUI::File_StartNewProject()
{
    if (mHooks.newProject != nullptr) {
        mHooks.newProject();
    }
    // Dynamic panes close even when no hook is set, unlike in StartNewScene, which closes them
    // only after the hook succeeds.
    CloseAllDynamicPanes();
}

void EditorUI::File_OpenProject(const char* path)
{
    OpenProject(path, false);
}

void EditorUI::File_OpenScene(const char* path)
{
    OpenScene(path, false);
}

bool EditorUI::OpenScene(const char* path, bool skipSavePrompt)
{
    if (mHooks.openScene == nullptr) {
        return false;
    }
    const bool opened = mHooks.openScene(path, skipSavePrompt);
    SceneWasLoaded();
    return opened;
}

void EditorUI::File_NewAudioSet()
{
    if (mHooks.createNewFile != nullptr) {
        mHooks.createNewFile("aset", "Untitled Audio Set", NewAudioSetCallback);
    }
}

void EditorUI::File_StartNewScene()
{
    StartNewScene(false);
}

bool EditorUI::StartNewScene(bool skipSavePrompt)
{
    // A missing hook counts as a refusal. When the hook answers false the old scene stays, and so
    // do its panes.
    if (mHooks.newScene == nullptr || !mHooks.newScene(skipSavePrompt)) {
        return false;
    }
    CloseAllDynamicPanes();
    return true;
}

void EditorUI::File_SaveScene()
{
    if (mHooks.saveScene != nullptr) {
        mHooks.saveScene();
    }
}

bool EditorUI::SaveProject()
{
    return mHooks.saveProject != nullptr && mHooks.saveProject();
}

bool EditorUI::File_SaveSceneAs(const char* path)
{
    return mHooks.saveSceneAs != nullptr && mHooks.saveSceneAs(path);
}

void EditorUI::File_ProjectSettings()
{
    Window_Show(kProjectSettingsPane);
}

void EditorUI::File_Quit()
{
    if (mHooks.quit != nullptr) {
        mHooks.quit();
    }
}

void EditorUI::NoteTextFieldUndo()
{
    const ImGuiIO& io = ImGui::GetIO();
    const int z = MainMenu::KeyIndexOf('Z');
    // Notes that the field handles this frame's Ctrl+Z by itself, so that Edit_UndoLocal, reached
    // by the same key press, does not undo again. It has to run before that command. The modifiers
    // must be Ctrl alone, so Ctrl+Shift+Z does not count, and a held key's repeats do not either.
    mTextFieldTakesUndo = Typing() && ActiveInputTextCanUndo() && io.KeyMods == ImGuiKeyModFlags_Ctrl && z >= 0 &&
                          ImGui::IsKeyPressed(z, false);
}

void EditorUI::Edit_UndoLocal()
{
    // The field has already taken this key press; a synthetic one would undo two steps of text.
    if (mTextFieldTakesUndo) {
        return;
    }
    if (Typing()) {
        if (ActiveInputTextCanUndo()) {
            // Reached from the menu item, for instance: the field gets its own Ctrl+Z and the
            // scene's undo stack is not touched.
            mSyntheticKeys.Press(MainMenu::KeyIndexOf('Z'), true, false);
            return;
        }
        // A field with nothing left to undo gives up the focus, and the undo goes on to the scene.
        ImGui::ClearActiveID();
    }
    // The step about to be undone becomes the one to redo, so its name moves over before Undo
    // runs. With "Move" on top of "Resize", redo becomes "Move" and undo is then read anew as
    // "Resize".
    mLastRedoName = mLastUndoName;
    Undo();
    mLastUndoName = NameOrEmpty(GetLastUndoOperation());
    if (mHooks.undoChanged != nullptr) {
        mHooks.undoChanged(GetLastUndoName(), GetLastRedoName());
    }
}

void EditorUI::Edit_Redo()
{
    if (Typing()) {
        // Mirrors Edit_UndoLocal: the field's own redo comes first, and the scene's only when the
        // field has none.
        if (ActiveInputTextCanRedo()) {
            // This ImGui redoes on Ctrl+Y off the Mac, and takes Ctrl+Shift+Z for nothing.
            mSyntheticKeys.Press(MainMenu::KeyIndexOf('Y'), true, false);
            return;
        }
        ImGui::ClearActiveID();
    }
    // The reverse of the undo case: the redone step's name moves to undo first, then the next redo
    // name is read from the engine.
    mLastUndoName = mLastRedoName;
    Redo();
    mLastRedoName = NameOrEmpty(GetLastRedoOperation());
    if (mHooks.undoChanged != nullptr) {
        mHooks.undoChanged(GetLastUndoName(), GetLastRedoName());
    }
}

void EditorUI::Edit_BreakSnippetConnection()
{
    ForEachSelected(BreakSnippetConnection);
}

void EditorUI::Edit_Cut()
{
    // While typing, the key goes to the text field and the selected objects stay as they are; copy
    // and paste choose in the same way.
    if (!PressInTextField(mSyntheticKeys, 'X')) {
        CutSelectedObjects();
    }
}

void EditorUI::Edit_Copy()
{
    if (!PressInTextField(mSyntheticKeys, 'C')) {
        CopySelectedObjects();
    }
}

void EditorUI::Edit_Paste()
{
    if (!PressInTextField(mSyntheticKeys, 'V')) {
        PasteObject();
    }
}

void EditorUI::Edit_SelectAll()
{
    // No synthetic key is sent here, unlike for cut, copy and paste: while typing, the command
    // just leaves the scene's selection alone.
    if (!Typing()) {
        SelectAllObjects();
    }
}

void EditorUI::Edit_Duplicate()
{
    DuplicateSelectedObjects();
}

void EditorUI::Edit_FlipHorizontal()
{
    ForEachSelected(FlipHorizontal);
}

void EditorUI::Edit_FlipVertical()
{
    ForEachSelected(FlipVertical);
}

void EditorUI::Edit_BringForward()
{
    // The ordering commands pass their operation on for the whole selection at once and do not go
    // through ForEachSelected.
    ChangeSelectedObjectsOrder(BringForward);
}

void EditorUI::Edit_SendBackward()
{
    ChangeSelectedObjectsOrder(SendBackward);
}

void EditorUI::Edit_BringToFront()
{
    ChangeSelectedObjectsOrder(BringToFront);
}

void EditorUI::Edit_SendToBack()
{
    ChangeSelectedObjectsOrder(SendToBack);
}

void EditorUI::Edit_CenterPivot()
{
    ForEachSelected(CenterPivot);
}

void EditorUI::Edit_ResetBounds()
{
    ForEachSelected(ResetBounds);
}

void EditorUI::Edit_CaptureSnapshot(const int* index)
{
    if (mHooks.captureSnapshot != nullptr) {
        // A null index reaches the hook as -1, meaning that no particular snapshot was given.
        mHooks.captureSnapshot(index != nullptr ? *index : -1);
    }
}

void EditorUI::Edit_UpdateSnapshot(const int* index)
{
    // Without an index the snapshot selected in the pane is used. That is -1 when the pane is
    // closed, and then nothing is updated.
    const int chosen = index != nullptr ? *index : GetSelectedSnapshot();
    if (chosen >= 0 && mHooks.updateSnapshot != nullptr) {
        mHooks.updateSnapshot(chosen);
    }
}

void EditorUI::Edit_DeleteSnapshot()
{
    if (SnapshotSelection* snapshots = OpenSnapshotSelection()) {
        snapshots->DeleteSelected();
    }
}

int EditorUI::GetSelectedSnapshot() const
{
    const SnapshotSelection* snapshots = OpenSnapshotSelection();
    return snapshots != nullptr ? snapshots->GetSelected() : -1;
}

SnapshotSelection* EditorUI::OpenSnapshotSelection() const
{
    Pane* pane = GetStaticPane(kSnapshotsPane);
    // A closed pane counts as having no selection, so its snapshots cannot be updated or deleted
    // by accident. The cast gives null if the pane in this slot is not a SnapshotSelection.
    return pane != nullptr && pane->IsOpen() ? dynamic_cast<SnapshotSelection*>(pane) : nullptr;
}

void EditorUI::Add_EmptyObject()
{
    CreateEmptyGameObject();
}

void EditorUI::Add_ButtonObject()
{
    AddButtonToScene(0, 0);
}

void EditorUI::Add_TextBox()
{
    AddFontToScene(nullptr, 0, 0);
}

void EditorUI::Add_Region()
{
    CreateRegion();
}

void EditorUI::Add_ClipView()
{
    CreateClipView();
}

void EditorUI::Add_RenderEffect()
{
    AddRenderEffectObject();
}

void EditorUI::Add_ParticleEmitter()
{
    AddParticleEmitterObject();
}

void EditorUI::Add_Animation()
{
    AddAnimationComponent();
}

void EditorUI::Add_Clickable()
{
    AddClickableComponent();
}

void EditorUI::Add_Draggable()
{
    AddDraggableComponent();
}

void EditorUI::Add_EventReceiver()
{
    AddEventComponent();
}

void EditorUI::Add_FrameAnimation()
{
    AddFrameAnimationComponent();
}

void EditorUI::Add_Tag()
{
    AddTagComponent();
}

void EditorUI::Add_DialogFlow()
{
    AddDialogFlowComponent();
}

void EditorUI::Add_ActionLibrary()
{
    AddActionLibraryComponent();
}

void EditorUI::Add_TimeScale()
{
    AddTimeScaleComponent();
}

void EditorUI::Add_Camera()
{
    AddCameraComponent();
}

void EditorUI::Add_Path()
{
    AddPathComponent();
}

void EditorUI::Add_FollowPath()
{
    AddFollowPathComponent();
}

void EditorUI::Add_NavigationSpace()
{
    AddNavigationSpaceComponent();
}

void EditorUI::Add_Notes()
{
    AddNotesComponent();
}

void EditorUI::Add_Focusable()
{
    AddFocusableComponent();
}

// The body comes with its shape, so it collides at once.
void EditorUI::Add_Physics()
{
    AddPhysicsComponent(1);
}

void EditorUI::Add_PhysicsShape()
{
    AddPhysicsShapeComponent();
}

void EditorUI::Add_PhysicsConstraint()
{
    AddPhysicsConstraintComponent();
}

void EditorUI::Add_Network()
{
    AddNetworkComponent();
}

void EditorUI::Add_Outline()
{
    AddOutlineComponent();
}

void EditorUI::Edit_FixBrokenAssetPaths()
{
    // The scene's dirty state is updated only if the repair reports success, and not while a
    // player runs.
    if (FixBrokenAssetPaths() && !IsPlayerRunning()) {
        UpdateSceneDirty();
    }
}

void EditorUI::CloseAllActionSequences()
{
    // Counting down means that a pane leaving the list on close shifts only entries already
    // visited. The test comes before the decrement, so a size of 3 visits 2, 1, 0 and the unsigned
    // index never wraps inside the loop.
    for (size_t index = mPopupPanes.size(); index-- > 0;) {
        if (mPopupPanes[index]->GetIdentifier() == kActionEditorIdentifier) {
            ClosePopupPane(mPopupPanes[index]);
        }
    }
}

void EditorUI::Run_Play()
{
    CloseAllActionSequences();
    // Without a local data folder no player is started; the action sequences have been closed by
    // then all the same.
    if (mLocalDataFolder.empty()) {
        return;
    }
    StartPlayer(PlayScenePath().c_str());
    // A scene that could not be saved for play starts no player: the editor
    // stays in edit mode, and no game root is made for the override.
    mPlaying = IsPlayerInstanceRunning(0);
    if (mPlaying) {
        SetPlayerTextDBOverride(mActiveTextDatabase.c_str());
    }
}

void EditorUI::Run_Stop()
{
    CloseAllActionSequences();
    // The extra players' stage panes close before DisposePlayer ends the players they show. The
    // walk goes backwards for the same reason as in CloseAllActionSequences.
    for (size_t index = mPopupPanes.size(); index-- > 0;) {
        const uint32_t identifier = mPopupPanes[index]->GetIdentifier();
        if (IsPlayerStageIdentifier(identifier)) {
            ClosePopupPane(mPopupPanes[index]);
        }
    }
    DisposePlayer();
    mPlaying = false;
}

int EditorUI::FirstFreePlayerInstance()
{
    // Starts at 1 because instance 0 is the one Run_Play starts. With 1 running and 2 free the
    // answer is 2; with all of them running it is -1.
    for (int player = 1; player < kPlayerCount; ++player) {
        if (!IsPlayerInstanceRunning(player)) {
            return player;
        }
    }
    return -1;
}

void EditorUI::Run_AddPlayerInstance()
{
    if (mLocalDataFolder.empty()) {
        return;
    }
    const int player = FirstFreePlayerInstance();
    if (player < 0) {
        return;
    }
    StartPlayerInstance(player, PlayScenePath().c_str());
    // Titles count from one and instances from zero: instance 1 is shown as "Player 2" and gets
    // the identifier kFirstPlayerStage + 1, by which Run_Stop finds its pane.
    const std::string title = "Player " + std::to_string(player + 1);
    const uint32_t identifier = kFirstPlayerStage + uint32_t(player);
    // The pane maker may supply its own stage; with no maker, or a null answer from it, the
    // built-in PlayerStage is used.
    std::unique_ptr<Pane> stage = mPaneMaker != nullptr ? mPaneMaker(kStagePane, title.c_str(), identifier) : nullptr;
    if (stage == nullptr) {
        stage = std::make_unique<PlayerStage>(title.c_str(), identifier, player);
    }
    // release() ends ownership here, so from this call on the pane list is responsible for the
    // pane.
    NewPopupPane(stage.release());
}

void EditorUI::Run_Pause()
{
    // One command both pauses and resumes, and it does nothing outside play mode.
    if (!mPlaying) {
        return;
    }
    if (IsPlayerPaused()) {
        ResumePlayer();
    } else {
        PausePlayer();
    }
}

void EditorUI::Run_Advance()
{
    // Advancing has a meaning only while the player is paused, so a running player ignores it.
    if (mPlaying && IsPlayerPaused()) {
        AdvancePlayer();
    }
}

void EditorUI::Run_PlayInFullScreen(const bool* value)
{
    // A null value means no new setting was given, and the current one is kept; the other toggles
    // here follow the same rule.
    if (value != nullptr) {
        mPlayInFullScreen = *value;
    }
}

void EditorUI::Run_ShowFPS(const bool* value)
{
    if (value != nullptr) {
        mShowFPS = *value;
    }
}

void EditorUI::Run_ActiveTextDB_param(const int* index)
{
    const char** names = GetTextDatabaseList();
    // The null tests come before the index is read and the range test before the list is, so the
    // order of these conditions matters.
    if (index == nullptr || names == nullptr || *index < 0 || *index >= GetTextDatabaseCount() ||
        names[*index] == nullptr) {
        return;
    }
    // Kept as a copy because Run_Play hands it to the player later as the text database override.
    mActiveTextDatabase = names[*index];
    SetCurrentTextDatabase(mActiveTextDatabase.c_str());
}

void EditorUI::Run_DeleteSaveData(const bool* ask)
{
    // Only whether the pointer is null matters, not the value behind it: null deletes at once,
    // anything else asks first.
    if (ask == nullptr) {
        ClearSaveData();
        return;
    }
    ShowModalDialog("Really delete save game data for this project?", "Delete",
                    [](const ModalDialog::ReturnValues& answer) {
                        // Button 0 is Delete, because ShowModalDialog adds it before Cancel is
                        // added below. Cancel therefore leaves the data alone.
                        if (answer.button == 0) {
                            ClearSaveData();
                        }
                    });
    GetModalDialog().AddButton("Cancel");
    GetModalDialog().SetSubMessage("This cannot be undone.");
}

void EditorUI::File_ExportPackage(const int* index)
{
    // Target id 0 stands for no target, whether the index was null or the lookup found nothing.
    const uint64_t target = index != nullptr ? GetExportTargetID(*index) : 0;
    if (target == 0) {
        return;
    }
    // Indexed by the target's destination type, so the order matters: 0 is staging, 1 a package, 2
    // a folder. A type outside the table or an unset hook exports nothing.
    void (*const hooks[])(uint64_t) = {mHooks.exportStaging, mHooks.exportPackage, mHooks.exportFolder};
    const int destination = GetExportDestinationType(target);
    if (destination >= 0 && destination < 3 && hooks[destination] != nullptr) {
        hooks[destination](target);
    }
}

void EditorUI::View_Ruler(const bool* value)
{
    if (value != nullptr) {
        // The editor's flag and the engine's visibility are set together so that the two agree;
        // the grid does the same.
        mShowRulers = *value;
        SetRulersVisible(*value ? 1 : 0);
    }
}

void EditorUI::View_Grid(const bool* value)
{
    if (value != nullptr) {
        mShowGrid = *value;
        SetGridVisible(*value ? 1 : 0);
    }
}

void EditorUI::View_ZoomTo50()
{
    // The zoom commands are ignored while typing, so their keys do not move the view under someone
    // editing text. The argument is a scale: 0.5 for 50 percent, 1 for normal size, 2 for 200
    // percent.
    if (!Typing()) {
        RecenterTo(0.5f);
    }
}

void EditorUI::View_RecenterView()
{
    if (!Typing()) {
        RecenterTo(1.0f);
    }
}

void EditorUI::View_ZoomTo200()
{
    if (!Typing()) {
        RecenterTo(2.0f);
    }
}

void EditorUI::Window_Show(int pane)
{
    Pane* found = GetStaticPane(pane);
    if (found != nullptr) {
        found->ShowInFront();
        ImGui::SetWindowFocus(found->GetTitle());
        // Focus alone may leave a docked pane behind another tab, so its tab is selected too, by
        // the hash of the title that also serves as the window's id.
        Dock::SelectWindowTab(ImHashStr(found->GetTitle()));
    }
}

void EditorUI::About_AboutKestrine()
{
    Window_Show(kAboutPane);
}

void EditorUI::About_Account()
{
    Window_Show(kLoginPane);
}

void EditorUI::CloseTopPane()
{
    // Searches from the newest popup pane back and closes just one. Only when none has the focus
    // does the general search for a closable window run.
    for (size_t index = mPopupPanes.size(); index-- > 0;) {
        if (mPopupPanes[index]->IsFocused()) {
            ClosePopupPane(mPopupPanes[index]);
            return;
        }
    }
    CloseFocusedClosablePane();
}

bool EditorUI::CloseFocusedClosablePane()
{
    ImGuiContext& context = *ImGui::GetCurrentContext();
    // The focus may be in a child region, so the root window is compared, whose name is the pane's
    // title.
    ImGuiWindow* focused = context.NavWindow != nullptr ? context.NavWindow->RootWindow : nullptr;
    // Docked panes draw no close button: only a floating window with one closes.
    if (focused == nullptr || !focused->HasCloseButton) {
        return false;
    }
    Pane* found = nullptr;
    for (Pane* pane : mPopupPanes) {
        // The loop runs on after a match, so with equal titles the last popup pane wins. Static
        // panes are considered only if no popup pane matched.
        found = std::strcmp(pane->GetTitle(), focused->Name) == 0 ? pane : found;
    }
    for (const std::unique_ptr<Pane>& pane : mStaticPanes) {
        if (found == nullptr && pane != nullptr && pane->IsOpen() && std::strcmp(pane->GetTitle(), focused->Name) == 0) {
            found = pane.get();
        }
    }
    if (found == nullptr) {
        return false;
    }
    // A modal window leaves ImGui's popup stack as its close button takes it off.
    for (int level = 0; level < context.OpenPopupStack.Size; ++level) {
        if (context.OpenPopupStack[level].Window == focused) {
            // Closes this level and any popups stacked above it, and gives the focus back to the
            // window below.
            ImGui::ClosePopupToLevel(level, true);
            break;
        }
    }
    found->SetOpen(false);
    return true;
}

void EditorUI::MatchClosingKeys(bool typing)
{
    const ImGuiIO& io = ImGui::GetIO();
    // Alt or Super makes it a different shortcut, so neither Ctrl+W nor Escape is matched then.
    if (io.KeyAlt || io.KeySuper) {
        return;
    }
    ImGuiContext& context = *ImGui::GetCurrentContext();
    const int close = MainMenu::KeyIndexOf('W');
    // The menu's Close waits behind a modal window; a closable one closes itself.
    if (io.KeyCtrl && !io.KeyShift && ImGui::IsKeyPressed(close, false) && ImGui::GetTopMostPopupModal() != nullptr) {
        CloseFocusedClosablePane();
        return;
    }
    // A text field that had the keys takes Escape (it gives back its text), as does a pane that keeps them.
    if (io.KeyCtrl || typing || mPaneCapturesKeyboard || !ImGui::IsKeyPressedMap(ImGuiKey_Escape, false)) {
        return;
    }
    // Walks down past ordinary popups to the topmost modal window, which must stay. With a modal,
    // a menu and a submenu open, level goes from 3 to 1, and closing to level 1 leaves just the
    // modal. If the modal is on top, nothing is closed here and Escape goes to the focused pane.
    int level = context.OpenPopupStack.Size;
    while (level > 0) {
        const ImGuiWindow* popup = context.OpenPopupStack[level - 1].Window;
        if (popup != nullptr && (popup->Flags & ImGuiWindowFlags_Modal) != 0) {
            break;
        }
        --level;
    }
    if (level < context.OpenPopupStack.Size) {
        ImGui::ClosePopupToLevel(level, true);
        return;
    }
    CloseFocusedClosablePane();
}

void EditorUI::ShowModalDialog(const char* message, const char* button, ModalDialog::Callback callback)
{
    ModalDialog& dialog = GetModalDialog();
    // Message and callback are set before the first button and before opening. Callers may add
    // further buttons after this returns, as Run_DeleteSaveData does, because the same dialog is
    // used.
    dialog.Setup(message, std::move(callback));
    dialog.AddButton(button);
    dialog.SetOpen(true);
}

ModalDialog& EditorUI::GetModalDialog()
{
    // Unchecked: the kAlertPane slot must already hold a ModalDialog before any command asks a
    // question.
    return *static_cast<ModalDialog*>(GetStaticPane(kAlertPane));
}

} // namespace KS
