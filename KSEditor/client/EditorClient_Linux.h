#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "client/CursorShapes.h"
#include "client/DesktopColorScheme.h"
#include "client/EditorMenuState.h"
#include "client/EditorStageRouting.h"
#include "client/FileDialog.h"
#include "client/FrameEventQueue.h"
#include "client/ImGuiEventRouter.h"
#include "client/LoopPacer.h"
#include "client/SecretServiceStore.h"
#include "client/SnapshotRequests.h"
#include "client/ThumbnailTextures.h"
#include "client/UserDefaults.h"
#include "client/WindowDelegate.h"
#include "platform/FileWatcher_Linux.h"
#include "shell/EditorUI.h"

union SDL_Event;

namespace KS {

class SceneRenderer;
struct ImageReadInstruction_t;
class SDLWindowContext;

struct EditorClientOptions {
    std::string projectFolder;  // opened as if chosen in the open dialog; empty: the last project
    std::string screenshot;     // PNG of the whole window after the frames, drawn headless; empty: a window
    int frames = 0;             // 0: until quit (a screenshot run takes kScreenshotFrames)
    int theme = -1;             // -1: the desktop's; 0 light, 1 dark
    // The scene-capture harness runs (Shakedown::Requested): a fixed window
    // presented at once without pacing, or headless where there is no
    // display, on the real clock; the user's settings are left as they were.
    bool shakedown = false;
    // How long the project's watch gathers changes before acting on them.
    double watchLatencySeconds = FileWatcher_Linux::kDefaultLatencySeconds;
    // With the desktop's theme: where its preference is read, and how often again while running.
    DesktopColorSchemeWatch::Reader colorSchemeReader = DesktopColorScheme::PrefersDark;
    double colorSchemeIntervalSeconds = DesktopColorSchemeWatch::kIntervalSeconds;
};

// The editor on Linux: an SDL2 window with an OpenGL 3.3 context (or a
// headless EGL one for screenshots), the engine's host callbacks, the UI
// renderer, the editor shell with its hooks, fonts, preferences and theme,
// the input system feeding the hovered stage, the project's listing and
// its watch, and the run loop. Settings live in $XDG_CONFIG_HOME/Kestrine/, local data
// in $XDG_DATA_HOME/Kestrine/. Main thread only; one at a time.
class EditorClient_Linux {
public:
    static constexpr int kWindowWidth = 1280;
    static constexpr int kWindowHeight = 720;
    static constexpr int kScreenshotFrames = 6;
    static constexpr int kMinWindowSide = 320;
    static constexpr int kMaxWindowSide = 16384;
    static constexpr double kFixedDelta = 1.0 / 60.0;
    static constexpr uint64_t kMaxLayoutFileSize = 4 << 20;

    EditorClient_Linux();
    ~EditorClient_Linux();
    EditorClient_Linux(const EditorClient_Linux&) = delete;
    EditorClient_Linux& operator=(const EditorClient_Linux&) = delete;

    // False, logged, when nothing can be drawn.
    bool Initialize(const EditorClientOptions& options);
    // The run loop: returns once the user quit, the frames ran or the
    // harness is done. False when a screenshot was asked for and not
    // written, or when the harness failed or was quit before its end.
    bool Update();
    void Shutdown();

