#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileDescription.h"
#include "platform/FolderDescription.h"
#include "shell/ConnectionOverlay.h"
#include "shell/EditorLayout.h"
#include "shell/EditorUIFrameParameters.h"
#include "shell/MCPServerHost.h"
#include "shell/ModalDialog.h"
#include "shell/Pane.h"
#include "shell/StaticWindowPane.h"
#include "shell/StringPool.h"
#include "shell/SyntheticKeys.h"

struct PerfStats;

namespace KS {

class Archive;
class CredentialStore;
class Shakedown;
class SnapshotSelection;

// Receives a screenshot of the stage: pixels, width, height and bytes per pixel (4).
using ScreenshotReadyCallback = void (*)(const uint8_t* pixels, int width, int height, int channels);

// What the shell asks of the platform; any hook may be null, and the shell
// then does nothing.
struct EditorUIHooks {
    void (*updateSceneDirty)() = nullptr;
    // path null: ask with a dialog. True when the project opened, or the question or dialog was shown.
    bool (*openProject)(const char* path, bool skipSavePrompt) = nullptr;
    void (*newProject)() = nullptr;
    // A resident image by file name; natural size for -1, -1.
    TextureRecord (*loadTexture)(const char* path, int width, int height) = nullptr;
    void (*savePreferences)(Archive& archive) = nullptr;
    void (*loadPreferences)(Archive& archive) = nullptr;
    void (*playInFullScreenChanged)() = nullptr;
    void (*showFPSChanged)() = nullptr;
    // Either name may be null: nothing to undo or redo.
    void (*undoChanged)(const char* undoName, const char* redoName) = nullptr;
    // Lists the project folder again into the project listing.
    void (*refreshDirectory)() = nullptr;
    // Fills the file's thumbnail record, at once or in a later frame.
    void (*loadThumbnailAsync)(FileDescription& file, int width, int height) = nullptr;
    // A project file's image as a texture fitting width x height (-1, -1: its own size); none on failure.
    TextureRecord (*loadFileTexture)(const FileDescription& file, int width, int height) = nullptr;
    // A screenshot of the stage becomes a new snapshot of the objects snapshot index holds
    // (-1: every object), or the screenshot receiver's; false when the stage could not be captured.
    bool (*captureSnapshot)(int index) = nullptr;
    // A screenshot of the stage becomes snapshot index's new state and picture.
    void (*updateSnapshot)(int index) = nullptr;
    // False without a project; skipSavePrompt: unsaved changes are dropped.
    bool (*newScene)(bool skipSavePrompt) = nullptr;
    // path null: ask with a dialog. False without a project; with
    // skipSavePrompt and a path, true only when the scene opened.
    bool (*openScene)(const char* path, bool skipSavePrompt) = nullptr;
    void (*saveScene)() = nullptr;
    // Writes the open project's file; false without a project or when the write fails.
    bool (*saveProject)() = nullptr;
    // path null: ask with a dialog. With a path, true only when the scene was written there.
    bool (*saveSceneAs)(const char* path) = nullptr;
    // Asks where a new file of the extension (without the dot) goes, starting from the default name;
    // chosen gets the path, unless the question is cancelled.
    void (*createNewFile)(const char* extension, const char* defaultName, void (*chosen)(const char* path)) = nullptr;
    // Quits, after the save question when something is unsaved.
    void (*quit)() = nullptr;
    // An export target by its destination: the staging folder, a package file or a folder.
    void (*exportStaging)(uint64_t targetID) = nullptr;
    void (*exportPackage)(uint64_t targetID) = nullptr;
    void (*exportFolder)(uint64_t targetID) = nullptr;
    // A UI texture of RGBA8 pixels (rows without padding), sampled by the
    // nearest pixel, and its release; none on failure.
    TextureRecord (*createImageTexture)(const uint8_t* pixels, int width, int height) = nullptr;
    void (*releaseImageTexture)(TextureRecord texture) = nullptr;
    // Fills the renderer's frame timings.
    void (*queryPerformanceStats)(PerfStats* stats) = nullptr;
};

// The root of the editor's interface: the 19 static panes, the popup panes,
// the dock space with its layouts, the per-frame string pool and the
// preferences. The client calls BeginFrame, Update and EndFrame once a
// frame, after the engine's frame. The engine reaches it only through the
// callbacks Initialize registers, which go to the last one initialised.
// Main thread only.
class EditorUI {
public:
    static constexpr int kResidentTextureCount = 4;
    static constexpr int kSignedOutTexture = 1; // "mascot_a.png"
    static constexpr int kMascotTexture = 2;  // "mascot_b.png"
    static constexpr int kControllerTexture = 3; // "controller.png"
    static constexpr int kDefaultColourTheme = 2;
    static constexpr size_t kFormatBufferSize = 256;

