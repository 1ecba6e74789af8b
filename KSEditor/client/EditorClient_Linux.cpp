/*
 * Runs the editor: Initialize prepares folders, settings, engine, drawing, UI and project, Update
 * loops over events, agents' calls and frames, and Shutdown takes it apart in an order that
 * matters. The UI and the engine call back through plain function pointers, which find the client
 * through one file-wide pointer. Commands that load or dispose are queued while panes draw and run
 * after the frame. A null window pointer means drawing without a window, and the code that touches
 * SDL's window tests it first. The saved dirty identifier, compared with the engine's current one,
 * decides whether the scene counts as edited.
 */
#include "client/EditorClient_Linux.h"

#include <SDL.h>
#include <imgui.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "KSBuildPaths.h"
#include "api/ExportCommands.h"
#include "api/HostInterface.h"
#include "client/DesktopColorScheme.h"
#include "client/FailureReason.h"
#include "client/EditorFonts.h"
#include "client/LoopWakeUp.h"
#include "client/StartupKeys.h"
#include "client/WindowTitle.h"
#include "core/AtomicFile.h"
#include "graphics/GraphicsDevice.h"
#include "mcpserver/MCPServer.h"
#include "mcpserver/MainThreadDispatch.h"
#include "mcpserver/ToolCatalogue.h"
#include "online/OnlineServiceSettings.h"
#include "platform/ClientCommon_Linux.h"
#include "platform/FileSystem_Linux.h"
#include "platform/FontLocator.h"
#include "platform/HostPlatform.h"
#include "platform/InputSystem_Linux.h"
#include "platform/PngImageWriter.h"
#include "platform/SDLWindowContext.h"
#include "platform/UserFolder.h"
#include "panes/EditorPanes.h"
#include "panes/SnapshotsPane.h"
#include "render/SceneRenderer.h"
#include "shell/BoundedFile.h"
#include "shell/Dock.h"
#include "shell/DockLayoutText.h"
#include "shell/Shakedown.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

// Whether the environment names a display to open a window on.
bool HasDisplay()
{
    // A variable that is set but empty counts as no display.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// These strings are keys in the user's saved settings: renaming one would make the value stored
// under the old name go unread.
constexpr const char* kProjectBookmark = "project bookmark";
constexpr const char* kWindowFrame = "KestrineWindow";
constexpr const char* kHubAddress = "KestrineHub address";
constexpr const char* kLayoutFileName = "layout.ini";

// $variable/Kestrine/, or ~/fallback/Kestrine/ when the variable is unset or
// relative, made private to the user when missing; empty when neither names a folder.
std::string KestrineFolder(const char* variable, const char* fallback)
{
    const std::filesystem::path folder = UserFolder::Kestrine(variable, fallback);
    if (folder.empty()) {
        return {};
    }
    // An existing folder is no error, and the chmod then runs on it as well. A failure is printed
    // and the path still returned, so later reads and writes there fail by themselves.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || ::chmod(folder.c_str(), 0700) != 0) {
        std::fprintf(stderr, "kestrine-editor: cannot make %s: %s\n", folder.c_str(),
                     error ? error.message().c_str() : std::strerror(errno));
    }
    // Callers append a file name directly, hence the closing slash.
    return folder.string() + "/";
}

// Errors are also kept as the reason a failed open gives its alert.
void LogErrorLine(const char* line)
{
    ClientCommon_Linux::KS_Callback_LoggerError(line);
    FailureReason::Record(line);
}

// The client that hooks and static callbacks act on. Initialize sets it before anything can call
// back, and Shutdown clears it last.
EditorClient_Linux* sClient = nullptr;

} // namespace

// Accepts a ".ksp" file or a folder. A folder gives the project file named after it, or else the
// only ".ksp" file it holds. With none or several the result is empty, since picking one would be
// a guess.
std::filesystem::path EditorClient_Linux::ProjectFileOf(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path given = fs::absolute(fs::path(path), error).lexically_normal();
    if (error) {
        return {};
    }
    // A link to nowhere is kept, to be reported missing.
    const auto isFileOrLink = [&error](const fs::path& file) {
        // symlink_status looks at the link itself, so a link whose target is gone still counts
        // here.
        return fs::is_regular_file(file, error) || fs::is_symlink(fs::symlink_status(file, error));
    };
    if (!fs::is_directory(given, error)) {
        return isFileOrLink(given) && given.extension() == ".ksp" ? given : fs::path();
    }
    // A trailing slash leaves the last part empty: "/work/Game/" becomes "/work/Game", which then
    // gives "/work/Game/Game.ksp".
    if (!given.has_filename()) {
        given = given.parent_path();
    }
    fs::path named = given / (given.filename().string() + ".ksp");
    if (isFileOrLink(named)) {
        return named;
    }
    fs::path only;
    int count = 0;
    // The overloads taking an error code do not throw, so an unreadable folder ends the loop
    // instead of the program.
    for (fs::directory_iterator entry(given, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().extension() == ".ksp" && entry->is_regular_file(error)) {
            only = entry->path();
            ++count;
        }
    }
    return count == 1 ? only : fs::path();
}

EditorClient_Linux::EditorClient_Linux() = default;

EditorClient_Linux::~EditorClient_Linux()
{
    Shutdown();
}

