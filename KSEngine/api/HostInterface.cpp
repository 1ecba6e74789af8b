/*
 * Gives the host plain C functions for running the engine: loading projects, scenes and game
 * packages, stepping frames, passing input and reading state. Engine calls mostly look up a
 * manager on the current root, so the pool pushed last decides which root, editor or game, a call
 * reaches. Without that root or manager a call does nothing or returns a neutral value. A
 * standalone game keeps its pool pushed from LoadGamePackage until its disposal, while
 * StartPlayerInstance pushes one just for its scene load. The callback setters at the end store
 * into HostCallbacks and need no root.
 */
#include "api/HostInterface.h"

#include <algorithm>

#include "core/HostCallbacks.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "assets/AssetDatabase.h"
#include "project/Project.h"
#include "project/SaveGameManager.h"
#include "app/AppRoot.h"
#include "core/RootServices.h"
#include "core/DebugManager.h"
#include "core/JobManager.h"
#include "core/PackageStorage.h"
#include "input/CameraManager.h"
#include "input/Device.h"
#include "app/FrameDriver.h"
#include "input/InputManager.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "audio/SoundManager.h"
#include "core/TimeManager.h"
#include "core/StringObject.h"
#include "data/TextDatabaseManager.h"
#include "online/AccountManager.h"
#include "online/AnalyticsManager.h"
#include "render/RenderContext.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"

namespace {

// The named manager of the current root; null when there is no current root or
// the root has no such manager.
template <typename T>
KS::Handle<T> CurrentManager()
{
    // Looked up afresh on each call, because LoadProject, LoadGamePackage and the dispose
    // functions replace the current root or its pool between host calls.
    return KS::RootServices::Current().Get<T>();
}

// Runs use on the current root's manager of class T; a host call without one does nothing.
template <typename T, typename Use>
void WithManager(Use use)
{
    // The handle is held while use runs, and use finishes before this returns, so the callers'
    // lambdas may capture their parameters by reference.
    KS::Handle<T> manager = CurrentManager<T>();
    if (manager.Valid()) {
        use(*manager);
    }
}

// The current root's current scene; null when there is none.
KS::Handle<KS::Scene> CurrentScene()
{
    // The current root can have a scene manager and still have no current scene, so callers test
    // the returned handle as well.
    KS::Handle<KS::SceneManager> sceneManager = CurrentManager<KS::SceneManager>();
    return sceneManager.Valid() ? sceneManager->GetCurrentScene() : KS::Handle<KS::Scene>();
}

// The host may pass null for an output it does not want.
template <typename T>
void WritePair(T* first, T* second, T firstValue, T secondValue)
{
    // Each output is tested by itself, so a host asking just for a height still gets it when the
    // width pointer is null.
    if (first != nullptr) {
        *first = firstValue;
    }
    if (second != nullptr) {
        *second = secondValue;
    }
}

// The returned pointer is borrowed from the string object and holds while that object lives
// unchanged. The host must copy text it wants to keep past the next load or dispose.
const char* TextOrNull(const KS::Handle<KS::StringObject>& text)
{
    return text.Valid() ? text->CString() : nullptr;
}

// The pool a standalone game keeps pushed as the current root; 0 while none plays.
int32_t sGamePackagePool = 0;

// A path inside the package, looked up through the package's storage and not on disk.
constexpr const char* kPackagedProjectFile = "project.ksp";

// Undoes the push made by LoadGamePackage. The pop takes whichever pool is on top, so any later
// push must already have been popped. Zeroing the variable makes a second call harmless and lets
// another package be loaded.
void EndGamePackage()
{
    if (sGamePackagePool != 0) {
        KS::PopCurrentPool();
        sGamePackagePool = 0;
    }
}

} // namespace