    EditorUI();
    ~EditorUI();
    EditorUI(const EditorUI&) = delete;
    EditorUI& operator=(const EditorUI&) = delete;

    // Makes the static pane at an index, or null for the shell's own: the
    // panes live above the shell, so the client passes their maker in. At the
    // stage's index it also makes extra players' stages, by identifier.
    using StaticPaneMaker = std::unique_ptr<Pane> (*)(int index, const char* title, uint32_t identifier);

    // The static panes, hooks cleared, the engine's callbacks registered,
    // the first frame's tab selection asked for.
    void Initialize(StaticPaneMaker maker = nullptr);
    // The MCP server the project's settings start; without one they start none.
    void SetMCPServer(std::unique_ptr<MCPServerHost> server) { mMCPServer = std::move(server); }
    void BeginFrame(EditorUIFrameParameters& parameters);
    void Update(EditorUIFrameParameters& parameters);
    void EndFrame();
    // Stops the MCP server, saves the preferences and deletes the static panes.
    void Shutdown();

    EditorUIHooks& Hooks() { return mHooks; }
    ConnectionOverlay& GetConnectionOverlay() { return mConnectionOverlay; }
    Pane* GetStaticPane(int index) const;
    Pane* GetStagePane() const { return GetStaticPane(kStagePane); }

    // A player's stage: the Stage pane (player 0) or a popup stage of player 1 to 3.
    // The Stage when it is hovered (or focused), else the first such popup; null for none.
    Pane* GetPlayerPane(bool hovered) const;
    Pane* GetActivePlayerPane() const { return GetPlayerPane(true); }
    Pane* GetFocusedPlayerPane() const { return GetPlayerPane(false); }
    // The hovered stage's player; -1 over none.
    int GetActivePlayerIndex() const;
    // Where the pointer is in the scene, as the input layer last saw it.
    void SetMouseScenePosition(float x, float y) { mMouseSceneX = x, mMouseSceneY = y; }
    float GetMouseSceneX() const { return mMouseSceneX; }
    float GetMouseSceneY() const { return mMouseSceneY; }
    // Files dropped on the window from the desktop, at a point in UI
    // coordinates: a pane takes them in the frame they arrive, and what no
    // pane took is let go at EndFrame.
    void ReceiveDroppedFiles(std::vector<std::string> files, float x, float y);
    bool HasDroppedFiles() const { return mFilesDropped; }
    const std::vector<std::string>& GetDroppedFiles() const { return mDroppedFiles; }
    float GetDropX() const { return mDropX; }
    float GetDropY() const { return mDropY; }
    void TakeDroppedFiles() { mFilesDropped = false; }

    void NewPopupPane(Pane* pane);
    // Every popup pane of that identifier, in list order, replacing the list's contents.
    void FindPopupPaneByIdentifier(uint32_t identifier, std::vector<Pane*>& panes) const;
    void ClosePopupPane(Pane* pane);
    void CloseAllDynamicPanes();
    const std::vector<Pane*>& GetPopupPanes() const { return mPopupPanes; }