// The order matters: the settings file needs the support folder, the UI needs the renderer, and
// opening a project needs thumbnails and panes. False is returned only when there is nothing to
// draw with; a UI that did not start shows up in Update, which then returns false.
bool EditorClient_Linux::Initialize(const EditorClientOptions& options)
{
    mOptions = options;
    sClient = this;
    mSupportDirectory = KestrineFolder("XDG_CONFIG_HOME", ".config");
    mDataDirectory = KestrineFolder("XDG_DATA_HOME", ".local/share");
    mLayoutPath = mSupportDirectory + kLayoutFileName;
    mDefaults = UserDefaults(mSupportDirectory + UserDefaults::kFileName);
    mDefaults.Load();
    UseHubAddressSetting();
    SetLoggerCallbacks(ClientCommon_Linux::KS_Callback_Logger, LogErrorLine);
    HostPlatform::Install();
    gInputSystem->SetRouting(&mRouting);
    mWatcher = std::make_unique<FileWatcher_Linux>(FileWatcher_Linux::Hooks{
        [this] { mEditor.RefreshDirectory(); },
        [this](const std::string& path) {
            // The watcher is made before StartDrawing creates the thumbnails, and Shutdown drops
            // them before the watcher, so this can be null.
            if (mThumbnails != nullptr) {
                mThumbnails->Drop(gFileSystem_Linux.RelativeToProject(path));
            }
            RefreshAsset(path.c_str());
        }},
        mOptions.watchLatencySeconds);
    // A screenshot run advances the engine by the same step each frame, so what it shows does not
    // depend on the machine's speed. StartUI gives the UI the same step.
    SetFixedDelta(mOptions.screenshot.empty() ? 0.0f : float(kFixedDelta));
    SetWindowSize(kWindowWidth, kWindowHeight);
    // The text box tool's font and the other "__Internal/" assets sit beside the programs.
    SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
    if (!StartDrawing()) {
        return false;
    }
    StartUI();
    ReopenProject();
    if (mOptions.shakedown) {
        mEditor.BeginShakedown();
    }
    return true;
}

void EditorClient_Linux::UseHubAddressSetting() const
{
    const std::string address = mDefaults.Get(kHubAddress);
    if (!address.empty() && !OnlineServiceSettings::UseHubBaseAddress(address)) {
        std::fprintf(stderr,
                     "kestrine-editor: '%s' in %s%s is not https://host[:port] (or http://127.0.0.1:port); the "
                     "built-in KestrineHub address is kept\n",
                     kHubAddress, mSupportDirectory.c_str(), UserDefaults::kFileName);
    }
}

// A screenshot draws without a window, and so does a harness run where no display is named;
// otherwise an SDL window is opened. Thumbnails need the renderer's device, so they are made after
// it; cursors, text input and controllers are set up only with a window.
bool EditorClient_Linux::StartDrawing()
{
    std::string error;
    if (!mOptions.screenshot.empty()) {
        // Tested before any frame is drawn, so a path that cannot be written ends the run at once.
        if (!PngImageWriter::CanWrite(mOptions.screenshot, error)) {
            std::fprintf(stderr, "kestrine-editor: the screenshot cannot be written: %s\n", error.c_str());
            return false;
        }
        mRenderer = SceneRenderer::CreateHeadless(kWindowWidth, kWindowHeight, error);
    } else if (mOptions.shakedown && !HasDisplay()) {
        mRenderer = SceneRenderer::CreateHeadless(kWindowWidth, kWindowHeight, error);
    } else {
        const SDLWindowContext::Kind kind =
            mOptions.shakedown ? SDLWindowContext::Kind::kCapture : SDLWindowContext::Kind::kDesktop;
        std::unique_ptr<SDLWindowContext> window =
            SDLWindowContext::Create(WindowTitle::kProgram, kWindowWidth, kWindowHeight, error, kind);
        // Taken before the window moves into the renderer, which owns it from then on. This
        // pointer only borrows it and must be cleared whenever the renderer goes.
        mWindow = window.get();
        if (window != nullptr) {
            mRenderer = SceneRenderer::Create(std::move(window), kWindowWidth, kWindowHeight, error);
        }
    }
    if (mRenderer == nullptr) {
        // The window was handed over to a renderer that did not come about, so the borrowed
        // pointer must not be used again.
        mWindow = nullptr;
        std::fprintf(stderr, "kestrine-editor: nothing to draw with: %s\n", error.c_str());
        return false;
    }
    mThumbnails = std::make_unique<ThumbnailTextures>(mRenderer->GetRenderSystem().GetDevice());
    if (mWindow != nullptr) {
        if (!mOptions.shakedown) {
            RestoreWindowFrame();
        }
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            std::fprintf(stderr, "kestrine-editor: no game controllers: %s\n", SDL_GetError());
        }
        mCursors = std::make_unique<CursorShapes>();
        SDL_StartTextInput();
        SDL_DisplayMode mode{};
        // SDL reports 0 for an unknown refresh rate, which must not reach the division. 60 Hz
        // gives 16666666 nanoseconds a frame.
        if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(mWindow->GetWindow()), &mode) == 0 &&
            mode.refresh_rate > 0) {
            mPacer.SetRefresh(uint64_t(1000000000) / uint64_t(mode.refresh_rate));
        }
    }
    return true;
}

