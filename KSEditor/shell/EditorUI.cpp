/*
 * Runs the editor shell: it owns the panes, passes engine callbacks on to them and drives the
 * frame. The engine calls static functions, which reach the one registered shell through
 * sRegistered; work belonging to the application goes out through mHooks, where a null hook means
 * the request is dropped. In a frame BeginFrame opens the dock host window, Update draws the panes
 * and closes that window, and EndFrame settles audio focus and selection news, so the three must
 * run in that order. Popup panes that close are kept until the next BeginFrame. Shutdown detaches
 * the engine before the static panes are destroyed.
 */
#include "shell/EditorUI.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include <imgui_internal.h>

#include "api/AccountCommands.h"
#include "api/AssetStatusCommands.h"
#include "api/AudioSetCommands.h"
#include "api/ExportCommands.h"
#include "api/HostInterface.h"
#include "api/PlayerCommands.h"
#include "api/ProjectSettingsCommands.h"
#include "api/SelectionCommands.h"
#include "api/SnapshotCommands.h"
#include "api/TextDatabaseCommands.h"
#include "shell/Dock.h"
#include "shell/EditorPreferences.h"
#include "shell/EditorTheme.h"
#include "shell/MainMenu.h"
#include "shell/ModalDialog.h"
#include "shell/PaneIdentifiers.h"
#include "shell/PlaceholderPane.h"
#include "shell/ProgressBar.h"
#include "shell/PlayerStage.h"
#include "shell/Shakedown.h"
#include "shell/SnapshotSelection.h"
#include "ui/ImGui_BgFX.h"