    // False without the hook or when the project did not open.
    bool OpenProject(const char* path, bool skipSavePrompt);
    // The scene at path, the panes told; skipSavePrompt drops unsaved changes
    // unasked. False when it did not open.
    bool OpenScene(const char* path, bool skipSavePrompt);
    // A new untitled scene, the popup panes closed; false without a project.
    bool StartNewScene(bool skipSavePrompt);
    // After a project is loaded or made, and when its MCP setting is
    // toggled: the MCP server stops, then starts on the project's port when
    // the project enables it and the port lies in 1 to 65535.
    void NotifyProjectLoaded();
    void NotifyProjectClosed() { mProjectLoaded = false; }
    bool IsProjectLoaded() const { return mProjectLoaded; }
    // Tells the static panes a scene was opened.
    void SceneWasLoaded();
    // The project-relative file of the edited scene as the client last opened
    // or saved it; empty for a scene never saved. A game's play copy does not change it.
    void SetSceneFile(std::string relativePath) { mSceneFile = std::move(relativePath); }
    const std::string& GetSceneFile() const { return mSceneFile; }
    // The client's dirty mark, unless a game runs.
    void UpdateSceneDirty();
    // The project folder's tree, as the refresh hook last listed it.
    FolderDescription& GetProjectListing() { return mProjectListing; }
    // The listing is refreshed at the next BeginFrame.
    void RefreshDirectory() { mDirectoryRefreshRequested = true; }
    // A project-relative path the Project pane selects and reveals, handed over once.
    void RevealFile(const std::string& relativePath) { mFileToReveal = relativePath; }
    std::string TakeFileToReveal() { return std::exchange(mFileToReveal, std::string()); }
    // A deployment's notice waiting in the engine is shown in the Alert, once.
    void CheckForExportNotice();
    // The renderer's frame timings through the hook; false without the hook or the record.
    bool QueryPerfStats(PerfStats* stats) const;
    // The editor's version, as the About pane shows it.
    static const char* VersionString();
    // Whether the Snapshots pane is open with a snapshot selected that holds the object.
    bool ShouldShowSnapshotVisualStyling(uint64_t objectID) const;
    // Loads the databases of the "Text Database*.txt" files directly in the project folder.
    void LoadTextDatabaseFiles();

    // The scene-capture harness the command line asked for starts, once its
    // project is open; Update steps it first thing each frame.
    void BeginShakedown();
    // Null unless begun.
    Shakedown* GetShakedown() const { return mShakedown.get(); }

    // Once per pass of the client's loop, before the frame: the MCP calls waiting run.
    void UpdateMCPServer();
    bool MCPHasActiveClients() const { return mMCPServer != nullptr && mMCPServer->HasActiveClients(); }
    // The loop's rest: MCP calls that arrive meanwhile run at once; false
    // without a running server, and the caller rests itself.
    bool WaitForMCPCalls(uint64_t nanoseconds);
    // The port the MCP server could not open at its last start; 0 for none.
    int32_t GetMCPUnopenedPort() const { return mMCPServer != nullptr ? mMCPServer->GetUnopenedPort() : 0; }

    // Set while a game started from the editor runs, paused or not.
    void SetPlaying(bool playing) { mPlaying = playing; }
    bool IsPlaying() const { return mPlaying; }
    // The first of the extra players (1 to kPlayerCount - 1) not running; -1 when all are.
    static int FirstFreePlayerInstance();
    // A pane that wants the keyboard this frame says so while it draws.
    void SetPaneCapturesKeyboard() { mPaneCapturesKeyboard = true; }
    // The last names told to the undo hook; null when there are none.
    const char* GetLastUndoName() const { return mLastUndoName.empty() ? nullptr : mLastUndoName.c_str(); }
    const char* GetLastRedoName() const { return mLastRedoName.empty() ? nullptr : mLastRedoName.c_str(); }