void EditorClient_Linux::RestoreWindowFrame()
{
    int x = 0, y = 0, width = 0, height = 0;
    // Catches anything after the fourth number: "100 80 1280 720" converts four fields and is
    // used, "100 80 1280 720x" converts five and is refused. An empty setting converts none and is
    // refused too.
    char tail = 0;
    const std::string frame = mDefaults.Get(kWindowFrame);
    // A frame of another display or a hand-edited file is left alone when it makes no sense.
    if (std::sscanf(frame.c_str(), "%d %d %d %d%c", &x, &y, &width, &height, &tail) != 4 || width < kMinWindowSide ||
        height < kMinWindowSide || width > kMaxWindowSide || height > kMaxWindowSide) {
        return;
    }
    SDL_SetWindowSize(mWindow->GetWindow(), width, height);
    SDL_SetWindowPosition(mWindow->GetWindow(), x, y);
}

// Writes the four numbers in the order RestoreWindowFrame reads them, separated by single spaces.
// It needs the window, so Shutdown calls it before the renderer is released.
void EditorClient_Linux::StoreWindowFrame()
{
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(mWindow->GetWindow(), &x, &y);
    SDL_GetWindowSize(mWindow->GetWindow(), &width, &height);
    mDefaults.Set(kWindowFrame, std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                                    std::to_string(height));
    mDefaults.Save();
}

// Creates the ImGui context first, then loads the layout, starts the editor with its panes,
// installs the hooks, and last loads fonts, textures and the theme. Hooks come before
// UpdateResidentTextures because the images are loaded through one of them.
void EditorClient_Linux::StartUI()
{
    ImGui_BgFX& ui = g_ImGUIContext;
    // mUIStarted stays false here: Update then refuses to run and Shutdown leaves out the UI's
    // part.
    if (!ui.Initialize(1.0f)) {
        return;
    }
    mUIStarted = true;
    ImGuiEventRouter::MapKeys();
    if (!mOptions.screenshot.empty()) {
        ui.SetFixedDeltaTime(kFixedDelta);
    }
    Dock::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Our own load and save: the file is read bounded and replaced whole.
    io.IniFilename = nullptr;
    if (mWindow != nullptr) {
        // Tells ImGui that its requested cursor is honoured; RunOneFrame passes it to mCursors,
        // which exists only with a window.
        io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    }
    // The sanitized text replaces what was read before its first character is tested, so the text
    // tested is the text ImGui loads. Text that is empty after sanitizing fails the test too.
    std::string layout;
    // What does not begin with an entry's header (random bytes) is kept aside as one that does not read.
    if (BoundedFile::Read(mLayoutPath, kMaxLayoutFileSize, layout) &&
        (layout = Dock::DockLayoutText::Sanitize(layout)).compare(0, 1, "[") == 0) {
        ImGui::LoadIniSettingsFromMemory(layout.data(), layout.size());
    } else {
        BoundedFile::KeepUnreadable(mLayoutPath);
    }
    mEditor.SetPreferencesDirectory(mSupportDirectory);
    mEditor.Initialize(MakeEditorPane);
    WidgetServices::SetEditorUI(&mEditor);
    // A call an agent posts ends the loop's wait for events.
    if (LoopWakeUp::Install()) {
        // The posted event ends SDL's wait in PumpEvents, which then takes it out of the stream
        // before the UI or the engine sees it.
        DispatchQueue::SetWakeUp(LoopWakeUp::Post);
    }
    // No catalogue of tools yet: the server answers initialize and ping.
    mEditor.SetMCPServer(std::make_unique<MCPServer>(mEditor, ToolCatalogue::Register));
    EditorUIHooks& hooks = mEditor.Hooks();
    hooks.loadTexture = LoadResidentTexture;
    hooks.createImageTexture = [](const uint8_t* pixels, int width, int height) {
        TextureRecord texture;
        texture.handle = g_ImGUIContext.CreateImageTexture(pixels, width, height);
        texture.width = width, texture.height = height;
        return texture;
    };
    hooks.releaseImageTexture = [](TextureRecord texture) { g_ImGUIContext.ReleaseImageTexture(texture.handle); };
    hooks.refreshDirectory = [] { sClient->ListProject(); };
    hooks.loadThumbnailAsync = [](FileDescription& file, int width, int height) {
        sClient->mThumbnails->LoadThumbnailAsync(file, width, height);
    };
    hooks.loadFileTexture = [](const FileDescription& file, int width, int height) {
        return sClient->mThumbnails->LoadFileTexture(file, width, height);
    };
    hooks.captureSnapshot = [](int index) {
        return sClient->mSnapshots.Capture(index, sClient->mEditor.TakeScreenshotReceiver(), AskForScreenshot);
    };
    hooks.updateSnapshot = [](int index) { sClient->mSnapshots.Update(index, AskForScreenshot); };
    SnapshotsPane::SetTextureFunctions(
        {[](const uint8_t* rgba, int width, int height) {
             // The pane keeps these functions outside the client, so they check that the client
             // and its thumbnails still exist.
             return sClient != nullptr && sClient->mThumbnails != nullptr
                        ? sClient->mThumbnails->MakeRGBA(rgba, width, height)
                        : TextureRecord();
         },
         [](uint16_t handle) {
             if (sClient != nullptr && sClient->mThumbnails != nullptr) {
                 sClient->mThumbnails->Release(handle);
             }
         }});
    hooks.updateSceneDirty = [] { sClient->UpdateSceneDirty(); };
    hooks.queryPerformanceStats = RenderSystem_Base::QueryPerformanceStatsCallback;
    hooks.undoChanged = [](const char* undoName, const char* redoName) {
        sClient->mMenu.UpdateUndoRedo(undoName, redoName);
    };
    InstallDocumentHooks();
    InstallExportHooks();
    mEditor.SetLocalDataFolder(mDataDirectory);
    mEditor.SetCredentialStore(&mCredentials);
    EditorFonts::Load(ui);
    mEditor.UpdateResidentTextures();
    mEditor.InitializePreferences();
    // Theme 1 is dark and a negative value follows the desktop; other values are light. The watch
    // exists only when following, which is what FollowDesktopColorScheme tests.
    bool dark = mOptions.theme == 1;
    if (mOptions.theme < 0) {
        mColorScheme = std::make_unique<DesktopColorSchemeWatch>(mOptions.colorSchemeReader,
                                                                 mOptions.colorSchemeIntervalSeconds);
        dark = mColorScheme->Start(double(GetTimeInNanoseconds()) * 1e-9);
    }
    ApplyDesktopLook(dark);
}

