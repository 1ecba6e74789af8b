#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "assets/Project.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/Vector2.h"
#include "scene/ComponentProcessor.h"
#include "scene/GameComponent.h"
#include "scene/GameObject.h"
#include "scene/GameObjectReference.h"

namespace KS {

class AppRoot;
class Archive;
class ListDatabase;
class SnippetProcessor;
class VariableDatabase;

// The built-in variables a running game writes into the project's system
// variables every frame; expressions read them by these names.
inline constexpr const char* TIME_VAR_NAME = PROJ_TIME_VAR_NAME;
inline constexpr const char* DELTA_TIME_VAR_NAME = PROJ_DELTA_TIME_VAR_NAME;
inline constexpr const char* REAL_TIME_VAR_NAME = PROJ_REAL_TIME_VAR_NAME;
inline constexpr const char* MOUSE_X_VAR_NAME = PROJ_MOUSE_X_VAR_NAME;
inline constexpr const char* MOUSE_Y_VAR_NAME = PROJ_MOUSE_Y_VAR_NAME;

// One loaded scene: its game objects, the processors that serve their
// components, its own variables and lists, its channel assignments, and the
// frame that runs every processor in five phases.
//
// While a frame runs, adding or removing objects only records the request;
// the requests are carried out after the last phase, removals first, so no
// processor sees the object set change under it. Main thread only.
class Scene : public Object {
public:
    using ProcessorList = std::vector<Handle<ComponentProcessor>>;
    using ObjectSet = std::set<Handle<GameObject>>;  // ascending unique id: creation order

    static constexpr int32_t kPhaseCount = 5;
    // Slots indexed by the channel value itself; only 5 to 14 and 1024 to 1151 are used.
    static constexpr size_t kChannelSlotCount = 1152;
    // Added to the layer of objects named "__..." (editor guides), so they sort above everything.
    static constexpr int32_t kEditorOnlyLayerBoost = 10000;

    // Set while any scene reads its file.
    static bool sSceneLoadInProgress;

    static const char* TimeVarName() { return TIME_VAR_NAME; }
    static const char* DeltaTimeVarName() { return DELTA_TIME_VAR_NAME; }

    // Creates the processors (the root's mode decides which, once), the
    // scene's variables and lists, and reads what it needs of the project.
    void Init() override;
    // Breaks the parent and child links, which keep objects alive otherwise.
    void Shutdown() override;

    // Processors ----------------------------------------------------------------

    // Files the processor under its component type and, for phases 1 to 5, in
    // its phase list; other phases are reachable by type only.
    void RegisterProcessor(const Handle<ComponentProcessor>& processor);
    // Ascending priority within each phase; equal priorities keep their order.
    void SortProcessors();
    // Valid before invalid, then lower priority first.
    static bool ProcessorSort(const Handle<ComponentProcessor>& a, const Handle<ComponentProcessor>& b);
    // Null outside phases 1 to 5.
    ProcessorList* GetProcessorsForPhase(ComponentProcessor::ProcessPhase phase);
    // Null when no processor serves the type.
    const ProcessorList* GetProcessorsForType(int32_t typeIdentifier) const;

    // Objects -------------------------------------------------------------------

    // Joins the object (once) and moves its components here from its old
    // scene; a negative layer becomes the new object count. Recorded only while a frame runs.
    void AddObject(const Handle<GameObject>& object);
    // Detaches the object, removes its subtree and unregisters its components.
    // Recorded only while a frame runs.
    void RemoveObject(const Handle<GameObject>& object);
    // False, changing nothing, when the parent is the object or one of its
    // descendants; a null parent makes the object a root.
    bool ChangeParent(const Handle<GameObject>& object, const Handle<GameObject>& parent, int32_t childIndex);

    // Hand the pair to every processor of the component's type; an invalid
    // component is ignored. Game objects call these.
    void RegisterComponent(const Handle<GameComponent>& component, const Handle<GameObject>& object);
    void UnregisterComponent(const Handle<GameComponent>& component, const Handle<GameObject>& object);

    // Replaces out with the enabled objects whose bounds contain the world
    // point, the topmost first. Pending additions are not searched.
    void FindObjectsByPoint(const Vector2& point, std::vector<Handle<GameObject>>& out) const;
    // Special values are not interpreted: the reference's value is taken as an identifier.
    Handle<GameObject> FindObjectByReference(const Handle<GameObjectReference>& reference) const;
    // The objects, then the pending additions; null for 0 or no match. A linear scan.
    Handle<GameObject> FindObjectByIdentifier(uint64_t identifier) const;
    // In set order; null outside 0 to count - 1.
    Handle<GameObject> GetObject(int32_t index) const;
    int32_t GetObjectCount() const { return int32_t(mObjects.size()); }
    const ObjectSet& GetObjects() const { return mObjects; }
    // Appends the objects without a parent, in set order.
    void GetRootObjects(std::vector<Handle<GameObject>>& out) const;
    // Replaces out with the objects carrying a component of the type, each
    // once, in ascending unique id: from the type's first processor when one
    // serves it, else by scanning every object.
    void FindObjectsByComponent(int32_t typeIdentifier, std::vector<Handle<GameObject>>& out) const;
    template <typename T>
    void FindObjectsByComponent(std::vector<Handle<GameObject>>& out) const
    {
        FindObjectsByComponent(T::kTypeIdentifier, out);
    }