    // The next screenshot of the stage goes to callback alone. False when no
    // capture was taken on (no capture hook, no stage image, or a read-back
    // already pending): then callback is never called for it.
    bool RequestScreenshot(ScreenshotReadyCallback callback);
    // The receiver waiting for a screenshot, cleared; null for none.
    ScreenshotReadyCallback TakeScreenshotReceiver();

    void UpdateResidentTextures();
    void LoadThumbnailAsync(FileDescription& file, int width, int height);
    // The file's image at once; no texture without the hook.
    TextureRecord LoadTexture(const FileDescription& file, int width, int height);
    const TextureRecord& GetResidentTexture(int index) const { return mResidentTextures[index]; }

    // Formatted into the per-frame pool, valid until the next Update; "" on failure.
    const char* FormatTemporary(const char* format, ...) __attribute__((format(printf, 2, 3)));
    StringPool& GetStringPool() { return mStringPool; }

    // Layouts: the request is honoured at the next BeginFrame.
    void Window_LayoutDefault() { mLayout.Request(EditorLayout::kApplyDefault); }
    void Window_LayoutSimple() { mLayout.Request(EditorLayout::kApplySimple); }
    EditorLayout& Layout() { return mLayout; }

    // Preferences, in the folder set before Initialize (ends in "/").
    void SetPreferencesDirectory(const std::string& folder) { mPreferencesDirectory = folder; }
    const std::string& GetPreferencesDirectory() const { return mPreferencesDirectory; }
    void InitializePreferences();
    bool LoadPreferences();
    void SavePreferences();

    void ApplyTheme(bool dark);

    // Work that must not run while panes draw (menu commands, answers that
    // load or dispose) runs here, after the frame, in the order queued.
    void Queue(std::function<void()> task) { mQueued.push_back(std::move(task)); }
    void RunQueuedCommands();
    bool HasQueuedCommands() const { return !mQueued.empty(); }