// Double-click and key repeat settings are read again along with each theme change. With a fixed
// theme they are read only at start.
void EditorClient_Linux::ApplyDesktopLook(bool dark)
{
    DesktopInputTimings::Read().ApplyTo(ImGui::GetIO());
    mEditor.ApplyTheme(dark);
}

void EditorClient_Linux::FollowDesktopColorScheme()
{
    bool dark = false;
    // Uses the same clock, in seconds, as the Start call in StartUI; the watch compares the two
    // times.
    if (mColorScheme != nullptr && mColorScheme->Poll(double(GetTimeInNanoseconds()) * 1e-9, dark)) {
        ApplyDesktopLook(dark);
    }
}

void EditorClient_Linux::InstallDocumentHooks()
{
    // Paths from the menus, panes and tools; null asks with the file dialog.
    EditorUIHooks& hooks = mEditor.Hooks();
    hooks.openProject = [](const char* path, bool skipSavePrompt) {
        // Copied because the save question and the dialog answer in a later frame, when the
        // caller's text may be gone.
        const std::string folder = path != nullptr ? path : "";
        if (skipSavePrompt && !folder.empty()) {
            // Loading at once is the one case that can return the load's own result. The other
            // ways only start a question or dialog, or load without reporting, and return true.
            return sClient->LoadProjectWithPath(folder, false);
        }
        const auto open = [folder] {
            // The cast gives both arms of the conditional the type void, which it needs to
            // compile.
            folder.empty() ? sClient->ShowOpenProjectDialog() : (void)sClient->LoadProjectWithPath(folder, false);
        };
        skipSavePrompt ? open() : sClient->AskToSaveThen(open);
        return true;
    };
    hooks.newProject = [] {
        if (!IsPlayerRunning()) {
            sClient->AskToSaveThen([] { sClient->ShowNewProjectDialog(); });
        }
    };
    hooks.newScene = [](bool skipSavePrompt) {
        if (!sClient->IsProjectOpen()) {
            return false;
        }
        if (IsPlayerRunning()) {
            return true;
        }
        const auto fresh = [] {
            // Without this the new scene would keep the old scene's path, and the next save would
            // write over that file.
            sClient->SetScenePath(std::string());
            NewScene();
            sClient->mEditor.SceneWasLoaded();
        };
        skipSavePrompt ? fresh() : sClient->AskToSaveThen(fresh);
        return true;
    };
    hooks.openScene = [](const char* path, bool skipSavePrompt) {
        if (!sClient->IsProjectOpen()) {
            return false;
        }
        if (IsPlayerRunning()) {
            return true;
        }
        if (path == nullptr) {
            sClient->ShowOpenSceneDialog(skipSavePrompt);
            return true;
        }
        const std::string file = path;
        if (skipSavePrompt) {
            return sClient->OpenSceneFile(file);
        }
        sClient->AskToSaveThen([file] { sClient->OpenSceneFile(file); });
        return true;
    };
    hooks.saveScene = [] { sClient->SaveScene(); };
    hooks.saveProject = [] { return sClient->SaveProjectFile(); };
    hooks.saveSceneAs = [](const char* path) {
        if (path != nullptr) {
            return sClient->SaveSceneAs(path);
        }
        sClient->ShowSaveSceneDialog();
        // The dialog has only been opened, so nothing is saved yet; the save follows when a path
        // is chosen.
        return false;
    };
    hooks.createNewFile = [](const char* extension, const char* defaultName, void (*chosen)(const char* path)) {
        sClient->ShowNewFileDialog(extension, defaultName, chosen);
    };
    hooks.quit = [] { sClient->RequestQuit(); };
}

TextureRecord EditorClient_Linux::LoadResidentTexture(const char* name, int width, int height)
{
    if (sClient == nullptr || sClient->mThumbnails == nullptr) {
        return TextureRecord();
    }
    const TextureRecord texture = sClient->mThumbnails->LoadTexture(std::string(KS_EDITOR_IMAGE_DIR "/") + name, width, height);
    if (texture.handle == kNoTexture) {
        std::fprintf(stderr, "kestrine-editor: the image %s did not load\n", name);
    }
    return texture;
}

// Only places the request. The pixels arrive later in ScreenshotFinished, which passes them to the
// snapshots.
bool EditorClient_Linux::AskForScreenshot()
{
    return sClient->mRenderer->GetRenderSystem().RequestScreenShot(&ScreenshotFinished);
}

void EditorClient_Linux::ScreenshotFinished(ImageReadInstruction_t& image)
{
    // Complete decides whether the image finishes a snapshot; only then is the pane refreshed.
    if (sClient != nullptr && sClient->mSnapshots.Complete(image.data.data(), image.width, image.height)) {
        sClient->mEditor.GetStaticPane(kSnapshotsPane)->Refresh();
    }
}

