#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "project/Project.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/Vector2.h"
#include "scene/ComponentProcessor.h"
#include "scene/GameComponent.h"
#include "scene/GameObject.h"
#include "scene/GameObjectIdentifierIndex.h"
#include "scene/GameObjectRecord.h"
#include "data/GameObjectReference.h"
#include "scene/GameObjectTransformCache.h"
#include "scene/LayerMoveQueue.h"

namespace KS {

class RootServices;
class Archive;
class DebugManager;
class ImageAsset;
class ListDatabase;
class ProcessorRemovalBatch;
class Snapshot;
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
    // While set, unregistered pairs are collected in batch, whose Apply drops
    // them from each processor in one pass: many components leaving at once.
    // Returns the batch set before (null for none), to be set back.
    ProcessorRemovalBatch* SwapRemovalBatch(ProcessorRemovalBatch* batch)
    {
        std::swap(batch, mRemovalBatch);
        return batch;
    }

    // Replaces out with the enabled objects whose bounds contain the world
    // point, the topmost first. Pending additions are not searched.
    void FindObjectsByPoint(const Vector2& point, std::vector<Handle<GameObject>>& out) const;
    // The world bounds of the scene's objects, kept between queries.
    GameObjectTransformCache& GetTransformCache() const { return mTransformCache; }
    // Special values are not interpreted: the reference's value is taken as an identifier.
    Handle<GameObject> FindObjectByReference(const Handle<GameObjectReference>& reference) const;
    // The objects (through an index by identifier), then the pending
    // additions; null for 0 or no match.
    Handle<GameObject> FindObjectByIdentifier(uint64_t identifier) const;
    // The live object FindObjectByIdentifier gives, without taking a
    // reference: for a caller that uses it at once, before anything runs that
    // could take it out of the scene.
    GameObject* FindObjectPointerByIdentifier(uint64_t identifier) const;
    // In set order; null outside 0 to count - 1.
    Handle<GameObject> GetObject(int32_t index) const;
    int32_t GetObjectCount() const { return int32_t(mObjects.size()); }
    // Grows whenever an object is added to or removed from the set outside a
    // frame, so what was found among the objects can tell it may be stale.
    uint64_t GetMembershipRevision() const { return mMembershipRevision; }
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

    // A layer folder that holds no object; objects' paths make the others.
    struct EmptyFolderData {
        Handle<StringObject> path;  // the folder's full path
        int32_t layer = 0;
    };
    // One entry of a layer order that mixes objects and empty folders; names
    // one of the two, or nothing.
    struct LayerFolderData {
        enum Role : int32_t { kRoleOther = 0, kRoleMoved = 1, kRoleTarget = 2 };  // MoveLayer's marks

        // The object's layer, else the folder's, else 0.
        int32_t GetLayer() const;
        // Of the object or the folder; nothing for an entry that names neither.
        void SetLayer(int32_t layer) const;
        // The object's layer path, else the folder's path; empty for neither.
        // Valid until that string changes.
        std::string_view GetPath() const;
        void SetPath(const std::string& path) const;
        bool NamesSomething() const { return object.Valid() || folder != nullptr; }

        Handle<GameObject> object;         // null for a folder entry
        EmptyFolderData* folder = nullptr;  // into the scene's empty folders; null for an object entry
        int32_t role = kRoleOther;
    };

    // The object's layer, raised above everything for editor guides ("__..."
    // names). Wider than a layer, so a guide near the top layer cannot overflow.
    static int64_t GetEffectiveLayer(const GameObject& object);
    // Topmost first: a before b when a is valid and b is not or lies lower.
    static bool LayerSort(const Handle<GameObject>& a, const Handle<GameObject>& b);
    // Lowest first; equal effective layers compare false both ways.
    static bool ReverseLayerSort(const Handle<GameObject>& a, const Handle<GameObject>& b);
    // Topmost first over objects (effective layer) and folders; entries that
    // name nothing go last.
    static bool LayerFolderSort(const LayerFolderData& a, const LayerFolderData& b);
    // Higher layer first.
    static bool RecordLayerSort(GameObjectRecord a, GameObjectRecord b);

