#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

// The draw record the render context hands over (render/Mesh.h).
struct Mesh;

namespace KS {

class Editor;
template <typename T>
class Handle;

// Every function the host hands the engine, kept in one block. Readers take
// the published block whole, so a worker logging while the host swaps a
// callback sees either the old block or the new one, never half of each.
// Every field may be null: the callback is off.
struct HostCallbacks {
    using Log = void (*)(const char* line);
    using TextureUpload = int (*)(int pool, const unsigned char* pixels, int width, int height, int channels,
                                  bool hasMips);
    using TextureUpdate = void (*)(int pool, int textureID, int level, const unsigned char* pixels, int width,
                                   int height, int channels, bool hasMips);
    using TextureRelease = void (*)(int pool, int textureID);
    using DrawMeshes = void (*)(int pool, const ::Mesh* meshes, int meshCount, const float* vertices, int vertexBytes);
    using VertexBufferUpdated = void (*)(int pool, int firstVertex, const float* data, int byteCount);
    using Context = void (*)(int pool);
    using ZoomChanged = void (*)(int32_t pool, float zoom);
    using PanCenterChanged = void (*)(int32_t pool, float x, float y);
    using OpenURL = void (*)(const char* address);
    using Quit = void (*)();
    using SetWindowMode = void (*)(int32_t mode);
    using GetWindowMode = int32_t (*)();
    using AdCompletion = void (*)(uint64_t requestID, bool shown);
    using ShowAd = void (*)(const char* text, uint64_t requestID, AdCompletion completion);
    using UpdateVariable = void (*)(uint64_t id);
    // Host function that pauses play mode in the editor.
    using PausePlayer = void (*)();
    // Stops the action execution of the root in pool.
    using PauseActions = void (*)(int32_t pool);
    // The editor's answer to a debug break: pauses a running game. Installed
    // by the engine, so a host without a pause callback is paused too.
    using AnswerBreak = void (*)();
    // Redraws the editor's panes after the log was cleared.
    using RefreshEditor = void (*)(const Handle<Editor>& editor);
    // Told the path of a scene load when it starts, and the current scene's
    // path (null for none) when a selection is done.
    using SceneLoad = void (*)(const char* path);
    // Told the name of every undo step the editor records.
    using RegisterUndo = void (*)(const char* name);
    // The editor's scene, object list or current tool changed.
    using EditorNotice = void (*)();
    // Whether a host text field has the keyboard, so editing keys are its.
    using IsTextInputActive = bool (*)();

    Log log = nullptr;    // null: lines go to stderr
    Log error = nullptr;  // null: lines go to stderr
    TextureUpload textureUpload = nullptr;
    TextureUpdate textureUpdate = nullptr;
    TextureRelease textureRelease = nullptr;
    DrawMeshes drawMeshes = nullptr;
    VertexBufferUpdated vertexBufferUpdated = nullptr;
    Context clearGraphicsContext = nullptr;
    Context contextCreated = nullptr;
    Context contextDestroyed = nullptr;
    ZoomChanged zoomChanged = nullptr;
    PanCenterChanged panCenterChanged = nullptr;
    OpenURL openURL = nullptr;
    Quit quit = nullptr;
    SetWindowMode setWindowMode = nullptr;
    GetWindowMode getWindowMode = nullptr;
    ShowAd showAd = nullptr;
    UpdateVariable updateVariable = nullptr;
    PausePlayer pausePlayer = nullptr;
    PauseActions pauseActions = nullptr;
    AnswerBreak answerBreak = nullptr;
    RefreshEditor refreshEditor = nullptr;
    SceneLoad sceneLoadStart = nullptr;
    SceneLoad sceneLoadEnd = nullptr;
    RegisterUndo registerUndo = nullptr;
    EditorNotice sceneChanged = nullptr;
    EditorNotice objectListChanged = nullptr;
    EditorNotice selectedToolChanged = nullptr;
    IsTextInputActive isTextInputActive = nullptr;

    // The block in force; never null. Safe from any thread.
    static std::shared_ptr<const HostCallbacks> Current();

    // Publishes a copy of the current block with one field replaced. Setters
    // are serialised, so two threads setting different fields keep both.
    template <typename Field>
    static void Set(Field HostCallbacks::*field, std::type_identity_t<Field> value)
    {
        struct Change {
            Field HostCallbacks::*field;
            Field value;
        } change{field, value};
        Edit([](HostCallbacks& block, const void* context) {
            const Change* c = static_cast<const Change*>(context);
            block.*(c->field) = c->value;
        }, &change);
    }

    // Both log channels in one step.
    static void SetLog(Log logLines, Log errorLines);

private:
    using Editing = void (*)(HostCallbacks& block, const void* context);
    static void Edit(Editing edit, const void* context);
};

} // namespace KS
