#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "support/TestRootBuilder.h"

namespace KS {
class GameObject;
class Scene;
class UndoManager;
} // namespace KS

// An editor root as the editor builds one (every editor manager: selection,
// editor, undo stack, analytics ...) in a pool of its own, pushed as the
// current pool while it lives, so the C commands act on it. Frames run
// through the host's RunFrame at a fixed delta.
class EditorTestRoot {
public:
    static constexpr float kFixedDelta = 1.0f / 30.0f;

    EditorTestRoot();
    ~EditorTestRoot();
    EditorTestRoot(const EditorTestRoot&) = delete;
    EditorTestRoot& operator=(const EditorTestRoot&) = delete;

    int32_t Pool() const { return mBuilder.Pool(); }
    KS::AppRoot& Root() const { return mBuilder.Root(); }
    KS::UndoManager& Undo() const;
    // Null before a scene is current.
    KS::Handle<KS::Scene> Scene() const;

    // Loads the project's settings; relative asset paths resolve against its folder.
    bool LoadProject(const std::string& projectFile) const;
    // Through the host's LoadScene, as the editor opens a scene, then until
    // its assets have arrived: later frames change nothing by themselves.
    bool LoadScene(const std::string& sceneFile) const;
    // A scene holding nothing, made current.
    bool SelectEmptyScene() const;

    void RunFrames(int count) const;
    // The current scene's file bytes, as a save writes them; empty without a scene.
    std::string SerializedScene() const;
    // Empty when the two files are equal, else where they first differ: for
    // a failure's message, which the whole files would drown.
    static std::string Difference(const std::string& expected, const std::string& actual);

    // A new object in the current scene, a root, at the local position.
    KS::Handle<KS::GameObject> AddObject(const char* name, float x, float y) const;
    // The current root's selected objects' unique ids, in selection order.
    static std::vector<uint64_t> Selected();
    // The unique ids of the current scene's objects of these names, in the names' order.
    std::vector<uint64_t> IdsOfObjectsNamed(std::initializer_list<const char*> names) const;
    // The same, as the last child of parent.
    KS::Handle<KS::GameObject> AddChild(const KS::Handle<KS::GameObject>& parent, const char* name, float x,
                                        float y) const;

private:
    TestRootBuilder mBuilder;
};
