#ifndef KESTRINE_HOST_INTERFACE_H
#define KESTRINE_HOST_INTERFACE_H

/*
 * The engine as a host program drives it: plain C, callable from C and C++.
 *
 * Apart from RunFrame, every function acts on the current engine root: the
 * editor root, or play-mode instance 0 while it runs, or the pool the host
 * has pushed. All functions belong to the host's main thread.
 *
 * A host registers its callbacks first, then calls LoadProject, then
 * LoadScene (the editor root's scene) or StartPlayerInstance (the scene as a
 * game plays it), and once per host frame feeds input and calls RunFrame;
 * DisposePlayerInstance ends a game, DisposeEngine the current root.
 */

#include <stdbool.h>
#include <stdint.h>

/* The editor's command families. */
#include "api/AccountCommands.h"
#include "api/AchievementCommands.h"
#include "api/ActionCommands.h"
#include "api/ActionSequenceCommands.h"
#include "api/AssetStatusCommands.h"
#include "api/AudioSetCommands.h"
#include "api/ChannelCommands.h"
#include "api/ClockCommands.h"
#include "api/CommandConventions.h"
#include "api/ComponentCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/ConstructionCommands.h"
#include "api/DebugLogCommands.h"
#include "api/DialogPathCommands.h"
#include "api/ExportCommands.h"
#include "api/FlipbookCommands.h"
#include "api/FrameAnimationCommands.h"
#include "api/ImportSettingsCommands.h"
#include "api/ListCommands.h"
#include "api/ObjectClipboardCommands.h"
#include "api/ObjectCommands.h"
#include "api/ObjectEditCommands.h"
#include "api/ObjectListCommands.h"
#include "api/ParentLayerCommands.h"
#include "api/PlayerCommands.h"
#include "api/ProjectCommands.h"
#include "api/ProjectSettingsCommands.h"
#include "api/SelectionCommands.h"
#include "api/SnapshotCommands.h"
#include "api/SnippetCommands.h"
#include "api/TextDatabaseCommands.h"
#include "api/UndoCommands.h"
#include "api/VariableCommands.h"
#include "api/VirtualInputCommands.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The project's general settings. The texts are the project's own: valid
 * until the setting next changes; the caller must not free them. */
typedef struct ProjectInfo {
    const char* title;      /* null when unset */
    const char* company;    /* null when unset */
    const char* copyright;  /* null when unset */
    const char* firstScene; /* project-relative start scene path */
    int32_t originLocation; /* 0 bottom left, 1 centre */
    int32_t resizeBehavior; /* 0 don't resize, 1 stretch, 2 grow, 3 preserve aspect, 4 match window */
    int32_t reserved;       /* always 0 */
    int32_t rulerUnits;
    int32_t gridUnits;
    bool antiAliasing;
    bool analyticsEnabled;
} ProjectInfo;

/* The current root's designer debug log. The texts are the log's own: valid
 * until the log is next pointed elsewhere; the caller must not free them. */
typedef struct DebugLogInfo {
    const char* logPath;   /* "<base>.log" */
    const char* indexPath; /* "<base>.idx" */
    int32_t lineCount;     /* every line written, the discarded ones included */
} DebugLogInfo;

/* Host callbacks. Each setter stores one process-wide pointer; null switches
 * the callback off. The pool argument names the engine root concerned. */
typedef void (*KSLogCallback)(const char* line);
typedef int (*KSTextureUploadCallback)(int pool, const unsigned char* pixels, int width, int height, int channels,
                                       bool hasMips);
typedef void (*KSTextureUpdateCallback)(int pool, int textureID, int level, const unsigned char* pixels, int width,
                                        int height, int channels, bool hasMips);
typedef void (*KSTextureReleaseCallback)(int pool, int textureID);
/* The draw records, sorted, and the whole vertex array (render/Mesh.h). */
struct Mesh;
typedef void (*KSDrawMeshesCallback)(int pool, const struct Mesh* meshes, int meshCount, const float* vertices,
                                     int vertexBytes);
typedef void (*KSVertexBufferChangedCallback)(int pool, int firstVertex, const float* data, int byteCount);
typedef void (*KSGraphicsContextCallback)(int pool);
typedef void (*KSZoomChangedCallback)(int pool, float zoom);
typedef void (*KSPanCenterChangedCallback)(int pool, float x, float y);
typedef void (*KSOpenURLCallback)(const char* address);
typedef void (*KSSetWindowModeCallback)(int windowMode); /* 0 full screen, 1 windowed */
typedef int (*KSGetWindowModeCallback)(void);
typedef void (*KSQuitCallback)(void);