extern "C" {

// Replaces the whole editor root instead of loading into the existing one. A null path is refused
// before anything is touched; past that check the old editor root is deleted even if the new
// project then fails to load. Only the account is carried across. The result is that of
// Project::Load.
bool LoadProject(const char* projectFilePath)
{
    if (projectFilePath == nullptr) {
        KS_ERROR("LoadProject: no project file path");
        return false;
    }
    KS::LogEventEditorOnly("Project_load");

    // The account outlives the editor root that is rebuilt below.
    KS::AccountManager::AccountInfo account;
    // Stays false when there was no previous root or no account manager, so a blank account is not
    // written over the new root's own.
    bool keepAccount = false;
    KS::Handle<KS::AppRoot> previous = KS::GetAppRoot();
    if (previous.Valid()) {
        if (previous->Get<KS::AccountManager>().Valid()) {
            account = previous->Get<KS::AccountManager>()->GetAccountInfo();
            keepAccount = true;
        }
        if (previous->Get<KS::TextDatabaseManager>().Valid()) {
            previous->Get<KS::TextDatabaseManager>()->ResetAllTextDBs();
        }
    }
    // Lets go of this function's own hold first, so the handle does not keep the old root in use
    // while it is deleted.
    previous.Clear();
    KS::AppRoot::DeleteInstance(0);

    // The seed has a resolution of one second: two loads within the same second start the same
    // random sequence.
    std::srand(unsigned(std::time(nullptr)));

    // With the editor root gone and no pool pushed this builds a new editor root,
    // unless play-mode instance 0 runs.
    KS::Handle<KS::AppRoot> root = KS::GetAppRoot();
    if (!root.Valid() || !root->Get<KS::Project>().Valid()) {
        KS_ERROR("LoadProject: no root to load %s into", projectFilePath);
        return false;
    }
    // Relative asset paths resolve against the project file's folder; a bare file name has none.
    const char* fileName = KS::FileNameFromPath(projectFilePath);
    // A name that starts at the path's first character means there is no folder part, and the root
    // folder is left as it was. For "/games/a/demo.ksp" the name starts at offset 9, so the root
    // folder becomes "/games/a/", trailing slash included. This comes before Load, so that paths
    // met while loading can already resolve.
    if (fileName != projectFilePath && root->Get<KS::AssetDatabase>().Valid()) {
        root->Get<KS::AssetDatabase>()->mRootFolder.assign(projectFilePath, size_t(fileName - projectFilePath));
    }
    bool loaded = root->Get<KS::Project>()->Load(projectFilePath, root->GetStorage());

    // A player root connects to its platform, any other root gets the saved account back. Both
    // happen whether or not the project loaded.
    if (root->GetMode() == KS::AppRoot::kModePlayer) {
        if (root->Get<KS::Platform>().Valid()) {
            root->Get<KS::Platform>()->Connect();
        }
    } else if (keepAccount && root->Get<KS::AccountManager>().Valid()) {
        root->Get<KS::AccountManager>()->SetAccountInfo(account);
    }
    return loaded;
}

// Loads the scene into the current root, so the caller must have the right pool pushed. On every
// failure it returns before constructing or selecting, and the camera is left alone.
bool LoadScene(const char* sceneFilePath)
{
    KS::LogEventEditorOnly("Load_scene");
    KS::Handle<KS::SceneManager> sceneManager = CurrentManager<KS::SceneManager>();
    if (!sceneManager.Valid()) {
        // A null path is replaced by an empty text, since printing null through %s is undefined.
        KS_ERROR("LoadScene: no scene manager to load %s", sceneFilePath != nullptr ? sceneFilePath : "");
        return false;
    }
    KS::Handle<KS::SceneAsset> asset = sceneManager->PreloadScene(sceneFilePath, true);
    if (!asset.Valid()) {
        return false;
    }
    // A file that could not be read or decoded is no scene: the current one stays.
    if (!asset->Loaded()) {
        KS_ERROR("LoadScene: %s could not be loaded", sceneFilePath);
        return false;
    }
    // The scene is constructed before it is selected, and the zoom and pan are reset last, so the
    // view set up for the previous scene does not carry over.
    sceneManager->ConstructScene(asset);
    sceneManager->SelectScene(asset);
    WithManager<KS::CameraManager>([](KS::CameraManager& camera) {
        camera.ResetZoom();
        camera.ResetPan();
    });
    return true;
}

void RunFrame(void)
{
    KS::FrameDriver::RunFrame();
}

void DisposeEngine(void)
{
    KS::Handle<KS::AppRoot> root = KS::GetAppRoot();
    if (!root.Valid()) {
        return;
    }
    // The pool number is read while the handle is still valid; once the handle is cleared it is
    // all that identifies the instance to delete.
    int32_t pool = root->GetPool();
    root.Clear();
    KS::AppRoot::DeleteInstance(pool);
}

ProjectInfo* GetProjectInfo(ProjectInfo* info)
{
    KS::Handle<KS::Project> project = CurrentManager<KS::Project>();
    if (info == nullptr || !project.Valid()) {
        return info;
    }
    info->title = TextOrNull(project->mTitle);
    info->company = TextOrNull(project->mCompany);
    info->copyright = TextOrNull(project->mCopyright);
    info->firstScene = project->GetStartScenePath();
    info->originLocation = project->mOriginLocation;
    info->resizeBehavior = project->mResizeBehavior;
    info->reserved = 0;
    info->rulerUnits = project->mRulerUnits;
    info->gridUnits = project->mGridUnits;
    info->antiAliasing = project->mAntiAliasing;
    info->analyticsEnabled = project->mAnalyticsEnabled != 0;
    return info;
}

float GetSecondsSinceStart(void)
{
    KS::Handle<KS::TimeManager> timeManager = CurrentManager<KS::TimeManager>();
    return timeManager.Valid() ? timeManager->SecondsSinceStart() : 0.0f;
}

uint64_t GetTimeInNanoseconds(void)
{
    return KS::TimeManager::Nanoseconds();
}

void SetFixedDelta(float seconds)
{
    WithManager<KS::TimeManager>([&](KS::TimeManager& timeManager) {
        timeManager.SetFixedDelta(seconds);
    });
}

// Set on the class and not on a root's manager, so it can be called before any project is loaded.
void SetInternalAssetDirectoryPath(const char* directoryPath)
{
    KS::AssetDatabase::SetInternalAssetDirectory(directoryPath);
}

void SetSaveGamePath(const char* directoryPath)
{
    KS::Handle<KS::SaveGameManager> saveGames = CurrentManager<KS::SaveGameManager>();
    if (saveGames.Valid() && directoryPath != nullptr) {
        saveGames->SetSaveGamePath(directoryPath);
    }
}

// With no current scene the request is dropped; it is not remembered for a scene loaded later.
void EnableDebugTools(bool enabled)
{
    KS::Handle<KS::Scene> scene = CurrentScene();
    if (scene.Valid()) {
        scene->SetDebugToolsEnabled(enabled);
    }
}

int GetCurrentSceneObjectCount(void)
{
    KS::Handle<KS::Scene> scene = CurrentScene();
    if (!scene.Valid()) {
        return 0;
    }
    // The editor's handles and guides are no objects of the scene's.
    const auto& objects = scene->GetObjects();
    // Counts the objects marked as saved: with 12 objects of which 3 are unsaved editor helpers
    // the result is 9.
    return int(std::count_if(objects.begin(), objects.end(),
                             [](const KS::Handle<KS::GameObject>& object) { return object->GetSaved(); }));
}

// Null when there is no scene manager or no current scene. The scene is tested before its asset is
// asked for the path.
const char* GetCurrentSceneFilePath(void)
{
    KS::Handle<KS::SceneManager> sceneManager = CurrentManager<KS::SceneManager>();
    if (!sceneManager.Valid() || !sceneManager->GetCurrentScene().Valid()) {
        return nullptr;
    }
    return sceneManager->GetCurrentSceneAsset()->GetPath();
}

// Blocks the calling thread until the asset database reports no loading in progress. There is no
// overall time limit, and it returns at once when the asset database or the job manager is absent.
void WaitForAssetLoads(void)
{
    KS::Handle<KS::AssetDatabase> database = CurrentManager<KS::AssetDatabase>();
    KS::Handle<KS::JobManager> jobs = CurrentManager<KS::JobManager>();
    if (!database.Valid() || !jobs.Valid()) {
        return;
    }
    while (database->LoadingInProgress()) {
        // Read before Update, so that progress made during the update already differs from this
        // count when the wait below compares it. Read afterwards, such progress could go unnoticed
        // and cost a full wait.
        const uint64_t progress = jobs->GetProgressCount();
        // Without workers the loads advance only in these steps; with them,
        // the steps take the decoders' notifications as a frame would.
        jobs->Update();
        // Tested again because Update may have finished the last load; without this the function
        // could sleep up to 5 ms for nothing.
        if (database->LoadingInProgress()) {
            // Woken as a worker finishes a load's job or hands one to this
            // thread; the bound covers a load that advances without either.
            jobs->WaitForProgress(progress, std::chrono::milliseconds(5));
        }
    }
}

// 0 can mean no failures or no asset database. Loads still in progress can raise the count, so
// call WaitForAssetLoads first for a settled number.
int GetFailedAssetLoadCount(void)
{
    KS::Handle<KS::AssetDatabase> database = CurrentManager<KS::AssetDatabase>();
    return database.Valid() ? int(database->GetFailedReadCount()) : 0;
}

// The id is the pool number of the current root's render context; -1 stands for none, since 0 is a
// pool in use.
int GetRenderContextID(void)
{
    KS::Handle<KS::RenderContext> context = CurrentManager<KS::RenderContext>();
    return context.Valid() ? int(context->GetPool()) : -1;
}

// Starts a standalone game in player instance 0 and leaves it as the current root. One package can
// run at a time; DisposePlayerInstance(0) ends it. On success the project is loaded but no scene
// has been, which is left to the host.
bool LoadGamePackage(const char* packagePath)
{
    if (packagePath == nullptr || packagePath[0] == '\0') {
        KS_ERROR("LoadGamePackage: no package path");
        return false;
    }
    const int32_t pool = KS::GetPlayerPool(0);
    // A pool of 0 or below is refused because 0 in sGamePackagePool means that no game plays, so
    // such a pool could not be told from none.
    if (pool <= 0 || sGamePackagePool != 0 || KS::AppRoot::IsInstanceValid(pool)) {
        KS_ERROR("LoadGamePackage: a game already runs; %s is not opened", packagePath);
        return false;
    }
    KS::Handle<KS::AppRoot> root = KS::GetPlayerRoot(true, 0);
    KS::Handle<KS::PackageStorage> package = KS::HandleCast<KS::PackageStorage>(root->GetStorage());
    if (!package->AddSourcePackage(packagePath)) {
        KS_ERROR("LoadGamePackage: %s is no game data package", packagePath);
        // Nothing has been pushed yet, so deleting the instance is enough here, unlike in the
        // later failure.
        root.Clear();
        KS::AppRoot::DeleteInstance(pool);
        return false;
    }
    // Kept pushed: the game is the current root, and an editor root beside it is left alone.
    KS::PushCurrentPool(pool);
    // Set before the project loads, because DisposePlayerInstance compares against it to decide
    // whether the pushed pool must be popped.
    sGamePackagePool = pool;
    std::srand(unsigned(std::time(nullptr)));
    // The existence test comes first, so Load is not attempted on a package that has no project
    // file.
    if (!package->Exists(kPackagedProjectFile) || !root->Get<KS::Project>()->Load(kPackagedProjectFile, package)) {
        KS_ERROR("LoadGamePackage: %s holds no project that loads", packagePath);
        root.Clear();
        DisposePlayerInstance(0);
        return false;
    }
    if (root->Get<KS::Platform>().Valid()) {
        root->Get<KS::Platform>()->Connect();
    }
    return true;
}

// Creates the play-mode instance if needed and loads the scene into it, while the caller's current
// root is the same before and after.
void StartPlayerInstance(int instance, const char* sceneFilePath)
{
    KS::Handle<KS::AppRoot> root = KS::GetEditorPlayerRoot(true, instance);
    if (!root.Valid()) {
        KS_ERROR("StartPlayerInstance: no play-mode instance %d (is a project loaded?)", instance);
        return;
    }
    if (root->Get<KS::RenderContext>().Valid()) {
        root->Get<KS::RenderContext>()->Reset();
    }
    // The play copy lives in the editor's data folder, outside the project:
    // every instance reads it because the editor wrote it, as a file the user picked.
    if (root->Get<KS::AssetDatabase>().Valid()) {
        root->Get<KS::AssetDatabase>()->TrustExternalPath(sceneFilePath);
    }
    // LoadScene works on the current root, so this instance's pool is pushed around the call and
    // popped whether or not the scene loads. Without the push the scene would go into the root
    // that was current before.
    KS::PushCurrentPool(root->GetPool());
    root.Clear();
    LoadScene(sceneFilePath);
    KS::PopCurrentPool();
}

// Ends a play-mode instance or the standalone game. The root is looked up without creating it, so
// an instance that does not run is left alone. The order matters: sounds stop, jobs drain, the
// root is deleted, and last the game's pool is popped if this was the packaged game.
void DisposePlayerInstance(int instance)
{
    KS::LogEventEditorOnly("Player_dispose");
    KS::Handle<KS::AppRoot> root = KS::GetEditorPlayerRoot(false, instance);
    if (!root.Valid()) {
        return;
    }
    int32_t pool = root->GetPool();
    if (root->Get<KS::SoundManager>().Valid()) {
        root->Get<KS::SoundManager>()->StopAll();
    }
    // Before the root goes, so no worker finishes into a released root or
    // drops the last hold on what the root owned.
    if (root->Get<KS::JobManager>().Valid()) {
        root->Get<KS::JobManager>()->DrainPool(pool);
    }
    root.Clear();
    KS::AppRoot::DeleteInstance(pool);
    if (pool == sGamePackagePool) {
        EndGamePackage();
    }
}

// True means that the name was handed to the debug manager; it does not report whether a file
// could be opened.
bool SetDebugLogFile(const char* basePath)
{
    KS::Handle<KS::DebugManager> debug = CurrentManager<KS::DebugManager>();
    if (basePath == nullptr || !debug.Valid()) {
        return false;
    }
    debug->SetDebugFileName(basePath);
    return true;
}

// False leaves the record untouched. A log path is required, while the index path may be missing
// and then reads as null.
bool GetDebugLogInfo(DebugLogInfo* info)
{
    KS::Handle<KS::DebugManager> debug = CurrentManager<KS::DebugManager>();
    if (info == nullptr || !debug.Valid() || !debug->GetLogPath().Valid()) {
        return false;
    }
    info->logPath = debug->GetLogPath()->CString();
    info->indexPath = TextOrNull(debug->GetIndexPath());
    info->lineCount = debug->GetTotalLogCount();
    return true;
}

void ResetGraphicsContext(void)
{
    WithManager<KS::RenderContext>([&](KS::RenderContext& context) {
        context.Reset();
    });
}

void PauseSound(void)
{
    WithManager<KS::SoundManager>([&](KS::SoundManager& sound) {
        sound.PauseAllSound();
    });
}

void ResumeSound(void)
{
    WithManager<KS::SoundManager>([&](KS::SoundManager& sound) {
        sound.ResumeAllSound();
    });
}

void OpenURL(const char* address)
{
    KS::LogEventEditorOnly("Open_URL");
    WithManager<KS::Device>([&](KS::Device& device) {
        device.OpenURL(address);
    });
}

void SetWindowSize(int width, int height)
{
    WithManager<KS::Device>([&](KS::Device& device) {
        device.SetWindowSize({float(width), float(height)});
    });
}

// Fractions are cut off, so a width of 1279.9 is reported as 1279. Without a device the outputs
// are not written, so the host should initialise them.
void GetWindowSize(int* width, int* height)
{
    WithManager<KS::Device>([&](KS::Device& device) {
        KS::Vector2 size = device.GetWindowSize();
        WritePair(width, height, int(size.x), int(size.y));
    });
}

// This is the project's stage size, not the window's; it does not change as the window is resized
// through SetWindowSize.
void GetViewportSize(int* width, int* height)
{
    WithManager<KS::Project>([&](KS::Project& project) {
        WritePair(width, height, int(project.mStageWidth), int(project.mStageHeight));
    });
}

void GetViewportScaleAndOffset(float* scaleX, float* scaleY, float* offsetX, float* offsetY)
{
    WithManager<KS::Device>([&](KS::Device& device) {
        KS::Vector2 scale;
        KS::Vector2 offset;
        device.GetViewportScaleAndOffset(scale, offset);
        WritePair(scaleX, scaleY, scale.x, scale.y);
        WritePair(offsetX, offsetY, offset.x, offset.y);
    });
}

void GetViewportSides(float* left, float* top, float* right, float* bottom)
{
    WithManager<KS::Device>([&](KS::Device& device) {
        KS::Vector2 bottomLeft = device.GetViewportBottomLeft();
        KS::Vector2 topRight = device.GetViewportTopRight();
        // The corners are written crosswise to the parameter order left, top, right, bottom. With
        // a bottom left of (0, 0) and a top right of (1920, 1080) the host gets left 0, top 1080,
        // right 1920 and bottom 0.
        WritePair(left, bottom, bottomLeft.x, bottomLeft.y);
        WritePair(right, top, topRight.x, topRight.y);
    });
}

// The conversion belongs to the current root's camera, so the same pixel can give different
// positions in the editor and in a game.
void ViewportPixelsToWorld(float x, float y, float* worldX, float* worldY)
{
    WithManager<KS::CameraManager>([&](KS::CameraManager& camera) {
        KS::Vector2 world = camera.WindowSpaceToStageSpace({x, y});
        WritePair(worldX, worldY, world.x, world.y);
    });
}

// Like the other input calls below, this goes to the current root's input manager; while a
// packaged game is pushed, the game receives it and not an editor root beside it.
void MouseDownEvent(float x, float y, int button)
{
    WithManager<KS::InputManager>([&](KS::InputManager& input) {
        input.MouseDownEvent(x, y, button);
    });
}

void MouseUpEvent(float x, float y, bool doubleClick, int button)
{
    WithManager<KS::InputManager>([&](KS::InputManager& input) {
        input.MouseUpEvent(x, y, doubleClick, button);
    });
}

void MouseDragEvent(float x, float y, float dx, float dy, int button)
{
    WithManager<KS::InputManager>([&](KS::InputManager& input) {
        input.MouseDragEvent(x, y, dx, dy, button);
    });
}

void MouseMovedEvent(float x, float y, float dx, float dy)
{
    WithManager<KS::InputManager>([&](KS::InputManager& input) {
        input.MouseMoveEvent(x, y, dx, dy);
    });
}

void MouseScrolledEvent(float amount)
{
    WithManager<KS::InputManager>([&](KS::InputManager& input) {
        input.MouseScrollEvent(amount);
    });
}

void KeyDown(uint64_t keyMask)
{
    WithManager<KS::InputManager>([&](KS::InputManager& input) {
        input.KeyDownEvent(keyMask);
    });
}

void KeyUp(uint64_t keyMask)
{
    WithManager<KS::InputManager>([&](KS::InputManager& input) {
        input.KeyUpEvent(keyMask);
    });
}

void TypedKeys(const char* text)
{
    WithManager<KS::InputManager>([&](KS::InputManager& input) {
        input.TypingEvent(text);
    });
}

// Any nonzero pressed counts as down. The button number is cast directly, so it must be one of the
// KS::ControllerButton values.
void ControllerButtonState(int controller, int button, int pressed)
{
    WithManager<KS::InputManager>([&](KS::InputManager& input) {
        input.SetControllerButtonState(controller, KS::ControllerButton(button), pressed != 0);
    });
}

// The axis number is cast directly, so it must be one of the KS::ControllerAxis values; the value
// is passed on unscaled.
void ControllerAxisMoved(int controller, int axis, float value)
{
    WithManager<KS::InputManager>([&](KS::InputManager& input) {
        input.SetControllerAxisState(controller, KS::ControllerAxis(axis), value);
    });
}

void SetMouseVisibilityInStage(bool visible)
{
    WithManager<KS::InputManager>([&](KS::InputManager& input) {
        input.SetMouseVisibility(visible);
    });
}

// False also when there is no input manager, which the host cannot tell from a hidden pointer.
bool GetMouseVisibilityInStage(void)
{
    KS::Handle<KS::InputManager> input = CurrentManager<KS::InputManager>();
    return input.Valid() && input->GetMouseVisibility();
}

void SetMouseInStage(bool inside)
{
    WithManager<KS::InputManager>([&](KS::InputManager& input) {
        input.SetMouseInStage(inside);
    });
}

// The callbacks are kept outside any root, so the host can install them before LoadProject and so
// receive messages from the load itself.
void SetLoggerCallbacks(KSLogCallback log, KSLogCallback error)
{
    KS::HostCallbacks::SetLog(log, error);
}

// This and the setters below each fill one named slot of HostCallbacks. The slots are shared by
// all roots, so an editor and a game running beside it call the same host function.
void SetTextureUploadCallback(KSTextureUploadCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::textureUpload, callback);
}