    // Menu commands; a pointer argument is the menu's (a path, a flag), null for the default.
    void File_StartNewProject();
    void File_OpenProject(const char* path);
    void File_OpenScene(const char* path);
    void File_StartNewScene();
    void File_SaveScene();
    // The project file alone, as the import settings' commits write it.
    bool SaveProject();
    // With a path, true only when the scene was written there.
    bool File_SaveSceneAs(const char* path);
    void File_ProjectSettings();
    // A new audio set where the file question puts it, then selected in the Project pane.
    void File_NewAudioSet();
    void File_Quit();
    // In a text field that can undo, the field undoes; otherwise the field lets go and the scene undoes.
    void Edit_UndoLocal();
    void Edit_Redo();
    void Edit_BreakSnippetConnection();
    // In a text field these act on its text; otherwise on the selected objects.
    void Edit_Cut();
    void Edit_Copy();
    void Edit_Paste();
    void Edit_SelectAll();
    void Edit_Duplicate();
    void Edit_FlipHorizontal();
    void Edit_FlipVertical();
    void Edit_BringForward();
    void Edit_SendBackward();
    void Edit_BringToFront();
    void Edit_SendToBack();
    void Edit_CenterPivot();
    void Edit_ResetBounds();
    // A new snapshot of the objects snapshot index holds; null: of every object.
    void Edit_CaptureSnapshot(const int* index);
    // Snapshot index takes the stage's picture and the scene's state; null: the
    // one selected in the Snapshots pane, nothing when none is.
    void Edit_UpdateSnapshot(const int* index);
    // Deletes the snapshot selected in the Snapshots pane.
    void Edit_DeleteSnapshot();
    // The snapshot selected in the Snapshots pane; -1 for none or while the pane is closed.
    int GetSelectedSnapshot() const;
    // Ready-made objects, selected, each one undo step.
    void Add_EmptyObject();
    void Add_ButtonObject();
    void Add_TextBox();
    void Add_Region();
    void Add_ClipView();
    // A new object holding the effect, selected, one undo step.
    void Add_RenderEffect();
    void Add_ParticleEmitter();
    // The component added to every selected object, one undo step.
    void Add_Animation();
    void Add_Clickable();
    void Add_Draggable();
    void Add_EventReceiver();
    void Add_FrameAnimation();
    void Add_Tag();
    void Add_DialogFlow();
    void Add_ActionLibrary();
    void Add_TimeScale();
    void Add_Camera();
    void Add_Path();
    void Add_FollowPath();
    void Add_NavigationSpace();
    void Add_Notes();
    void Add_Focusable();
    void Add_Physics();
    void Add_PhysicsShape();
    void Add_PhysicsConstraint();
    void Add_Network();
    void Add_Outline();
    void Edit_FixBrokenAssetPaths();
    // Plays the scene saved to the local data folder; nothing without that folder.
    void Run_Play();
    void Run_Stop();
    // Starts the first of players 1 to 3 not running on the play scene, in a
    // stage pane of its own; nothing when all three run.
    void Run_AddPlayerInstance();
    void Run_Pause();
    void Run_Advance();
    void Run_PlayInFullScreen(const bool* value);
    void Run_ShowFPS(const bool* value);
    // The text database at an index of GetTextDatabaseList becomes the active
    // one, which the editor shows and a game started from it reads.
    void Run_ActiveTextDB_param(const int* index);
    const std::string& GetActiveTextDatabase() const { return mActiveTextDatabase; }
    // null: the save games are cleared at once; otherwise the Alert asks first.
    void Run_DeleteSaveData(const bool* ask);
    // The export target at an index, through the hook of its destination; nothing without one.
    void File_ExportPackage(const int* index);
    void View_Ruler(const bool* value);
    void View_Grid(const bool* value);
    void View_ZoomTo50();
    void View_RecenterView();
    void View_ZoomTo200();
    // Opens a static pane and focuses its window.
    void Window_Show(int pane);
    void Window_TextDbEditor() { Window_Show(kTextDatabaseEditorPane); }
    void About_AboutKestrine();
    void About_Account();
    // Closes the focused popup pane, else the focused floating window that has a close button.
    void CloseTopPane();
    // The focused floating window with a close button, a modal one too; false when none.
    bool CloseFocusedClosablePane();
    // After the panes: Escape closes the open menu, else the focused closable window;
    // Ctrl+W closes a closable modal window the menu waits behind.
    void MatchClosingKeys(bool typing);
    void CloseAllActionSequences();
    bool IsGridShown() const { return mShowGrid; }
    bool AreRulersShown() const { return mShowRulers; }
    // Where play copies of the scene go; empty: play is not offered.
    void SetLocalDataFolder(const std::string& folder) { mLocalDataFolder = folder; }
    SyntheticKeys& GetSyntheticKeys() { return mSyntheticKeys; }

    // The shared question box: message, first button and the answer's receiver, opened at once.
    void ShowModalDialog(const char* message, const char* button, ModalDialog::Callback callback);
    ModalDialog& GetModalDialog();

    // Where the account's token is kept; null: nowhere, the account lasts one run.
    void SetCredentialStore(CredentialStore* store) { mCredentials = store; }
    CredentialStore* GetCredentialStore() const { return mCredentials; }

    const std::string& GetLastProjectPath() const { return mLastProjectPath; }
    void SetLastProjectPath(const std::string& path) { mLastProjectPath = path; }
    int GetColourTheme() const { return mColourTheme; }
    bool GetPlayInFullScreen() const { return mPlayInFullScreen; }
    bool GetShowFPS() const { return mShowFPS; }

private:
    // Where a play writes the scene it plays, in the local data folder.
    std::string PlayScenePath() const { return mLocalDataFolder + "/playerScene.sne"; }
    friend class EditorPreferences;