namespace KS {

namespace {

// What a static pane is built from. A StaticPaneMaker is given only the index, title and
// identifier; open and modal reach nothing but the PlaceholderPane fallback.
struct StaticPaneRow {
    const char* title;
    uint32_t identifier;
    bool open;
    bool modal;
};

// Index order is StaticWindowPane's; the Stage is row 0.
constexpr StaticPaneRow kStaticPanes[kStaticPaneCount] = {
    {"Stage", FourCC("STAG"), true, false},
    {"Inspector", FourCC("INSP"), true, false},
    {"Project", FourCC("PROJ"), true, false},
    {"Snapshots", FourCC("SNAP"), true, false},
    {"Tools", FourCC("TOOL"), true, false},
    {"Objects", FourCC("OBJS"), true, false},
    {"Layers", FourCC("LAYR"), true, false},
    {"Variables", FourCC("VARS"), true, false},
    {"Project Settings", FourCC("PSET"), false, false},
    {"Sign in to Kestrine", FourCC("LGIN"), false, true},
    {"Progress", FourCC("PROG"), false, true},
    {"Text Database Editor", FourCC("TXDB"), true, false},
    {"Alert", FourCC("MODL"), false, true},
    {"About Kestrine", FourCC("ABOT"), false, true},
    {"Lists", FourCC("LIST"), true, false},
    {"Debug Log", FourCC("DBUG"), true, false},
    {"Channels", FourCC("CHAN"), true, false},
    {"Action Palette", FourCC("APAL"), false, false},
    {"Network", FourCC("NETW"), true, false},
};

// Position is the index into mResidentTextures, so the order must agree with constants such as
// kMascotTexture.
constexpr const char* kResidentTextureNames[EditorUI::kResidentTextureCount] = {
    "shadow.png", "mascot_a.png", "mascot_b.png", "controller.png"};

bool IsPlayerStage(const Pane& pane)
{
    return IsPlayerStageIdentifier(pane.GetIdentifier());
}

// Sizes in pixels. Two buttons and the gap make the row: with ItemSpacing.x at 8 the gap is 32 and
// the row 432 wide.
constexpr float kOverlayButtonWidth = 200.0f;
constexpr float kLoadProgressThickness = 10.0f;

// The shell the engine's callbacks reach.
EditorUI* sRegistered = nullptr;
constexpr float kOverlayButtonHeight = 56.0f;

} // namespace

EditorUI::EditorUI() = default;

// Detaches the engine only if this shell is still the registered one; another may have taken the
// place since. Popup panes are held by plain pointer and deleted here, while those already closed
// belong to mAwaitingDeletion. A pane is never in both lists, so it is deleted once.
EditorUI::~EditorUI()
{
    if (sRegistered == this) {
        RegisterEngineCallbacks(nullptr);
    }
    for (Pane* pane : mPopupPanes) {
        delete pane;
    }
}

// The maker has first choice of every slot, and a null answer falls through to the built-in pane.
// Whatever it returns for kProgressPane must be a ProgressBar, because the progress callbacks cast
// that slot without checking.
void EditorUI::CreateStaticPanes(StaticPaneMaker maker)
{
    mPaneMaker = maker;
    for (int index = 0; index < kStaticPaneCount; ++index) {
        const StaticPaneRow& row = kStaticPanes[index];
        if (maker != nullptr) {
            mStaticPanes[index] = maker(index, row.title, row.identifier);
            if (mStaticPanes[index] != nullptr) {
                continue;
            }
        }
        if (index == kStagePane) {
            mStaticPanes[index] = std::make_unique<PlayerStage>(row.title, row.identifier, 0);
        } else if (index == kAlertPane) {
            mStaticPanes[index] = std::make_unique<ModalDialog>(row.title, row.identifier);
        } else if (index == kProgressPane) {
            mStaticPanes[index] = std::make_unique<ProgressBar>(row.title, row.identifier);
        } else {
            mStaticPanes[index] = std::make_unique<PlaceholderPane>(row.title, row.identifier, row.open, row.modal);
        }
    }
}

// Hooks are emptied here, so the application has to set its own after this call. The panes are
// made before registration because the progress callbacks use their pane without a null test.
void EditorUI::Initialize(StaticPaneMaker maker)
{
    CreateStaticPanes(maker);
    mHooks = EditorUIHooks();
    RegisterEngineCallbacks(this);
    mSelectLeftmostTabs = true;
}

// Attaches one shell to the engine, or detaches with null. These callbacks carry no context
// argument, hence the static pointer, and a second shell registering takes over from the first.
void EditorUI::RegisterEngineCallbacks(EditorUI* editor)
{
    sRegistered = editor;
    const bool on = editor != nullptr;
    // Both notices lead to the same place: the question of whether the scene is dirty is simply
    // asked again.
    SetObjectListChangedCallback(on ? EngineNotice : nullptr);
    SetSceneChangedCallback(on ? EngineNotice : nullptr);
    // No pane listens for these yet.
    SetSelectedToolChangedCallback(nullptr);
    SetUpdateVariableCallback(nullptr);
    SetProgressBarCallbacks(on ? ShowProgressBar : nullptr, on ? SetProgressStatus : nullptr,
                            on ? HideProgressBar : nullptr);
    SetIsTextInputActiveCallback(on ? IsTextActive : nullptr);
    SetRegisterUndoCallback(on ? RegisterUndoEvent : nullptr);
    SetPlayerPauseCallback(on ? PauseExecution : nullptr);
    FileDescription::SetThumbnailRequester(on ? RequestThumbnail : nullptr);
}

// The audio set is created even with no shell registered; only the listing and the reveal need
// one. A null result means there is no file to show.
void EditorUI::NewAudioSetCallback(const char* path)
{
    const char* made = CreateNewAudioSet(path);
    if (sRegistered == nullptr || made == nullptr) {
        return;
    }
    sRegistered->RefreshDirectory();
    sRegistered->RevealFile(made);
}

void EditorUI::RequestThumbnail(FileDescription& file, int width, int height)
{
    if (sRegistered != nullptr) {
        sRegistered->LoadThumbnailAsync(file, width, height);
    }
}

void EditorUI::EngineNotice()
{
    if (sRegistered != nullptr) {
        sRegistered->UpdateSceneDirty();
    }
}

// The cast is unchecked, here and in the two functions below: the progress slot must be filled,
// and with a ProgressBar.
void EditorUI::ShowProgressBar(const char* title)
{
    if (sRegistered != nullptr) {
        static_cast<ProgressBar*>(sRegistered->GetStaticPane(kProgressPane))->Show(title);
    }
}

void EditorUI::SetProgressStatus(const char* text, float fraction)
{
    if (sRegistered != nullptr) {
        static_cast<ProgressBar*>(sRegistered->GetStaticPane(kProgressPane))->SetStatus(text, fraction);
    }
}

void EditorUI::HideProgressBar()
{
    if (sRegistered != nullptr) {
        static_cast<ProgressBar*>(sRegistered->GetStaticPane(kProgressPane))->Hide();
    }
}

// True when an ImGui field wants text or a pane has claimed the keyboard this frame. The context
// is tested first because GetIO needs one.
bool EditorUI::IsTextActive()
{
    return sRegistered != nullptr &&
           ((ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput) ||
            sRegistered->mPaneCapturesKeyboard);
}

// A new action ends the redo history, so the redo name is cleared and the hook is given null for
// it. A null name is kept as an empty string.
void EditorUI::RegisterUndoEvent(const char* name)
{
    if (sRegistered == nullptr) {
        return;
    }
    EditorUI& editor = *sRegistered;
    editor.mLastUndoName = name != nullptr ? name : "";
    editor.mLastRedoName.clear();
    if (editor.mHooks.undoChanged != nullptr) {
        editor.mHooks.undoChanged(editor.GetLastUndoName(), nullptr);
    }
}

// Acts only on a game that is playing and not yet paused, so repeated calls pause once.
void EditorUI::PauseExecution()
{
    if (sRegistered != nullptr && sRegistered->mPlaying && !IsPlayerPaused()) {
        PausePlayer();
    }
}

// Null for an index outside the table, and also for a slot not yet created or already released by
// Shutdown.
Pane* EditorUI::GetStaticPane(int index) const
{
    return index >= 0 && index < kStaticPaneCount ? mStaticPanes[index].get() : nullptr;
}

// The main stage is asked first, then popup stages in the order they were opened, so the first
// match wins.
Pane* EditorUI::GetPlayerPane(bool hovered) const
{
    const auto matches = [hovered](const Pane& pane) { return hovered ? pane.IsHovered() : pane.IsFocused(); };
    Pane* stage = GetStagePane();
    if (stage != nullptr && matches(*stage)) {
        return stage;
    }
    for (Pane* pane : mPopupPanes) {
        if (IsPlayerStage(*pane) && matches(*pane)) {
            return pane;
        }
    }
    return nullptr;
}

int EditorUI::GetActivePlayerIndex() const
{
    // The cast yields null both for no active pane and for one that is not a PlayerStage, and
    // either gives -1.
    const auto* stage = dynamic_cast<const PlayerStage*>(GetActivePlayerPane());
    return stage != nullptr ? stage->GetPlayerIndex() : -1;
}

// The shell owns the pane from here and will delete it, so it must come from new and be registered
// once.
void EditorUI::NewPopupPane(Pane* pane)
{
    if (pane != nullptr) {
        mPopupPanes.push_back(pane);
    }
}

// Replaces what the vector held. The pointers are borrowed: a pane closed later is gone after the
// next BeginFrame.
void EditorUI::FindPopupPaneByIdentifier(uint32_t identifier, std::vector<Pane*>& panes) const
{
    panes.clear();
    for (Pane* pane : mPopupPanes) {
        if (pane->GetIdentifier() == identifier) {
            panes.push_back(pane);
        }
    }
}

// A pane not in the list is ignored, so closing the same one twice cannot put it up for deletion
// twice.
void EditorUI::ClosePopupPane(Pane* pane)
{
    auto found = std::find(mPopupPanes.begin(), mPopupPanes.end(), pane);
    if (found == mPopupPanes.end()) {
        return;
    }
    mPopupPanes.erase(found);
    // Deleted at the next BeginFrame: a pane may close itself mid-frame.
    mAwaitingDeletion.emplace_back(pane);
}

void EditorUI::CloseAllDynamicPanes()
{
    // Each call removes the last entry, so the list shrinks until the loop ends and nothing has to
    // be shifted.
    while (!mPopupPanes.empty()) {
        ClosePopupPane(mPopupPanes.back());
    }
}

bool EditorUI::OpenProject(const char* path, bool skipSavePrompt)
{
    return mHooks.openProject != nullptr && mHooks.openProject(path, skipSavePrompt);
}

void EditorUI::SceneWasLoaded()
{
    // Their sequences were the last scene's.
    CloseAllActionSequences();
    for (const std::unique_ptr<Pane>& pane : mStaticPanes) {
        if (pane != nullptr) {
            pane->SceneLoaded();
        }
    }
}

// Changes made while the player runs are not reported. Update asks again every frame, so the state
// catches up once play stops.
void EditorUI::UpdateSceneDirty()
{
    if (mHooks.updateSceneDirty != nullptr && !IsPlayerRunning()) {
        mHooks.updateSceneDirty();
    }
}

// The receiver is only parked in mScreenshotReady while the hook runs. A hook that wants it must
// call TakeScreenshotReceiver before returning; afterwards the slot is empty.
bool EditorUI::RequestScreenshot(ScreenshotReadyCallback callback)
{
    if (callback == nullptr || mHooks.captureSnapshot == nullptr) {
        return false;
    }
    mScreenshotReady = callback;
    const bool taken = mHooks.captureSnapshot(-1);
    // A hook that did not take the receiver leaves it for no capture.
    mScreenshotReady = nullptr;
    return taken;
}

// Hands the receiver over once; a second call gets null, so one request cannot be answered twice.
ScreenshotReadyCallback EditorUI::TakeScreenshotReceiver()
{
    return std::exchange(mScreenshotReady, nullptr);
}

void EditorUI::LoadThumbnailAsync(FileDescription& file, int width, int height)
{
    if (mHooks.loadThumbnailAsync != nullptr) {
        mHooks.loadThumbnailAsync(file, width, height);
    }
}

TextureRecord EditorUI::LoadTexture(const FileDescription& file, int width, int height)
{
    return mHooks.loadFileTexture != nullptr ? mHooks.loadFileTexture(file, width, height) : TextureRecord();
}

// Runs every frame but loads only slots still without a texture. One that failed is tried again on
// the next frame.
void EditorUI::UpdateResidentTextures()
{
    if (mHooks.loadTexture == nullptr) {
        return;
    }
    for (int index = 0; index < kResidentTextureCount; ++index) {
        if (mResidentTextures[index].handle == kNoTexture) {
            mResidentTextures[index] = mHooks.loadTexture(kResidentTextureNames[index], -1, -1);
        }
    }
}

// The result lives until Update next clears the pool, so it must not be kept across frames. Empty
// output, a formatting error and a failed allocation all give "".
const char* EditorUI::FormatTemporary(const char* format, ...)
{
    // Labels are short: one formatting into the stack, then a copy into the pool.
    char buffer[kFormatBufferSize];
    va_list arguments;
    va_start(arguments, format);
    // The first vsnprintf uses up arguments; a text too long for the buffer needs this second copy
    // to be formatted again.
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    char* text = length > 0 ? mStringPool.AllocateString(length) : nullptr;
    // The length excludes the terminator. With a buffer of N bytes, N - 1 characters fit and are
    // copied with their zero; N characters were cut short and go through the second formatting.
    if (text != nullptr && size_t(length) < sizeof buffer) {
        std::memcpy(text, buffer, size_t(length) + 1);
    } else if (text != nullptr) {
        std::vsnprintf(text, size_t(length) + 1, format, again);
    }
    va_end(again);
    return text != nullptr ? text : "";
}

// Must be called inside an ImGui frame. It leaves "Editor DockSpace" open on the window stack, and
// Update has to follow to end it.
void EditorUI::BeginFrame(EditorUIFrameParameters&)
{
    // No pane is in the middle of its own call at this point, so those closed during the last
    // frame can be destroyed.
    mAwaitingDeletion.clear();
    UpdateResidentTextures();
    mSyntheticKeys.BeginFrame();
    NoteTextFieldUndo();
    // The bar takes the top of the viewport; the dock space has the work area below it.
    // The harness draws none: its stage is the whole window it captures.
    if (mShakedown == nullptr) {
        MainMenu::Draw(*this);
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    // Begin reads these three for the host window, so they are popped straight after it and the
    // panes keep the theme's values. Zero padding lets the dock space reach the edges.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    static bool hostOpen = true;
    ImGui::Begin("Editor DockSpace", &hostOpen,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNavFocus);
    ImGui::PopStyleVar(3);
    mLayout.BeforeDockSpace(*this);
    Dock::DockSpace(EditorLayout::DockSpaceId(), ImVec2(0, 0), Dock::DockNodeFlags_PassthruCentralNode);
    // However many refreshes were asked for since the last frame, the directory is read once.
    if (mDirectoryRefreshRequested) {
        if (mHooks.refreshDirectory != nullptr) {
            mHooks.refreshDirectory();
        }
        // The listing says which databases the project has: gone ones leave, new ones load.
        CheckForRemovedTextDatabases();
        LoadTextDatabaseFiles();
        mDirectoryRefreshRequested = false;
    }
}

// Shows a finished deployment's message in the modal dialog. Acknowledging comes last: the text is
// handed over first, and the same notice is not shown again on the next frame.
void EditorUI::CheckForExportNotice()
{
    UpdateExternalDeployment();
    if (!ExternalDeploymentHasNotice()) {
        return;
    }
    const char* notice = GetExternalDeploymentNotice();
    ShowModalDialog(notice != nullptr ? notice : "", "OK", nullptr);
    AcknowledgeExternalDeployment();
}

const char* EditorUI::VersionString()
{
    // The version the web services are told is the one the About pane shows.
    return GetEditorVersion();
}

// On false the caller's stats are left untouched.
bool EditorUI::QueryPerfStats(PerfStats* stats) const
{
    if (mHooks.queryPerformanceStats == nullptr || stats == nullptr) {
        return false;
    }
    mHooks.queryPerformanceStats(stats);
    return true;
}

// False when there is no snapshot pane or no selection in it; snapshot 0 is a valid choice, so
// only negative numbers are refused.
bool EditorUI::ShouldShowSnapshotVisualStyling(uint64_t objectID) const
{
    const SnapshotSelection* snapshots = OpenSnapshotSelection();
    const int selected = snapshots != nullptr ? snapshots->GetSelected() : -1;
    return selected >= 0 && IsObjectInSnapshot(objectID, selected);
}

// Looks only at the top level of the project listing and accepts text files whose names start with
// the prefix, in that case. "Text Database 2.txt" is loaded, "My Text Database.txt" and "text
// database.txt" are not.
void EditorUI::LoadTextDatabaseFiles()
{
    static constexpr char kPrefix[] = "Text Database";
    for (const std::unique_ptr<DirectoryItem>& item : mProjectListing.children) {
        const auto* file = dynamic_cast<const FileDescription*>(item.get());
        if (file != nullptr && file->GetFileType() == FileType::TEXT && file->name.size() >= 13 &&
            file->name.compare(0, sizeof kPrefix - 1, kPrefix) == 0) {
            LoadTextDatabaseFromFilename(file->name.c_str());
        }
    }
}

// While mShakedown is set there is no menu bar, the stage is kept in the central node and Shutdown
// does not save preferences.
void EditorUI::BeginShakedown()
{
    mShakedown = std::make_unique<Shakedown>(*this);
    mShakedown->Begin();
}

// Draws everything between BeginFrame and EndFrame: static panes, the no-project overlay, popups,
// then shortcuts and layout. It must not return early, because the host window is ended on its
// last line.
void EditorUI::Update(EditorUIFrameParameters& parameters)
{
    if (mShakedown != nullptr) {
        mShakedown->Update();
        KeepStageCentral();
    }
    // Strings from FormatTemporary die here, including those made in BeginFrame.
    mStringPool.ClearPool();
    UpdateSceneDirty();
    CheckForExportNotice();
    // Pausing counts as leaving full screen, so the docked panes return during a pause and step
    // aside again on resuming.
    const bool fullScreen = IsPlayerRunning() && mPlayInFullScreen && !IsPlayerPaused();
    // Done before the pane pass, while the panes' visibility still describes the layout to be
    // remembered.
    if (fullScreen && !mWasFullScreen) {
        EnterFullScreenPlay();
    }
    // Cleared ahead of the pass so that a pane must claim the keyboard anew each frame.
    mPaneCapturesKeyboard = false;
    // Whether a text field had the keys when this frame's keys came.
    const ImGuiID active = ImGui::GetActiveID();
    // Taken before the panes run: a field may give up its focus on the very key that
    // MatchClosingKeys examines later, and that key should still count as typed into it.
    const bool typing = active != 0 && ImGui::GetInputTextState(active) != nullptr;
    for (int index = 0; index < kStaticPaneCount; ++index) {
        Pane* pane = mStaticPanes[index].get();
        // While playing full screen docked panes step aside and the stage fills the dock space.
        if (pane != nullptr && pane->IsOpen() && (!fullScreen || index == kStagePane || !pane->IsDocked())) {
            pane->BeginPane(parameters);
            pane->UpdatePane(parameters);
            pane->EndPane(parameters);
        }
    }
    if (!mProjectLoaded) {
        DrawNoProjectOverlay();
    }
    // Remembered so that the overlay takes focus only on the frame it appears.
    mOverlayShown = !mProjectLoaded;
    // After the pass, since the docked panes have just been submitted again and can be focused by
    // name.
    if (mWasFullScreen && !fullScreen) {
        LeaveFullScreenPlay();
    }
    mWasFullScreen = fullScreen;
    DrawLoadProgress();
    // Panes opened during the pass are drawn in it; one that closes leaves after its EndPane.
    for (size_t index = 0; index < mPopupPanes.size();) {
        // Copied out because a pane may open another during its update, and the vector may then
        // move its storage.
        Pane* pane = mPopupPanes[index];
        pane->BeginPane(parameters);
        pane->UpdatePane(parameters);
        pane->EndPane(parameters);
        // Closing erases the entry and the next pane slides into this index, so only a pane that
        // stays moves the index on. With A, B, C and B closing at 1, C is drawn at 1 next. The
        // shown pane outlives the erase thanks to the delayed deletion.
        if (!pane->IsOpen()) {
            ClosePopupPane(pane);
        } else {
            ++index;
        }
    }
    mConnectionOverlay.ProcessAndClear();
    // After the panes: a text field has had its keys first.
    MainMenu::MatchShortcuts(*this);
    MatchClosingKeys(typing);
    mLayout.AfterPanes(*this);
    // One time only, after Initialize. It waits until the panes have been submitted, then takes
    // focus away from all windows.
    if (mSelectLeftmostTabs) {
        mLayout.SelectLeftmostTabs(Dock::DockBuilderGetNode(EditorLayout::DockSpaceId()));
        ImGui::SetWindowFocus(nullptr);
        mSelectLeftmostTabs = false;
    }
    // Matches the Begin in BeginFrame.
    ImGui::End();
}

void EditorUI::DrawLoadProgress()
{
    const float done = GetLoadPercentComplete();
    if (done >= 1.0f) {
        return;
    }
    // A thin bar along the top edge while assets arrive.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // At 0.25 in a viewport 1600 wide the line covers the first 400 pixels. It is centred on the
    // top edge, so about half of its thickness shows, and the foreground list puts it above the
    // windows.
    ImGui::GetForegroundDrawList()->AddLine(viewport->Pos,
                                            ImVec2(viewport->Pos.x + done * viewport->Size.x, viewport->Pos.y),
                                            ImGui::GetColorU32(ImGuiCol_PlotHistogram), kLoadProgressThickness);
}

// Records which docked panes were showing and which window had the keyboard, for
// LeaveFullScreenPlay to restore, then hides the central node's tab bar.
void EditorUI::EnterFullScreenPlay()
{
    for (int index = 0; index < kStaticPaneCount; ++index) {
        const Pane* pane = mStaticPanes[index].get();
        // A docked pane behind another tab is open but not visible; leaving it out keeps it from
        // being pulled to the front afterwards.
        mFocusMemory[index] = pane != nullptr && pane->IsOpen() && pane->IsDocked() && pane->IsVisible();
    }
    const ImGuiWindow* focused = GImGui->NavWindow != nullptr ? GImGui->NavWindow->RootWindow : nullptr;
    // The name is stored, not the window pointer, so that it can be looked up again later.
    mFocusedBeforeFullScreen = focused != nullptr ? focused->Name : "";
    if (Dock::DockNode* central = Dock::DockBuilderGetCentralNode(EditorLayout::DockSpaceId()); central != nullptr) {
        central->LocalFlags |= Dock::DockNodeFlags_HiddenTabBar;
    }
}

// Docks again only when the stage is somewhere else, so a settled layout is not disturbed each
// frame. ImGui derives a window's ID from its name with ImHashStr, which is why hashing the title
// finds it.
void EditorUI::KeepStageCentral()
{
    const Dock::DockNode* central = Dock::DockBuilderGetCentralNode(EditorLayout::DockSpaceId());
    const Pane* stage = GetStagePane();
    if (central != nullptr && stage != nullptr &&
        Dock::GetWindowDockIDByID(ImHashStr(stage->GetTitle())) != central->ID) {
        Dock::DockBuilderDockWindow(stage->GetTitle(), central->ID);
    }
}

void EditorUI::LeaveFullScreenPlay()
{
    // The panes that showed before come back in front, as they were.
    for (int index = 0; index < kStaticPaneCount; ++index) {
        const Pane* pane = mStaticPanes[index].get();
        // A pane closed or undocked during play is passed over, even if it was showing before.
        if (mFocusMemory[index] && pane != nullptr && pane->IsOpen() && pane->IsDocked()) {
            ImGui::SetWindowFocus(pane->GetTitle());
        }
    }
    // Then the keyboard goes back where it was.
    ImGui::SetWindowFocus(mFocusedBeforeFullScreen.empty() ? nullptr : mFocusedBeforeFullScreen.c_str());
    // Clears only the flag set on entry; the node's other local flags stay.
    if (Dock::DockNode* central = Dock::DockBuilderGetCentralNode(EditorLayout::DockSpaceId()); central != nullptr) {
        central->LocalFlags &= ~Dock::DockNodeFlags_HiddenTabBar;
    }
}

// Closes the frame after Update: the heard player, selection news, synthetic keys and dropped
// files are settled once the panes have run.
void EditorUI::EndFrame()
{
    // Only the player whose stage had focus last is heard; one started since is silenced at once.
    if (const auto* stage = dynamic_cast<const PlayerStage*>(GetFocusedPlayerPane()); stage != nullptr) {
        // Changes only when a stage has focus, so clicking into another pane leaves the last
        // player audible.
        mFocusedPlayerIndex = stage->GetPlayerIndex();
    }
    SetFocusedPlayerInstance(mFocusedPlayerIndex);
    // A selection changed on any road (a pane, the stage, undo, an agent) is told to every pane.
    if (const uint64_t selection = GetSelectionRevision(); selection != mSelectionRevision) {
        // Stored before the panes are told. If one of them changes the selection in response, the
        // revision differs again and the next EndFrame reports it.
        mSelectionRevision = selection;
        for (const std::unique_ptr<Pane>& pane : mStaticPanes) {
            if (pane != nullptr) {
                pane->SelectionChanged();
            }
        }
    }
    // Released only now, so the panes and shortcuts have had a full pass to see them.
    mSyntheticKeys.ReleaseAll();
    // A drop is offered for one pass; the list itself stays until the next drop replaces it.
    mFilesDropped = false;
}

// The flag stands until EndFrame, so the drop must arrive before the pass that is to handle it. A
// second drop before then replaces the first.
void EditorUI::ReceiveDroppedFiles(std::vector<std::string> files, float x, float y)
{
    mDroppedFiles = std::move(files);
    mDropX = x;
    mDropY = y;
    mFilesDropped = true;
}

// Covers the dock space with a dimmed window holding the mascot and two buttons. Without a dock
// node there is no area to cover, so nothing is drawn.
void EditorUI::DrawNoProjectOverlay()
{
    const Dock::DockNode* node = Dock::DockBuilderGetNode(EditorLayout::DockSpaceId());
    if (node == nullptr) {
        return;
    }
    ImGui::SetNextWindowPos(node->Pos);
    ImGui::SetNextWindowSize(node->Size);
    // Under an open modal a window brought to the front on appearing trips ImGui.
    const bool modalOpen = ImGui::GetTopMostPopupModal() != nullptr;
    if (!mOverlayShown && !modalOpen) {
        ImGui::SetNextWindowFocus();
    }
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
    if (modalOpen) {
        flags |= ImGuiWindowFlags_NoFocusOnAppearing;
    }
    const bool drawn = ImGui::Begin("No Project", nullptr, flags);
    if (ImGuiWindow* modal = ImGui::GetTopMostPopupModal(); modal != nullptr) {
        // A question asked as a project failed to load was opened before this window first
        // appeared on top of it; the question stays in front, where it can be answered.
        ImGui::BringWindowToDisplayBehind(ImGui::GetCurrentWindow(), modal);
    }
    if (drawn) {
        const ImVec2 origin = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        // A filled rectangle does the dimming, because the window itself is created without a
        // background.
        ImGui::GetWindowDrawList()->AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y),
                                                  ImGui::GetColorU32(ImGuiCol_ModalWindowDimBg));
        const float spacing = 4.0f * ImGui::GetStyle().ItemSpacing.x;
        const TextureRecord& mascot = mResidentTextures[kMascotTexture];
        const ImVec2 image(float(mascot.width), float(mascot.height));
        // Image, gap and buttons are centred as one block. In a 1000 by 700 window with a 200 by
        // 200 mascot and a gap of 32, the block is 288 high, so the image starts at 206 and the
        // buttons at 206 + 200 + 32 = 438.
        ImGui::SetCursorPos(ImVec2((size.x - image.x) * 0.5f, (size.y - (image.y + spacing + kOverlayButtonHeight)) * 0.5f));
        if (mascot.handle != kNoTexture) {
            // The blend flag travels in the same integer as the handle, so the two must not share
            // bits.
            ImGui::Image(reinterpret_cast<ImTextureID>((uintptr_t(mascot.handle) | ImGui_BgFX::kAlphaBlendFlag)), image);
        }
        const float rowWidth = 2.0f * kOverlayButtonWidth + spacing;
        const float top = (size.y - (image.y + spacing + kOverlayButtonHeight)) * 0.5f + image.y + spacing;
        ImGui::SetCursorPos(ImVec2((size.x - rowWidth) * 0.5f, top));
        g_ImGUIContext.PushFont(ImGui_BgFX::Font::Large);
        if (ImGui::Button("New Project", ImVec2(kOverlayButtonWidth, kOverlayButtonHeight))) {
            if (mHooks.newProject != nullptr) {
                mHooks.newProject();
            }
            // Happens with or without a hook, and after it, so popups the hook itself opened are
            // closed too.
            CloseAllDynamicPanes();
        }
        ImGui::SameLine(0.0f, spacing);
        if (ImGui::Button("Open Project", ImVec2(kOverlayButtonWidth, kOverlayButtonHeight))) {
            // A null path names no project and leaves the choice to the hook.
            OpenProject(nullptr, false);
        }
        ImGui::PopFont();
    }
    // ImGui requires End even when Begin returned false, so this stays outside the drawn test.
    ImGui::End();
}