    // Loads the project of a folder (or its .ksp) and its start scene in the
    // editor root. False when it does not load: a folder without its project
    // file changes nothing; a damaged file leaves no project open, named in an Alert.
    // remember: the folder becomes the "project bookmark" the next start reopens
    // (a choice in the dialog or on the command line, not a path from a tool).
    bool LoadProjectWithPath(const std::string& path, bool remember = true);
    // The project file of a folder (<folder name>.ksp, else its only .ksp) or the file itself; empty when there is none.
    static std::filesystem::path ProjectFileOf(const std::string& path);
    // Quits after the frame: a game stops first, then unsaved work is asked about.
    void RequestQuit();
    bool IsQuitting() const { return mQuit; }
    // Runs then at once with nothing unsaved; otherwise asks to save first.
    // "Save" runs it only once the save succeeded (a scene never saved asks
    // for its file first, and cancelling that drops it); "Cancel" drops it.
    void AskToSaveThen(std::function<void()> then);
    // The project file, then the scene in place; false, with an Alert, when
    // either fails or no project is open, and the work stays unsaved. A scene
    // never saved asks for its file (false until a file is chosen).
    bool SaveScene();
    // The open project's file alone; false, with an Alert, when it fails or no project is open.
    bool SaveProjectFile();
    // The scene takes the path, which must lie inside the project folder once
    // its links are resolved (else an Alert), and is saved there.
    bool SaveSceneAs(const std::string& path);
    // The file dialogs of the menus' flows; each answer arrives after a frame.
    void ShowOpenProjectDialog();
    void ShowNewProjectDialog();
    void ShowOpenSceneDialog(bool skipSavePrompt);
    // then runs once the scene was saved to the file chosen.
    // The file question for a new file of the extension inside the project, starting from the default name.
    void ShowNewFileDialog(const char* extension, const char* defaultName, void (*chosen)(const char* path));
    void ShowSaveSceneDialog(std::function<void()> then = nullptr);
    // then at once with nothing unsaved, else after the save question (AskToSaveThen).
    void ExportWhenSceneSaved(std::function<void()> then);
    // The File menu's exports without the question: a package file chosen in
    // the save dialog, a folder in which the game folder (the title) is made,
    // or the temporary folder.
    void DoPackageExport(uint64_t targetID);
    void DoFolderExport(uint64_t targetID);
    // The engine's export into the destination, the scene's saved state kept across its walk.
    void StartExport(const std::string& destination, uint64_t targetID);
    void DoStagingExport(uint64_t targetID);
    // Makes the game folder, the title inside the chosen one, with the folders
    // above it, and exports there; false, logged and in the Alert, when it cannot be made.
    bool ExportIntoGameFolder(const std::string& chosenFolder, uint64_t targetID);
    // A new project saved into the folder and opened; refused, with an Alert,
    // where the folder already holds its project file.
    bool NewProjectInFolder(const std::string& folder);
    // Loads the scene file into the editor; false, with an Alert, when it does
    // not load or lies outside the project folder.
    bool OpenSceneFile(const std::string& path);
    // The scene's file; empty for a scene never saved.
    const std::string& GetScenePath() const { return mScenePath; }
    bool HasUnsavedChanges() const;