// A folder given in the options wins, and when it fails the bookmark is not tried instead. The
// bookmark of the last project is used only without one.
void EditorClient_Linux::ReopenProject()
{
    if (!mOptions.projectFolder.empty()) {
        // A harness run does not remember its project, so the user's bookmark stays as it was.
        if (!LoadProjectWithPath(mOptions.projectFolder, !mOptions.shakedown)) {
            std::printf("Unable to load project: %s\n", mOptions.projectFolder.c_str());
            // Update reads this at the end of a screenshot run, which then fails although the
            // image is written.
            mGivenProjectFailed = true;
        }
        return;
    }
    // Alt held at start opens nothing.
    if (mWindow != nullptr && StartupKeys::AltHeld(mWindow->GetWindow())) {
        std::printf("Alt held: no project opened\n");
        return;
    }
    const std::string bookmark = mDefaults.Get(kProjectBookmark);
    if (!bookmark.empty() && !LoadProjectWithPath(bookmark)) {
        std::printf("Unable to load previous project: %s\n", bookmark.c_str());
    }
}

void EditorClient_Linux::ClearStage()
{
    RenderSystem_Base& render = mRenderer->GetRenderSystem();
    // There may be no stage yet, and then there is nothing to clear. The size itself is kept.
    if (const PlayerRenderState* stage = render.GetPlayerRenderState(GetRenderContextID()); stage != nullptr) {
        render.ResizeFrameBuffer(GetRenderContextID(), stage->width, stage->height);
    }
}

// Refusals before LoadProject leave the open project as it is: without a project file the return
// is silent, and a missing file or one outside its folder is told to the user. Once LoadProject
// has failed there is no way back, so the client's state is emptied to match the engine's. On
// success the start scene or a new one is loaded before panes are notified.
bool EditorClient_Linux::LoadProjectWithPath(const std::string& path, bool remember)
{
    const std::filesystem::path projectFile = ProjectFileOf(path);
    // A folder without its project file changes nothing.
    if (projectFile.empty()) {
        return false;
    }
    // The project file lies in its folder, links followed, as its scenes must; a link to nowhere is missing.
    const std::string landing = FileSystem_Base::ResolvedPath(projectFile.string());
    const std::string folder = FileSystem_Base::ResolvedPath(projectFile.parent_path().string());
    if (landing.empty()) {
        Tell("The project file \u201c" + projectFile.string() + "\u201d is missing.");
        return false;
    }
    if (!FileSystem_Base::IsInsideFolder(landing, folder)) {
        Tell("The project file \u201c" + projectFile.string() + "\u201d leads outside its folder \u201c" +
             projectFile.parent_path().string() + "\u201d.");
        return false;
    }
    // Comes after the refusals above, so a path that is turned down does not cost the open project
    // its thumbnails.
    mThumbnails->FreeAll();
    FailureReason::Start();
    if (!LoadProject(projectFile.c_str())) {
        // Nothing half-loaded stays behind, and no save can write over the file.
        DisposeEngine();
        // A new stage picture, as at start: the project that went leaves nothing drawn behind.
        ClearStage();
        mProjectFile.clear();
        SetScenePath(std::string());
        Tell(FailureReason::Explain("The project \u201c" + projectFile.string() + "\u201d could not be opened"));
        gFileSystem->SetProjectDirectory("");
        ListProject();
        mEditor.NotifyProjectClosed();
        return false;
    }
    // Clears the previous project's scene path, so it cannot survive when the start scene is
    // missing or fails to load.
    SetScenePath(std::string());
    ProjectInfo info{};
    GetProjectInfo(&info);
    if (info.firstScene != nullptr && info.firstScene[0] != '\0') {
        const std::filesystem::path scene = (projectFile.parent_path() / info.firstScene).lexically_normal();
        // In "/work/Game" the start scene "Scenes/a.sne" stays as it is and passes, while
        // "../b.sne" becomes "/work/b.sne", gives the relative path "../b.sne" and is refused. An
        // absolute path elsewhere also begins with "..".
        const std::filesystem::path relative = scene.lexically_relative(projectFile.parent_path());
        // A start scene named outside the project folder is not opened.
        if (!relative.empty() && *relative.begin() != ".." && LoadScene(scene.c_str())) {
            WaitForAssetLoads();
            SetScenePath(scene.string());
        }
    }
    // Without a start scene the stage still has a scene to edit and play.
    if (GetCurrentSceneFilePath() == nullptr) {
        NewScene();
        SetScenePath(std::string());
    }
    mProjectFile = projectFile.string();
    // Taken after the scene is loaded or made, so loading does not count as an edit.
    mSavedDirtyIdentifier = GetDirtyIdentifier();
    mSceneEdited = false;
    // ListProject asks the file system for this folder, so it has to be set first.
    gFileSystem->SetProjectDirectory(projectFile.parent_path().string());
    ListProject();
    mWatcher->SubscribeFileSystemChanges(projectFile.parent_path().string());
    mEditor.RefreshDirectory();
    if (remember) {
        mDefaults.Set(kProjectBookmark, projectFile.parent_path().string());
        mDefaults.Save();
    }
    mEditor.NotifyProjectLoaded();
    mEditor.SceneWasLoaded();
    std::printf("Opened project %s\n", mProjectFile.c_str());
    return true;
}