    // Layer paths: "A/B" and "A/B/C" are inside "A/B", "A/BC" is not.
    static bool IsPathInsideFolder(std::string_view path, std::string_view folder);
    // The part before the last '/'; empty when there is none.
    static std::string GetParentFolder(std::string_view path);
    // Moves path from under oldPrefix to under newPrefix; a path not under a
    // non-empty oldPrefix comes back unchanged. An empty oldPrefix puts the
    // path under newPrefix with a '/' between; an empty path becomes newPrefix.
    static std::string ReplacePathPrefix(std::string_view path, std::string_view oldPrefix,
                                         std::string_view newPrefix);
    // Whether the entry is the object of a non-zero id, or, for id 0 and for
    // folder entries, lies inside the folder; a null folder holds nothing.
    static bool IsLfdInTarget(const LayerFolderData& entry, const Handle<StringObject>& folder, uint64_t objectID);
    // The same for an entry given by its object's unique id (0 for a folder
    // entry) and its path, with the folder's text (none for a null folder).
    static bool IsInTarget(uint64_t entryObjectID, std::string_view path, std::optional<std::string_view> folder,
                           uint64_t objectID);

    // Renumbers the saved objects and the empty folders 0 to n - 1 in their
    // layer order, the topmost getting n - 1; editor-only objects keep their layers.
    void RecomputeAllSceneLayers();
    // The highest layer among the objects and the pending additions (as they
    // were when added); 0 when all are negative or there are none.
    int32_t GetMaxLayer() const;
    // Gives the objects consecutive layers, in their order, at position target
    // of the lowest-first order of all objects; the other saved objects are
    // renumbered around them. Nothing for an empty list.
    void ChangeLayers(const std::vector<Handle<GameObject>>& objects, int32_t target);
    // Moves the object to layer, shifting the objects and folders between its
    // old and new layer by one, and puts it in the folder path (empty for
    // null). Nothing for an invalid object or an unchanged layer.
    void ChangeLayer(const Handle<GameObject>& object, int32_t layer, const Handle<StringObject>& path);
    // Moves an object (sourceID not 0) or a whole folder (sourcePath, id 0)
    // next to a target object or folder, above it or, with below, under it,
    // into the target's folder; a source folder that would vanish is kept as
    // an empty folder. The saved objects and empty folders end with the
    // layers 0 to n - 1. Nothing when no source or no target matches.
    void MoveLayer(const Handle<StringObject>& sourcePath, uint64_t sourceID, const Handle<StringObject>& targetPath,
                   uint64_t targetID, bool below);

    // A MoveLayer of a whole folder, followed, when stripRoot is valid, by
    // taking that folder out of the layer paths of stripRoot and its
    // descendants (as they are now). While a frame runs the moves wait in a
    // queue that is carried out in one pass before any other layer operation,
    // after the running processor and at the end of the frame, with the
    // result the calls would have had one at a time; outside a frame at once.
    // A placement whose whole instance the frame destroys may instead be held
    // back and dropped at the frame's end (DoomedLayerMoves), when it would
    // only rearrange that instance at the top of the order.
    void QueueLayerMove(const Handle<StringObject>& sourcePath, const Handle<StringObject>& targetPath,
                        uint64_t targetID, bool below, const Handle<GameObject>& stripRoot);
    // Carries out the queued moves and any held back.
    void FlushLayerMoves();

    // A null path gives an empty one.
    void AddEmptyFolderData(const char* path, int32_t layer);
    void ClearEmptyFolders();
    int32_t GetEmptyFolderCount() const
    {
        BringLayersUpToDate();
        return int32_t(mEmptyFolders.size());
    }
    // Null outside 0 to count - 1.
    const char* GetEmptyFolderPath(int32_t index) const;
    // -1 outside 0 to count - 1.
    int32_t GetEmptyFolderLayer(int32_t index) const;
    // Nothing outside 0 to count - 1.
    void SetEmptyFolderLayer(int32_t index, int32_t layer);