    EditorUI& GetEditor() { return mEditor; }
    FileDialog& GetFileDialog() { return mFileDialog; }
    // Null before anything can be drawn.
    ThumbnailTextures* GetThumbnails() { return mThumbnails.get(); }
    // Counts the project listings made: a listing replaced the records of the one before.
    uint64_t GetListingGeneration() const { return mListingGeneration; }
    const std::string& GetApplicationSupportDirectory() const { return mSupportDirectory; }
    bool IsProjectOpen() const { return !mProjectFile.empty(); }
    const std::string& GetProjectFile() const { return mProjectFile; }
    // The client's own settings ("project bookmark").
    const UserDefaults& GetUserDefaults() const { return mDefaults; }
    SnapshotRequests& GetSnapshotRequests() { return mSnapshots; }
    // The undo and redo items as the menus show them.
    const EditorMenuState& GetMenuState() const { return mMenu; }
    // True while the scene differs from what was last saved or loaded.
    bool IsSceneEdited() const { return mSceneEdited; }
    const std::string& GetWindowTitle() const { return mTitle; }
    // Counts the times the renderer took the window's size and scale again.
    uint64_t GetRendererResets() const { return mRendererResets; }

private:
    // The account and publishing service's address from user-defaults, when one is set and safe.
    void UseHubAddressSetting() const;
    bool StartDrawing();
    // The window's place and size as the last run left them ("KestrineWindow").
    void RestoreWindowFrame();
    void StoreWindowFrame();
    void StartUI();
    void ReopenProject();
    void RunOneFrame(bool capture);
    bool PumpEvents();
    // The window's size in points and in pixels; the headless image's without a window.
    void GetWindowMetrics(int& width, int& height, int& pixelWidth, int& pixelHeight) const;
    // Where the pointer is over the window now, in points; false without a window.
    bool PointerInWindow(float& x, float& y) const;
    // The last drop's files to the UI, the pointer moved to where they fell.
    void HandOverDrop();
    // The window's new size and scale to the UI and the engine; the stage's
    // image follows after the frame.
    void ResetRenderer();
    // Mouse and controllers always, keys unless the UI took them (releases always).
    void ForwardToEngine(const SDL_Event& event, bool consumedByUI);
    void ListProject();
    void SaveLayoutIfAsked(bool force);
    bool WriteCapture();
    void ApplyResizes(const EditorUIFrameParameters& parameters);
    void UpdateSceneDirty();
    void UpdateTitle();
    void InstallDocumentHooks();
    // The export hooks, and the engine's standalone build and signing identities.
    void InstallExportHooks();
    void UninstallExportHooks();
    // Where the export dialogs start: beside the project folder.
    std::string ExportDialogFolder() const;
    // The scene's file (empty for none), also as the shell's project-relative scene file.
    void SetScenePath(const std::string& path);
    // The theme, light or dark, and the desktop's input timings on the UI.
    void ApplyDesktopLook(bool dark);
    // Between frames: the desktop's colour scheme changed, the theme follows.
    void FollowDesktopColorScheme();
    void RecordSaved();
    // The saved scene, then then; a scene never saved asks for its file first.
    void SaveSceneThen(const std::function<void()>& then);
    // The path inside the open project folder, links resolved; empty, with
    // an Alert naming it, for one outside or without a project.
    std::string InsideProject(const std::string& path);
    std::string ProjectFolder() const;
    // A scene file in the project, the listing starting beside the open scene.
    FileDialog::Request SceneDialog(FileDialog::Mode mode, const char* message) const;
    // Says why in the Alert; the message names the file.
    void Tell(const std::string& message);
    // The stage's picture made anew, empty as at start.
    void ClearStage();

    static TextureRecord LoadResidentTexture(const char* name, int width, int height);
    // Asks the render system for a screenshot of the stage.
    static bool AskForScreenshot();
    static void ScreenshotFinished(ImageReadInstruction_t& image);

    EditorClientOptions mOptions;
    SecretServiceStore mCredentials;
    EditorUI mEditor;
    std::unique_ptr<SceneRenderer> mRenderer;
    SDLWindowContext* mWindow = nullptr;  // owned by mRenderer; null headless
    ImGuiEventRouter mRouter;
    FrameEventQueue mEvents;
    std::unique_ptr<CursorShapes> mCursors;  // with a window only
    EditorStageRouting mRouting{mEditor};
    std::unique_ptr<FileWatcher_Linux> mWatcher;
    std::unique_ptr<ThumbnailTextures> mThumbnails;  // with the renderer
    SnapshotRequests mSnapshots;
    uint64_t mListingGeneration = 0;  // counts the project listings made
    LoopPacer mPacer;
    std::unique_ptr<DesktopColorSchemeWatch> mColorScheme;  // with the desktop's theme only
    WindowDelegate mDelegate{[this](float& x, float& y) { return PointerInWindow(x, y); }};
    bool mResizePending = false;  // the stage's image takes its size after the frame
    uint64_t mRendererResets = 0;
    UserDefaults mDefaults{""};
    EditorMenuState mMenu;
    FileDialog mFileDialog{mEditor};
    int32_t mSavedDirtyIdentifier = 0;  // at the last save or project load
    // An export's walk reopens the scene from its file with no steps: saved before it, saved after.
    bool mExportReopensSaved = false;
    bool mSceneEdited = false;
    std::string mTitle;
    std::string mSupportDirectory;  // ends in "/"
    std::string mDataDirectory;
    std::string mLayoutPath;
    std::string mProjectFile;  // empty while no project is open
    std::string mScenePath;    // absolute; empty for a scene never saved
    bool mQuit = false;
    bool mGivenProjectFailed = false;  // the project of the command line did not load
    bool mUIStarted = false;
    int mStageWidth = 0;   // the stage image's size, framebuffer pixels
    int mStageHeight = 0;
    uint32_t mCaptureTarget = 0xFFFF;  // frame buffer of the screenshot frame
};

} // namespace KS