// Order matters: the server stops first so no call arrives during teardown, preferences are saved
// while the panes still exist, and the engine is detached before the panes its callbacks use are
// destroyed. Popup panes are left to the destructor.
void EditorUI::Shutdown()
{
    if (mMCPServer != nullptr) {
        mMCPServer->Stop();
    }
    // A harness run leaves the user's preferences as it found them.
    if (mShakedown == nullptr) {
        SavePreferences();
    }
    if (sRegistered == this) {
        RegisterEngineCallbacks(nullptr);
    }
    for (std::unique_ptr<Pane>& pane : mStaticPanes) {
        pane.reset();
    }
}

// Restarts the server with the port now in the settings. If it is disabled, or the port lies
// outside 1 to 65535, 0 is passed instead: 70000 becomes 0.
void EditorUI::NotifyProjectLoaded()
{
    mProjectLoaded = true;
    if (mMCPServer == nullptr) {
        return;
    }
    const int32_t port = GetMCPPort();
    mMCPServer->Restart(GetMCPEnabled() && port >= 1 && port <= 65535 ? port : 0);
}

void EditorUI::UpdateMCPServer()
{
    if (mMCPServer != nullptr && mMCPServer->IsRunning()) {
        mMCPServer->Update();
    }
}

// False means no waiting took place, so a caller that paces itself by this must wait some other
// way.
bool EditorUI::WaitForMCPCalls(uint64_t nanoseconds)
{
    if (mMCPServer == nullptr || !mMCPServer->IsRunning()) {
        return false;
    }
    mMCPServer->WaitForCalls(nanoseconds);
    return true;
}

void EditorUI::InitializePreferences()
{
    EditorPreferences preferences(*this);
    const bool loaded = preferences.Load();
    // Load does not say whether the file was absent or undecodable; either way the default layout
    // is requested and a new file written below.
    mLayout.SetResetRequested(!loaded);
    // A first start writes its defaults; a moved token leaves the file at once.
    if (!loaded || preferences.NeedsRewrite()) {
        preferences.Save();
    }
}

// Only reads the settings. Unlike InitializePreferences it neither requests a layout reset nor
// writes the file again.
bool EditorUI::LoadPreferences()
{
    return EditorPreferences(*this).Load();
}

void EditorUI::SavePreferences()
{
    EditorPreferences(*this).Save();
}

void EditorUI::ApplyTheme(bool dark)
{
    EditorTheme::Apply(dark);
}

} // namespace KS