    // One record per saved object, in set order, in the scene's buffer (see
    // GameObjectRecord for how long it stays valid). outRecords is set only
    // when outCount is positive.
    void GetGameObjectRecordList(const GameObjectRecord*& outRecords, int32_t& outCount);
    // The same list followed by one record per empty folder, in their order.
    void GetGameObjectAndEmptyFolderRecordList(const GameObjectRecord*& outRecords, int32_t& outCount);

    // Snapshots -----------------------------------------------------------------

    // Records a new snapshot named "Untitled Snapshot", appends it and gives
    // its identifier. With the snapshot at index as template only the objects
    // it holds are recorded; -1 or an index outside the list records every saved object.
    uint64_t CaptureSnapshot(int32_t index);
    // Shows the snapshot at index. The first selection keeps the authored
    // arrangement as the base; later ones keep that base.
    void SelectSnapshot(int32_t index);
    // Puts the base back and leaves snapshot display; nothing when no snapshot is shown.
    void ClearSnapshot();
    // Later entries move up. Each of these does nothing outside the list.
    void DeleteSnapshot(int32_t index);
    void SetSnapshotName(int32_t index, const char* name);
    // Null outside the list.
    Handle<Snapshot> GetSnapshot(int32_t index) const;
    // 0 outside the list.
    uint64_t GetSnapshotIdentifier(int32_t index) const;
    // Whether the scene's objects differ from the snapshot; false outside the list.
    bool IsSnapshotDirty(int32_t index);
    // The first with the identifier; -1 when none.
    int32_t FindSnapshotIndex(uint64_t identifier) const;
    // At index, 0 to the count, as undo puts a deleted snapshot back. Nothing
    // for an invalid snapshot, an index outside, or an identifier the list holds already.
    void InsertSnapshot(const Handle<Snapshot>& snapshot, int32_t index);
    int32_t GetSnapshotCount() const { return int32_t(mSnapshots.size()); }
    // The editor's thumbnail of a snapshot, by its identifier; null when it has none.
    Handle<ImageAsset> GetSnapshotImage(uint64_t identifier) const;
    // Inserts or replaces.
    void AddSnapshotImage(const Handle<ImageAsset>& image, uint64_t identifier);
    void RemoveSnapshotImage(uint64_t identifier);

    // File ----------------------------------------------------------------------

    // A new archive in the scene's pool holding the scene: its objects, channels, empty
    // folders (not on export), snapshots, variables, lists, origin and version.
    // While a snapshot is shown the authored arrangement is written, and the
    // snapshot is shown again afterwards.
    Handle<Archive> Serialize(bool exportFlag);
    // Fills a scene that Init prepared from the archive of its file; a stored
    // origin other than the project's moves the objects and snapshots.
    void Deserialize(const Handle<Archive>& archive);

private:
    friend class LayerMoveBatch;
    friend class DoomedLayerMoves;
    // The queued moves, after the held ones; with holdDoomed those at the end
    // that DoomedLayerMoves lets go are held back instead.
    void CarryOutLayerMoves(bool holdDoomed);
    // At the frame's end: the held moves are dropped while their objects
    // still leave with the frame, else carried out.
    void SettleHeldLayerMoves();
    // MoveLayer without looking at the queue; true when it renumbered.
    bool MoveLayerNow(const Handle<StringObject>& sourcePath, uint64_t sourceID, const Handle<StringObject>& targetPath,
                      uint64_t targetID, bool below);
    // For the const readers of layers: the queue is only a postponement of
    // changes already asked for, like the identifier index's catching up.
    void BringLayersUpToDate() const;

    // One 'CCHI' / 'CCHD' pair per assigned channel, colours first, ascending.
    void WriteColorChannels(const Handle<Archive>& archive) const;
    using ProcessorCall = void (ComponentProcessor::*)(const Handle<GameComponent>&, const Handle<GameObject>&);
    // Hands the component to every processor of its type.
    void TellProcessors(const Handle<GameComponent>& component, const Handle<GameObject>& object, ProcessorCall call);
    enum BuiltInVariable { kTime, kDeltaTime, kRealTime, kMouseX, kMouseY, kBuiltInCount };