/* Project, scene and frame. */
bool LoadProject(const char* projectFilePath);
bool LoadScene(const char* sceneFilePath);
void RunFrame(void);
void DisposeEngine(void);
ProjectInfo* GetProjectInfo(ProjectInfo* info);
float GetSecondsSinceStart(void);
uint64_t GetTimeInNanoseconds(void);
void SetFixedDelta(float seconds); /* 0 or less: real time */
void SetInternalAssetDirectoryPath(const char* directoryPath);
void SetSaveGamePath(const char* directoryPath);
void EnableDebugTools(bool enabled);
void ResetGraphicsContext(void);
void PauseSound(void);
void ResumeSound(void);
void OpenURL(const char* address);
int GetCurrentSceneObjectCount(void); /* 0 without a current scene */
/* The path of the current root's current scene asset, relative to the
 * project folder when inside it, owned by the asset; null when there is no
 * built current scene. */
const char* GetCurrentSceneFilePath(void);
/* Blocks until the current root's asset loads, queued or running, are done,
 * running its main-thread jobs meanwhile, so that the next frame draws what
 * a scene's load asked for instead of what had arrived by then. Loads that
 * frame starts are not waited for. */
void WaitForAssetLoads(void);
/* The current root's asset loads that found no file, could not read it or
 * were refused a path outside the project; 0 without a root. */
int GetFailedAssetLoadCount(void);
/* The id the current root's render context gives the host's render
 * callbacks (its pool); -1 when there is no current root or it draws nothing. */
int GetRenderContextID(void);

/* A standalone game: the package (a game data package, ".kpk") opened in a
 * player root of its own in play-mode instance 0's slot, and its
 * "project.ksp" loaded there. The game is then the current root: LoadScene or
 * StartPlayerInstance(0, ...) play its scenes by their project-relative
 * paths, read from the package. DisposePlayerInstance(0) ends it. False, with
 * no game left, when the package cannot be opened or holds no loadable
 * project; refused while a game runs in that slot. */
bool LoadGamePackage(const char* packagePath);

/* Play mode: instance 0 to 3 is a player root (mode 2) beside the editor
 * root, built from the editor's project, in which playback starts by itself
 * and the scene's actions run. Starting loads the scene file into the
 * instance (an instance that runs already loads it again); while instance 0
 * runs it is the current root. Disposing stops its sounds and jobs and ends
 * it; the editor root is current again. Other instance numbers do nothing. */
void StartPlayerInstance(int instance, const char* sceneFilePath);
void DisposePlayerInstance(int instance);

/* Designer debug log; both false when the current root keeps none. */
bool SetDebugLogFile(const char* basePath); /* writes "<basePath>.log" and "<basePath>.idx" */
bool GetDebugLogInfo(DebugLogInfo* info);

/* Window and viewport. */
void SetWindowSize(int width, int height);
void GetWindowSize(int* width, int* height);
void GetViewportSize(int* width, int* height);
void GetViewportScaleAndOffset(float* scaleX, float* scaleY, float* offsetX, float* offsetY);
void GetViewportSides(float* left, float* top, float* right, float* bottom);
void ViewportPixelsToWorld(float x, float y, float* worldX, float* worldY);

/* Input. */
void MouseDownEvent(float x, float y, int button);
void MouseUpEvent(float x, float y, bool doubleClick, int button);
void MouseDragEvent(float x, float y, float dx, float dy, int button);
void MouseMovedEvent(float x, float y, float dx, float dy);
void MouseScrolledEvent(float amount);
void KeyDown(uint64_t keyMask);
void KeyUp(uint64_t keyMask);
void TypedKeys(const char* text);
void ControllerButtonState(int controller, int button, int pressed);
void ControllerAxisMoved(int controller, int axis, float value);
void SetMouseVisibilityInStage(bool visible);
bool GetMouseVisibilityInStage(void);
void SetMouseInStage(bool inside);

/* Callback setters. */
void SetLoggerCallbacks(KSLogCallback log, KSLogCallback error);
void SetTextureUploadCallback(KSTextureUploadCallback callback);
void SetTextureUpdateCallback(KSTextureUpdateCallback callback);
void SetTextureReleaseCallback(KSTextureReleaseCallback callback);
void SetDrawMeshesCallback(KSDrawMeshesCallback callback);
void SetVertexBufferChangedCallback(KSVertexBufferChangedCallback callback);
void SetClearGraphicsContextCallback(KSGraphicsContextCallback callback);
void SetRenderContextCreatedCallback(KSGraphicsContextCallback callback);
void SetRenderContextDestroyedCallback(KSGraphicsContextCallback callback);
void SetZoomChangedCallback(KSZoomChangedCallback callback);
void SetPanCenterChangedCallback(KSPanCenterChangedCallback callback);
void SetOpenURLCallback(KSOpenURLCallback callback);
void SetSetWindowModeCallback(KSSetWindowModeCallback callback);
void SetGetWindowModeCallback(KSGetWindowModeCallback callback);
void SetQuitCallback(KSQuitCallback callback);

#ifdef __cplusplus
}
#endif

#endif