    // The frame -----------------------------------------------------------------

    // Advances the root's clock and runs phases 1 to 5, drawing in phase 4,
    // then carries out the additions and removals asked for meanwhile.
    void RunFrame();
    // The paused editor's frame: phase 4 alone, time standing still; requests
    // made meanwhile wait for the next RunFrame.
    void RunFrameRenderingOnly();
    bool IsInFrame() const { return mInFrame; }

    // Data ----------------------------------------------------------------------

    const Handle<VariableDatabase>& GetSceneVariables() const { return mSceneVariables; }
    const Handle<ListDatabase>& GetListDatabase() const { return mSceneLists; }

    // Channels 5 to 14 (colours) and 1024 to 1151 (project channels); any
    // other value is ignored. A null object unassigns the channel.
    void SetColorChannel(uint64_t channel, const Handle<GameObject>& object);
    // Null for an unassigned channel, a value outside the ranges, or an object that left the scene.
    Handle<GameObject> GetColorChannel(uint64_t channel) const;

    const Handle<SnippetProcessor>& GetSnippetProcessor() const { return mSnippetProcessor; }
    // Rebuilds every snippet instance from its snippet; called when the scene becomes current.
    void SynchronizeSnippets();

    int32_t GetOriginLocation() const { return mOriginLocation; }
    // Moves every root object (and the camera's pan) so the stage keeps its
    // place when the project's origin changes.
    void SetOrigin(int32_t originLocation);
    // Read by the mouse-position debug drawing; set by the host.
    bool GetDebugToolsEnabled() const { return mDebugToolsEnabled; }
    void SetDebugToolsEnabled(bool enabled) { mDebugToolsEnabled = enabled; }

    // Layers --------------------------------------------------------------------

    // The object's layer, raised above everything for editor guides ("__..." names).
    static int32_t GetEffectiveLayer(const GameObject& object);
    // Topmost first: a before b when a is valid and b is not or lies lower.
    static bool LayerSort(const Handle<GameObject>& a, const Handle<GameObject>& b);
    // Renumbers the saved objects 0 to n - 1 in their layer order, the topmost
    // getting n - 1; editor-only objects keep their layers.
    void RecomputeAllSceneLayers();
    // The highest layer among the objects and the pending additions; 0 when
    // all are negative or there are none.
    int32_t GetMaxLayer() const;

    // File ----------------------------------------------------------------------

    // A new archive in the scene's pool holding the scene. Objects are written
    // as empty records for now, so a reloaded scene has as many objects, with
    // their defaults.
    Handle<Archive> Serialize(bool exportFlag);
    // Fills a scene that Init prepared from the archive of its file: one object
    // per object record (with its defaults, until records are read), and the
    // scene's variables.
    void Deserialize(const Handle<Archive>& archive);

private:
    using ProcessorCall = void (ComponentProcessor::*)(const Handle<GameComponent>&, const Handle<GameObject>&);
    // Hands the component to every processor of its type.
    void TellProcessors(const Handle<GameComponent>& component, const Handle<GameObject>& object, ProcessorCall call);
    enum BuiltInVariable { kTime, kDeltaTime, kRealTime, kMouseX, kMouseY, kBuiltInCount };

    template <typename T>
    Handle<T> CreateProcessor();
    void CreateProcessors(bool editor);
    void LookUpBuiltInVariables(const Handle<Project>& project);
    void WriteBuiltInVariables(const Handle<AppRoot>& root) const;
    // Runs one phase list; its length is read again after every processor,
    // since a processor may register another.
    void RunPhase(int32_t phase, bool profile);
    // True when anything was removed or added.
    bool ApplyPendingChanges();
    static bool IsChannel(uint64_t channel);

    ObjectSet mObjects;
    ObjectSet mPendingAdditions;
    ObjectSet mPendingRemovals;
    bool mInFrame = false;
    std::map<int32_t, ProcessorList> mProcessorsByType;
    std::array<ProcessorList, kPhaseCount> mPhaseProcessors;  // phase n at index n - 1
    Handle<VariableDatabase> mSceneVariables;
    Handle<ListDatabase> mSceneLists;
    std::array<uint64_t, kBuiltInCount> mBuiltInVariableIDs{};  // in the project's system variables; 0: missing
    int32_t mOriginLocation = 0;  // Project::OriginLocation
    Handle<SnippetProcessor> mSnippetProcessor;
    std::array<Handle<GameObjectReference>, kChannelSlotCount> mChannels;  // null until first assigned
    bool mDebugToolsEnabled = false;
};

} // namespace KS