    // From the processor table, in its order; the root's mode picks the rows.
    void CreateProcessors(bool editor);
    void LookUpBuiltInVariables(const Handle<Project>& project);
    void WriteBuiltInVariables() const;
    // Runs one phase list; its length is read again after every processor,
    // since a processor may register another. Each processor is a profiler
    // sample of the debug manager given; none (an invalid handle): unprofiled.
    void RunPhase(int32_t phase, const Handle<DebugManager>& profiler);
    // True when anything was removed or added.
    bool ApplyPendingChanges();
    // Every saved object (set order), then every empty folder, sorted topmost first.
    std::vector<LayerFolderData> BuildSortedLayerEntries();
    // Fills the record buffer with the saved objects and, when asked, the empty folders.
    void FillRecordBuffer(bool withEmptyFolders, const GameObjectRecord*& outRecords, int32_t& outCount);
    // Rewrites the object rows noted changed since the last fill; false when
    // every row must be filled again.
    bool RefreshChangedRecords();
    void FillEveryRecord();
    bool IsSnapshotIndex(int32_t index) const { return index >= 0 && index < GetSnapshotCount(); }
    // The list and the base move with the objects when the origin changes.
    void ShiftSnapshots(const Vector2& shift);
    // Moves the root objects and snapshots into the origin's coordinates; the
    // shift, zero when nothing moved.
    Vector2 MoveToOrigin(int32_t originLocation);

    ObjectSet mObjects;
    mutable GameObjectIdentifierIndex mIdentifierIndex;  // of mObjects; a lookup may bring it up to date
    uint64_t mMembershipRevision = 0;
    // In the order asked, repeats allowed: a list, not a set, since thousands
    // of spawns a frame would scatter a tree's nodes. Carried out sorted, each once.
    std::vector<Handle<GameObject>> mPendingAdditions;
    // The highest layer the pending additions had when they were asked for,
    // so spawning many objects in one frame does not rescan them each time.
    int32_t mPendingMaxLayer = 0;
    // The members' highest layer as of this membership revision and count of
    // layer changes; UINT64_MAX until first asked.
    mutable int32_t mMaxMemberLayer = 0;
    mutable uint64_t mMaxLayerMembership = UINT64_MAX;
    mutable uint64_t mMaxLayerWrites = 0;
    ObjectSet mPendingRemovals;
    // While the frame's removals are carried out: the processors' entries they take out, dropped together.
    ProcessorRemovalBatch* mRemovalBatch = nullptr;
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
    std::vector<EmptyFolderData> mEmptyFolders;  // insertion order; LayerFolderData entries point into it
    // The held moves first, then those queued since; empty outside frames.
    LayerMoveQueue mLayerMoves;
    // How many of mLayerMoves are held; 0 whenever a layer operation has run since.
    size_t mHeldLayerMoves = 0;
    // What mRecordBuffer was filled from: an object coming or going refills
    // every row; a record change is noted with its row in RecordChangeLog,
    // replayed from logSequence on by the next call.
    struct RecordBufferSource {
        uint64_t logSequence = 0;
        uint64_t membership = 0;
    };
    std::vector<GameObjectRecord> mRecordBuffer;
    std::vector<const GameObject*> mRecordObjects;  // the object of each row before the folders
    std::vector<int32_t> mChangedRows;              // reused by each refresh
    RecordBufferSource mRecordSource;
    bool mRecordBufferFilled = false;
    mutable GameObjectTransformCache mTransformCache;  // filled by the point query, which is const
    std::vector<Handle<Snapshot>> mSnapshots;  // in the editor's order
    std::map<uint64_t, Handle<ImageAsset>> mSnapshotImages;  // thumbnails by snapshot identifier; editor roots only
    Handle<Snapshot> mBaseSnapshot;            // the authored arrangement while a snapshot is shown, else null
};

} // namespace KS