    void CreateStaticPanes(StaticPaneMaker maker);
    // The Snapshots pane while it is open; null otherwise.
    SnapshotSelection* OpenSnapshotSelection() const;
    void DrawNoProjectOverlay();
    // The load-progress line across the top while assets load.
    void DrawLoadProgress();
    // Full-screen play begins: which docked panes showed is kept, the stage's tab bar hidden.
    void EnterFullScreenPlay();
    // It ends: those panes come back in front and the tab bar returns.
    void LeaveFullScreenPlay();
    // While the harness runs: the Stage stays in the dock space's central
    // node, which full-screen play spreads over the whole window it captures.
    void KeepStageCentral();
    // Before the panes draw: whether this frame's Ctrl+Z reaches the active
    // text field while it has typing to undo, so that it undoes there alone.
    void NoteTextFieldUndo();
    static void RegisterEngineCallbacks(EditorUI* editor);
    // The engine's callbacks; they act on the registered shell.
    static void EngineNotice();
    static void RequestThumbnail(FileDescription& file, int width, int height);
    static void NewAudioSetCallback(const char* path);
    static void ShowProgressBar(const char* title);
    static void SetProgressStatus(const char* text, float fraction);
    static void HideProgressBar();
    static bool IsTextActive();
    static void RegisterUndoEvent(const char* name);
    static void PauseExecution();

    // First: panes register into it while they draw.
    ConnectionOverlay mConnectionOverlay;
    std::vector<std::unique_ptr<Pane>> mAwaitingDeletion;
    std::unique_ptr<Pane> mStaticPanes[kStaticPaneCount];
    std::unique_ptr<MCPServerHost> mMCPServer;
    std::unique_ptr<Shakedown> mShakedown;
    StaticPaneMaker mPaneMaker = nullptr;
    std::vector<Pane*> mPopupPanes;  // owned
    bool mProjectLoaded = false;
    bool mPlayInFullScreen = true;
    int mFocusedPlayerIndex = 0;  // the player whose stage had focus last
    bool mWasFullScreen = false;  // the last frame was drawn with the full-screen play rules
    // Per static pane: open, docked and visible as full-screen play began.
    bool mFocusMemory[kStaticPaneCount] = {};
    std::string mFocusedBeforeFullScreen;  // the window with the keyboard when full-screen play began
    bool mShowFPS = false;
    bool mSelectLeftmostTabs = false;
    bool mOverlayShown = false;  // the no-project overlay was drawn last frame
    bool mPlaying = false;
    bool mDirectoryRefreshRequested = false;
    std::string mFileToReveal;
    std::string mSceneFile;  // project-relative, empty for a scene never saved
    FolderDescription mProjectListing;
    ScreenshotReadyCallback mScreenshotReady = nullptr;
    float mMouseSceneX = 0.0f;
    float mMouseSceneY = 0.0f;
    std::vector<std::string> mDroppedFiles;
    float mDropX = 0.0f;
    float mDropY = 0.0f;
    bool mFilesDropped = false;
    bool mPaneCapturesKeyboard = false;  // cleared each frame before the panes draw
    uint64_t mSelectionRevision = 0;     // the selection EndFrame last told the panes of
    // Copies: the engine's names are valid only during its call.
    std::string mLastUndoName;
    std::string mLastRedoName;
    EditorUIHooks mHooks;
    CredentialStore* mCredentials = nullptr;
    // The store refused to read the account at start: it is written back as read, the token left in the
    // store, until someone signs in.
    bool mAccountUnread = false;
    uint8_t mUnreadAccountState = 0;
    std::string mUnreadAccountEmail;
    EditorLayout mLayout;
    std::string mPreferencesDirectory;
    std::string mLastProjectPath;
    std::string mLocalDataFolder;
    std::vector<std::function<void()>> mQueued;
    SyntheticKeys mSyntheticKeys;
    // This frame's Ctrl+Z is the active text field's: the queued Undo leaves the scene alone.
    bool mTextFieldTakesUndo = false;
    bool mShowGrid = false;
    bool mShowRulers = false;
    std::string mActiveTextDatabase = "Default";
    int mColourTheme = kDefaultColourTheme;
    TextureRecord mResidentTextures[kResidentTextureCount];
    StringPool mStringPool;
};

} // namespace KS