// Returns whether this pass should draw. Without a window it always does; with one, LoopPacer
// decides from focus, visibility and connected agents. Events are handled either way, so an idle
// editor can still quit or wake up.
bool EditorClient_Linux::PumpEvents()
{
    SDL_Event event;
    const bool draw = mWindow == nullptr ||
                      LoopPacer::ShouldDraw((SDL_GetWindowFlags(mWindow->GetWindow()) & SDL_WINDOW_INPUT_FOCUS) != 0,
                                            (SDL_GetWindowFlags(mWindow->GetWindow()) & SDL_WINDOW_HIDDEN) != 0,
                                            (SDL_GetWindowFlags(mWindow->GetWindow()) & SDL_WINDOW_MINIMIZED) != 0,
                                            mEditor.MCPHasActiveClients());
    // Idle: no frame, but events are still waited for, at most a tenth of a second.
    if (!draw && !mEvents.HasHeld() &&
        SDL_WaitEventTimeout(&event, int(LoopPacer::kIdleWaitNanoseconds / 1000000)) != 0) {
        // The wait has taken this event out of SDL's queue; held, it comes back through Next in
        // the loop below.
        mEvents.Hold(event);
    }
    mEvents.BeginFrame();
    while (mEvents.Next(event)) {
        if (LoopWakeUp::Take(event)) {
            continue;
        }
        // Quit requests come first, then the window delegate. Only what the delegate leaves goes
        // to the UI and the engine.
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            RequestQuit();
        } else if (!mDelegate.Handle(event)) {
            ForwardToEngine(event, mUIStarted && mRouter.Route(event));
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys let go elsewhere would stay held.
                gInputSystem->ClearKeys();
                PauseSound();
            } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                ResumeSound();
            }
        }
    }
    return draw;
}

void EditorClient_Linux::ForwardToEngine(const SDL_Event& event, bool consumedByUI)
{
    const bool key = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
    // Key releases pass even when the UI used them: a key pressed for the engine and released over
    // a text field would otherwise stay held there. Presses and text the UI used stop here.
    if (key && consumedByUI && event.type != SDL_KEYUP) {
        return;
    }
    int width = 0, height = 0, drawableWidth = 0, drawableHeight = 0;
    GetWindowMetrics(width, height, drawableWidth, drawableHeight);
    // A drawable 2560 pixels wide in a window of 1280 gives 2. A width of 0 falls back to 1
    // instead of dividing by zero.
    const float pixelScale = width > 0 ? float(drawableWidth) / float(width) : 1.0f;
    gInputSystem_Linux.HandleEvent(event, pixelScale, float(drawableHeight));
}

void EditorClient_Linux::GetWindowMetrics(int& width, int& height, int& pixelWidth, int& pixelHeight) const
{
    // Without a window both sizes stay at the fixed ones the headless renderer was created with.
    width = pixelWidth = kWindowWidth;
    height = pixelHeight = kWindowHeight;
    if (mWindow != nullptr) {
        mWindow->GetWindowSize(width, height);
        mWindow->GetDrawableSize(pixelWidth, pixelHeight);
    }
}

bool EditorClient_Linux::PointerInWindow(float& x, float& y) const
{
    if (mWindow == nullptr) {
        return false;
    }
    // A desktop drag holds the pointer, so the window saw no motion: ask for the pointer itself.
    int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    SDL_GetWindowPosition(mWindow->GetWindow(), &windowX, &windowY);
    // A pointer at 500 with the window at 120 gives 380. The result can be negative or beyond the
    // window when the pointer is outside it.
    x = float(globalX - windowX);
    y = float(globalY - windowY);
    return true;
}

void EditorClient_Linux::HandOverDrop()
{
    WindowDelegate::Drop drop;
    if (!mUIStarted || !mDelegate.TakeDrop(drop)) {
        return;
    }
    // The UI's hover and the scene point under the pointer are then the drop's.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = int(drop.x);
    motion.motion.y = int(drop.y);
    ForwardToEngine(motion, mRouter.Route(motion));
    mEditor.ReceiveDroppedFiles(std::move(drop.files), drop.x, drop.y);
}

// Runs when the window delegate reports a reset. The scale is worked out again from window and
// drawable size, and the pending flag makes the next ApplyResizes set the stage's size again even
// if the pane reports no change.
void EditorClient_Linux::ResetRenderer()
{
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    GetWindowMetrics(width, height, pixelWidth, pixelHeight);
    ++mRendererResets;
    g_ImGUIContext.SetDPIScale(width > 0 ? float(pixelWidth) / float(width) : 1.0f);
    // The engine's window is the stage's image once the Stage pane gave its size.
    if (mStageWidth > 0) {
        SetWindowSize(mStageWidth, mStageHeight);
    } else {
        SetWindowSize(pixelWidth, pixelHeight);
    }
    mResizePending = true;
}

void EditorClient_Linux::ListProject()
{
    FolderDescription& listing = mEditor.GetProjectListing();
    // With no project folder the listing is emptied, which is how a failed load clears the old
    // project's files.
    if (gFileSystem->GetProjectDirectory().empty()) {
        listing.Reset();
    } else {
        gFileSystem->GetDirectoryListing(gFileSystem->GetProjectDirectory(), listing);
    }
    // The counter goes up at each call, so no two listings are handed over under the same number.
    mThumbnails->SetListing(listing, ++mListingGeneration);
}