void SetTextureUpdateCallback(KSTextureUpdateCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::textureUpdate, callback);
}

void SetTextureReleaseCallback(KSTextureReleaseCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::textureRelease, callback);
}

void SetDrawMeshesCallback(KSDrawMeshesCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::drawMeshes, callback);
}

void SetVertexBufferChangedCallback(KSVertexBufferChangedCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::vertexBufferUpdated, callback);
}

void SetClearGraphicsContextCallback(KSGraphicsContextCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::clearGraphicsContext, callback);
}

void SetRenderContextCreatedCallback(KSGraphicsContextCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::contextCreated, callback);
}

void SetRenderContextDestroyedCallback(KSGraphicsContextCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::contextDestroyed, callback);
}

void SetZoomChangedCallback(KSZoomChangedCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::zoomChanged, callback);
}

void SetPanCenterChangedCallback(KSPanCenterChangedCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::panCenterChanged, callback);
}

void SetOpenURLCallback(KSOpenURLCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::openURL, callback);
}

void SetSetWindowModeCallback(KSSetWindowModeCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::setWindowMode, callback);
}

void SetGetWindowModeCallback(KSGetWindowModeCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::getWindowMode, callback);
}

void SetQuitCallback(KSQuitCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::quit, callback);
}

} // extern "C"