// RunOneFrame calls this after the frame is submitted, so the stage's image is not replaced while
// the UI is still drawing it. A new size from the pane is kept for later resets.
void EditorClient_Linux::ApplyResizes(const EditorUIFrameParameters& parameters)
{
    if (!parameters.playerResized[0] && !mResizePending) {
        return;
    }
    mResizePending = false;
    if (parameters.playerResized[0]) {
        mStageWidth = parameters.playerWidth[0];
        mStageHeight = parameters.playerHeight[0];
    }
    // Until the pane has given a size there is nothing to apply. The pending flag can be dropped,
    // as the first size arrives with playerResized set.
    if (mStageWidth <= 0 || mStageHeight <= 0) {
        return;
    }
    const int context = GetRenderContextID();
    if (context >= 0) {
        mRenderer->SetImageSize(context, mStageWidth, mStageHeight);
    }
    SetWindowSize(mStageWidth, mStageHeight);
}

void EditorClient_Linux::UpdateSceneDirty()
{
    // Once the export's walk is over, a scene that was clean at its start takes the current
    // identifier as the saved one. Otherwise an identifier moved by the walk would mark it as
    // edited, and closing would ask to save it.
    if (mExportReopensSaved && !IsExportWalkingScenes()) {
        mExportReopensSaved = false;
        mSavedDirtyIdentifier = GetDirtyIdentifier();
    }
    mSceneEdited = IsProjectOpen() && GetDirtyIdentifier() != mSavedDirtyIdentifier;
}

void EditorClient_Linux::UpdateTitle()
{
    // A scene never saved is untitled, as the save question names it, whatever the engine calls it.
    std::string title =
        WindowTitle::Compose(IsProjectOpen(), mScenePath.empty() ? nullptr : GetCurrentSceneFilePath(), mSceneEdited);
    // Runs each frame, so the window system is told only when the text differs.
    if (title == mTitle) {
        return;
    }
    mTitle = std::move(title);
    if (mWindow != nullptr) {
        SDL_SetWindowTitle(mWindow->GetWindow(), mTitle.c_str());
    }
}

// Input is brought up to date before the engine runs, so a frame answers the events just pumped.
// The engine draws the stage into its own frame buffer, and the UI then shows that buffer's
// texture in the Stage pane. What changes sizes, title or layout waits until the frame is
// submitted.
void EditorClient_Linux::RunOneFrame(bool capture)
{
    RenderSystem_Base& render = mRenderer->GetRenderSystem();
    gfx::GraphicsDevice& device = render.GetDevice();
    int width = kWindowWidth, height = kWindowHeight;
    if (mWindow != nullptr) {
        mWindow->GetDrawableSize(width, height);
    }
    render.BeginFrame(false);
    g_ImGUIContext.BeginFrame(width, height, 0);
    if (mWindow != nullptr) {
        gInputSystem_Linux.ReadJoystickState();
    }
    mRouting.SetWindowHeight(float(height));
    gInputSystem->Update();
    ::RunFrame();
    // An empty handle leaves view 0 without a frame buffer of its own before the UI is drawn into
    // it; a capture binds one further down.
    device.SetViewFrameBuffer(0, gfx::FrameBufferHandle());
    EditorUIFrameParameters parameters;
    parameters.originBottomLeft = device.GetCaps().originBottomLeft;
    const PlayerRenderState* stage = render.GetPlayerRenderState(GetRenderContextID());
    if (stage != nullptr && stage->frameBuffer.Valid()) {
        parameters.playerTexture[0] = device.GetTexture(stage->frameBuffer).idx;
    }
    mEditor.BeginFrame(parameters);
    mEditor.Update(parameters);
    mFileDialog.Draw();
    mEditor.EndFrame();
    mThumbnails->HandOver();
    mRouter.DrawComposition();
    if (mCursors != nullptr) {
        mCursors->Apply(ImGui::GetMouseCursor());
    }
    // The UI goes into view 0 before the frame is submitted.
    g_ImGUIContext.EndFrame();
    gfx::FrameBufferHandle target;
    if (capture) {
        // The capture frame draws into a texture that can be read back. It outlives this call, and
        // WriteCapture reads and destroys it.
        target = device.CreateFrameBuffer(uint16_t(width), uint16_t(height), gfx::TextureFormat::RGBA8,
                                          gfx::kSamplerClamp);
        device.SetViewFrameBuffer(0, target);
        mCaptureTarget = target.idx;
    }
    render.EndFrame();
    ApplyResizes(parameters);
    UpdateTitle();
    SaveLayoutIfAsked(false);
}

// Expects a target left by a capture frame, and destroys it whether or not the image was written.
// The result becomes part of the run's result in Update.
bool EditorClient_Linux::WriteCapture()
{
    gfx::GraphicsDevice& device = mRenderer->GetRenderSystem().GetDevice();
    const gfx::FrameBufferHandle target{uint16_t(mCaptureTarget)};
    const int width = kWindowWidth, height = kWindowHeight;
    std::vector<uint8_t> read(size_t(width) * height * 4);
    const uint32_t ready = device.ReadTexture(device.GetTexture(target), read.data());
    bool written = false;
    // 0 means the read was not accepted. Otherwise the pixels count as arrived only once the
    // device has reached the frame that ReadTexture named.
    if (ready != 0 && device.Frame() >= ready) {
        std::vector<uint8_t> rows(read.size());
        const size_t row = size_t(width) * 4;
        for (int y = 0; y < height; ++y) {
            // Where the origin is at the bottom left the rows come upside down: with a height of
            // 4, row 0 is copied from row 3.
            const int from = device.GetCaps().originBottomLeft ? height - 1 - y : y;
            std::memcpy(rows.data() + size_t(y) * row, read.data() + size_t(from) * row, row);
        }
        std::string error;
        written = PngImageWriter::Write(mOptions.screenshot, rows.data(), width, height, error);
        if (!written) {
            std::fprintf(stderr, "kestrine-editor: %s\n", error.c_str());
        }
    }
    device.Destroy(target);
    mCaptureTarget = 0xFFFF;
    return written;
}

// Runs until a quit, the frame limit or the harness's end, and returns whether the run succeeded.
// A pass handles the last drop, events, disk changes and agents' calls before it decides whether
// to draw.
bool EditorClient_Linux::Update()
{
    if (mRenderer == nullptr || !mUIStarted) {
        return false;
    }
    const bool headless = !mOptions.screenshot.empty();
    // A limit of 0 or less means no limit, except for a screenshot, which needs a last frame to
    // capture and so gets a default count.
    const int frames = headless && mOptions.frames <= 0 ? kScreenshotFrames : mOptions.frames;
    const Shakedown* harness = mEditor.GetShakedown();
    for (int frame = 0; !mQuit && (frames <= 0 || frame < frames) && (harness == nullptr || !harness->IsDone());) {
        // A drop seen in the last iteration's events.
        HandOverDrop();
        const bool draw = PumpEvents();
        // A change on disk is drawn at once, resting or not: the Project pane and thumbnails follow it.
        const bool changed = mWatcher->Update();
        // Agents' calls run between frames, also in passes that draw none.
        mEditor.UpdateMCPServer();
        if (!draw && !changed) {
            continue;
        }
        if (mDelegate.TakeReset()) {
            ResetRenderer();
        }
        // Only drawn passes count towards the limit. Counting before drawing makes the last one
        // match: with a limit of 3, the third frame has the number 3 and is the one captured.
        ++frame;
        FollowDesktopColorScheme();
        RunOneFrame(headless && frame == frames);
        // Menu commands and answers: no load or player disposal while panes draw.
        mEditor.RunQueuedCommands();
        // The harness times frames as fast as they come.
        if (mWindow != nullptr && harness == nullptr) {
            // The rest before the next frame runs agents' calls as they arrive.
            const uint64_t sleep = mPacer.AfterSwap(GetTimeInNanoseconds());
            // When the editor reports that it did not wait for calls, the thread sleeps the time
            // itself, so the pace stays the same.
            if (sleep > 0 && !mEditor.WaitForMCPCalls(sleep)) {
                std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
            }
        }
    }
    // A run quit before its end captured nothing it was asked for.
    if (harness != nullptr) {
        return harness->IsDone() && harness->ExitCode() == 0;
    }
    // A screenshot of a project that did not load is still drawn, and the run fails.
    return !headless || (WriteCapture() && !mGivenProjectFailed);
}

// With no ini file name set, ImGui only raises WantSaveIniSettings and leaves both the saving and
// the clearing of the flag to the program. Shutdown passes force to save without being asked.
void EditorClient_Linux::SaveLayoutIfAsked(bool force)
{
    ImGuiIO& io = ImGui::GetIO();
    // A harness run leaves the user's layout as it found it.
    if ((!force && !io.WantSaveIniSettings) || mOptions.shakedown) {
        io.WantSaveIniSettings = false;
        return;
    }
    size_t size = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    // The text belongs to ImGui and is written out at once, before another call can change it.
    if (text != nullptr && !AtomicFile::Replace(BoundedFile::WriteTarget(mLayoutPath).c_str(),
                                                reinterpret_cast<const uint8_t*>(text), size)) {
        std::fprintf(stderr, "kestrine-editor: %s not saved: %s\n", mLayoutPath.c_str(), std::strerror(errno));
    }
    io.WantSaveIniSettings = false;
}

// Also called by the destructor, so a second call must find nothing to do: the UI flag, the window
// pointer and the client pointer are cleared on the way and guard their parts. After a failed
// Initialize it still undoes the steps that were done.
void EditorClient_Linux::Shutdown()
{
    if (mUIStarted) {
        // Before the UI renderer's shutdown takes the ImGui context away.
        SaveLayoutIfAsked(true);
        mEditor.Shutdown();
        DispatchQueue::SetWakeUp(nullptr);
        if (WidgetServices::GetEditorUI() == &mEditor) {
            WidgetServices::SetEditorUI(nullptr);
        }
        g_ImGUIContext.Shutdown();
        mUIStarted = false;
    }
    // Reads the size and position from the live window, which goes away with the renderer below. A
    // harness run leaves the stored frame alone.
    if (mWindow != nullptr && !mOptions.shakedown) {
        StoreWindowFrame();
    }
    // The SDL cursors are freed while the window and its video system still exist.
    mCursors.reset();
    if (mWindow != nullptr) {
        // Before SDL lets go of the devices itself.
        gInputSystem_Linux.Shutdown();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // Its textures go with the render system's device.
    mThumbnails.reset();
    // The render system goes first: its callbacks then do nothing while the engine ends.
    mRenderer.reset();
    mWindow = nullptr;
    // The engine and the platform objects are global, so only the client that Initialize
    // registered may end them. One that was never initialized leaves them untouched.
    if (sClient == this) {
        UninstallExportHooks();
        DisposeEngine();
        HostPlatform::Uninstall();
        SetLoggerCallbacks(nullptr, nullptr);
        FontLocator::Release();
        gInputSystem->SetRouting(nullptr);
        mWatcher.reset();
        gFileSystem->SetProjectDirectory("");
        sClient = nullptr;
    }
}

} // namespace KS
