/*
 * Holds a scene's objects, processors, layer order, channels and snapshots, and runs them a frame
 * at a time. Init creates the processors, which are told of components by type and which RunFrame
 * calls phase by phase; objects added or removed while a frame runs wait in pending lists until
 * its end. Folder moves are queued too and carried out after each processor, so functions such as
 * GetMaxLayer and ChangeLayer settle that queue before they look at layers. Loading adds the
 * objects before it resolves channels and parents by identifier, and saving puts the authored
 * arrangement back while it writes.
 */
#include "scene/Scene.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "assets/ImageAsset.h"
#include "project/Project.h"
#include "core/RootServices.h"
#include "input/CameraManager.h"
#include "core/Archive.h"
#include "core/DebugManager.h"
#include "input/InputManager.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/ScopedProfileSample.h"
#include "core/TimeManager.h"
#include "data/ListDatabase.h"
#include "core/StringObject.h"
#include "data/VariableDatabase.h"
#include "render/RenderContext.h"
#include "scene/DoomedLayerMoves.h"
#include "scene/LayerFolderMove.h"
#include "scene/LayerMoveBatch.h"
#include "scene/ProcessorRemovalBatch.h"
#include "scene/ProcessorTable.h"
#include "scene/RecordChangeLog.h"
#include "scene/SceneFile.h"
#include "scene/SceneGameObjectFinder.h"
#include "scene/Snapshot.h"
#include "scene/SnippetProcessor.h"

namespace KS {

namespace {

// The editor prefixes the names of its own guide objects with this.
constexpr const char* kEditorOnlyNamePrefix = "__";
constexpr const char* kNewSnapshotName = "Untitled Snapshot";

} // namespace

// Deserialize sets it for the length of a load; it is static, so one flag serves every scene.
bool Scene::sSceneLoadInProgress = false;

// The factories run before the scene's variable and list databases are made, so they cannot rely
// on them. RegisterProcessor only appends, so a processor registered after Init runs behind the
// others of its phase until SortProcessors is called again.
void Scene::Init()
{
    mInFrame = false;
    RootServices root(GetPool());
    // Without a valid root the scene counts as a player scene, and editor-only rows are skipped.
    CreateProcessors(root.Valid() && root.IsEditor());
    SortProcessors();

    ObjectTracker* tracker = ObjectTracker::GetInstance();
    mSceneVariables = tracker->CreateObject<VariableDatabase>(GetPool());
    mSceneVariables->SetSourceTag(VariableSource::kScene);
    mSceneLists = tracker->CreateObject<ListDatabase>(GetPool());
    mSceneLists->SetSourceTag(VariableSource::kScene);

    if (root.Valid() && root.Get<Project>().Valid()) {
        LookUpBuiltInVariables(root.Get<Project>());
        mOriginLocation = root.Get<Project>()->mOriginLocation;
    }
}

// The order of creation is the order among processors of equal priority.
void Scene::CreateProcessors(bool editor)
{
    for (const ProcessorRow& row : ProcessorTable::Rows()) {
        if (row.IsCreatedIn(editor) && row.factory != nullptr) {
            // A factory may return null: RegisterProcessor ignores it.
            RegisterProcessor(row.factory(*this));
        }
    }
    // RegisterProcessor makes a list only when it pushes an entry, so a list that is found has a
    // front. Just the first snippet processor is remembered.
    if (const ProcessorList* snippets = GetProcessorsForType(SnippetProcessor::kTypeIdentifier)) {
        mSnippetProcessor = HandleCast<SnippetProcessor>(snippets->front());
    }
}

void Scene::LookUpBuiltInVariables(const Handle<Project>& project)
{
    const Handle<VariableDatabase>& system = project->mSystemVariables;
    if (!system.Valid()) {
        return;
    }
    // The order must match the indices kTime to kMouseY, with which WriteBuiltInVariables reads
    // the identifiers back. Looking the names up once here spares a search by name in each frame.
    const char* names[kBuiltInCount] = {TIME_VAR_NAME, DELTA_TIME_VAR_NAME, REAL_TIME_VAR_NAME, MOUSE_X_VAR_NAME,
                                        MOUSE_Y_VAR_NAME};
    for (int32_t i = 0; i < kBuiltInCount; ++i) {
        mBuiltInVariableIDs[size_t(i)] = system->GetIdentifier(names[i]);
    }
}

// Objects still waiting to be added are unlinked as well. Queued moves are dropped, not carried
// out, and the held count goes with them, since it counts moves at the front of that queue.
void Scene::Shutdown()
{
    for (const Handle<GameObject>& object : mObjects) {
        object->BreakFromHierarchy();
    }
    for (const Handle<GameObject>& object : mPendingAdditions) {
        object->BreakFromHierarchy();
    }
    mLayerMoves.Clear();
    mHeldLayerMoves = 0;
    mInFrame = false;
}

// Processors --------------------------------------------------------------------

void Scene::RegisterProcessor(const Handle<ComponentProcessor>& processor)
{
    if (!processor.Valid()) {
        return;
    }
    int32_t phase = processor->GetProcessPhase();
    mProcessorsByType[processor->GetTypeIdentifier()].push_back(processor);
    // Phases count from 1 and the array from 0, so phase 1 is slot 0. A processor with a phase
    // outside 1 to kPhaseCount is still found by type and told of components, but RunPhase does
    // not reach it.
    if (phase >= 1 && phase <= kPhaseCount) {
        mPhaseProcessors[size_t(phase - 1)].push_back(processor);
    }
}

void Scene::SortProcessors()
{
    for (ProcessorList& list : mPhaseProcessors) {
        // Stable, so processors of equal priority keep the order they were registered in.
        std::stable_sort(list.begin(), list.end(), &Scene::ProcessorSort);
    }
}

// The lower priority number runs first and null handles go last. The test of a comes first so that
// two nulls compare as equal, which sorting needs from a strict order.
bool Scene::ProcessorSort(const Handle<ComponentProcessor>& a, const Handle<ComponentProcessor>& b)
{
    if (!a.Valid()) {
        return false;
    }
    if (!b.Valid()) {
        return true;
    }
    return a->GetPhasePriority() < b->GetPhasePriority();
}

Scene::ProcessorList* Scene::GetProcessorsForPhase(ComponentProcessor::ProcessPhase phase)
{
    if (phase < 1 || phase > kPhaseCount) {
        return nullptr;
    }
    return &mPhaseProcessors[size_t(phase - 1)];
}

const Scene::ProcessorList* Scene::GetProcessorsForType(int32_t typeIdentifier) const
{
    auto found = mProcessorsByType.find(typeIdentifier);
    return found != mProcessorsByType.end() ? &found->second : nullptr;
}

// Objects -----------------------------------------------------------------------

void Scene::AddObject(const Handle<GameObject>& object)
{
    if (!object.Valid()) {
        return;
    }
    // A processor may be walking the object set while the frame runs, so the request only joins a
    // list. ApplyPendingChanges calls this function again once mInFrame is false.
    if (mInFrame) {
        // The later request wins: an object removed and then added again stays.
        mPendingRemovals.erase(object);
        // The maximum describes only the additions now waiting, so the first of them resets it.
        // With additions at layers 4 and 9 it goes from 0 to 4 to 9.
        if (mPendingAdditions.empty()) {
            mPendingMaxLayer = 0;
        }
        mPendingAdditions.push_back(object);
        mPendingMaxLayer = std::max(mPendingMaxLayer, object->GetLayer());
        return;
    }
    // Raised even when the object turns out to be a member already. GetMaxLayer and the record
    // buffer compare it to see whether what they kept is out of date.
    ++mMembershipRevision;
    // Adding an object twice leaves one entry, and the index hears only of a real insertion, so
    // the two stay in step.
    if (mObjects.insert(object).second) {
        mIdentifierIndex.Add(object);
    }
    object->AssignToScene(object->GetScene(), Handle<Scene>(this));
    // A negative layer counts as not set: the object takes the object count, which already
    // includes it, so the third object of a scene gets 3.
    if (object->GetLayer() < 0) {
        object->SetLayer(GetObjectCount());
    }
}

void Scene::RemoveObject(const Handle<GameObject>& object)
{
    if (!object.Valid()) {
        return;
    }
    if (mInFrame) {
        // A set, so asking twice removes once. A waiting addition of the same object stays in its
        // list and is passed over when the changes are applied.
        mPendingRemovals.insert(object);
        return;
    }
    ++mMembershipRevision;
    Handle<Scene> self(this);
    // The object leaves its parent and children while it is still a member, before the index, the
    // set and the transform cache forget it.
    if (object->GetParent().Valid()) {
        object->SetParent(Handle<GameObject>(), 0);
    }
    object->RemoveChildren(self);
    // The handle may be the set's own entry: the index goes first, and the
    // taken-out entry keeps the object (and the handle) until it has left.
    ObjectSet::node_type entry;
    auto found = mObjects.find(object);
    if (found != mObjects.end()) {
        mIdentifierIndex.Remove(object);
        entry = mObjects.extract(found);
    }
    mTransformCache.Forget(*object);
    object->AssignToScene(self, Handle<Scene>());
}

// Returns false and changes nothing for a null object, or when the new parent is the object itself
// or one of its descendants: either would close a loop, and a walk up the parents would never end.
// A null parent makes the object a root.
bool Scene::ChangeParent(const Handle<GameObject>& object, const Handle<GameObject>& parent, int32_t childIndex)
{
    if (!object.Valid()) {
        return false;
    }
    if (parent.Valid() && (parent.Equal(object) || parent->IsDescendantOf(object))) {
        return false;
    }
    object->SetParent(parent, childIndex);
    return true;
}

void Scene::RegisterComponent(const Handle<GameComponent>& component, const Handle<GameObject>& object)
{
    TellProcessors(component, object, &ComponentProcessor::Add);
}

void Scene::UnregisterComponent(const Handle<GameComponent>& component, const Handle<GameObject>& object)
{
    // While ApplyPendingChanges makes its removals, the entries only gather in the batch and the
    // processors hear of them when it is applied. At other times they are told at once.
    if (mRemovalBatch == nullptr) {
        TellProcessors(component, object, &ComponentProcessor::Remove);
        return;
    }
    const ProcessorList* found = component.Valid() ? GetProcessorsForType(component->GetTypeIdentifier()) : nullptr;
    if (found != nullptr) {
        // The list needs no copy here, unlike in TellProcessors: adding to the batch calls no
        // processor, so none can register another meanwhile.
        for (const Handle<ComponentProcessor>& processor : *found) {
            mRemovalBatch->Add(processor, component, object);
        }
    }
}

// Calls the given member function, Add or Remove, on the processors of the component's type, in
// the order they were registered. A type without processors is no error.
void Scene::TellProcessors(const Handle<GameComponent>& component, const Handle<GameObject>& object,
                           ProcessorCall call)
{
    if (!component.Valid()) {
        return;
    }
    const ProcessorList* found = GetProcessorsForType(component->GetTypeIdentifier());
    if (found == nullptr) {
        return;
    }
    // A copy: a processor told of a component may register another processor.
    const ProcessorList processors = *found;
    for (const Handle<ComponentProcessor>& processor : processors) {
        (processor.Get()->*call)(component, object);
    }
}

void Scene::FindObjectsByPoint(const Vector2& point, std::vector<Handle<GameObject>>& out) const
{
    // Moves still queued could change the layers the result is sorted by.
    BringLayersUpToDate();
    out.clear();
    for (const Handle<GameObject>& object : mObjects) {
        if (!object->GetEnabled() || object->GetBounds().points.empty()) {
            continue;
        }
        // An object without a cached transform cannot be hit, even if it has bounds.
        const GameObjectTransformCache::CachedTransformRecord* record = mTransformCache.GetCachedTransform(object);
        if (record != nullptr && record->Contains(point)) {
            out.push_back(object);
        }
    }
    // The highest effective layer comes first, so the front of the list is the topmost object
    // under the point.
    std::stable_sort(out.begin(), out.end(), &Scene::LayerSort);
}

// Takes the value as a plain object identifier. Values that depend on a context, such as the
// parent object, are handled by ResolveGameObjectReference and not here.
Handle<GameObject> Scene::FindObjectByReference(const Handle<GameObjectReference>& reference) const
{
    return reference.Valid() ? FindObjectByIdentifier(reference->GetValue()) : Handle<GameObject>();
}

Handle<GameObject> Scene::FindObjectByIdentifier(uint64_t identifier) const
{
    return Handle<GameObject>(FindObjectPointerByIdentifier(identifier));
}

// Searches the members first and then the objects waiting to be added, so an object added during a
// frame is found before it joins. Identifier 0 names no object.
GameObject* Scene::FindObjectPointerByIdentifier(uint64_t identifier) const
{
    if (identifier == 0) {
        return nullptr;
    }
    // The index gives a bare pointer, which says nothing about whether the object still counts as
    // valid, so the tracker is asked before it is returned.
    GameObject* found = mIdentifierIndex.FindPointer(identifier, mObjects);
    if (found != nullptr && ObjectTracker::GetInstance()->IsValid(found->GetUniqueID())) {
        return found;
    }
    // Additions wait only until the frame ends, so they are few.
    for (const Handle<GameObject>& object : mPendingAdditions) {
        if (object->GetIdentifier() == identifier && object.Valid()) {
            return object.Get();
        }
    }
    return nullptr;
}

Handle<GameObject> Scene::GetObject(int32_t index) const
{
    if (index < 0 || index >= GetObjectCount()) {
        return Handle<GameObject>();
    }
    // Steps through the set from its start, so the cost grows with the index and a loop over all
    // indices is quadratic.
    return *std::next(mObjects.begin(), index);
}

// Appends to out without clearing it, unlike FindObjectsByPoint and FindObjectsByComponent.
void Scene::GetRootObjects(std::vector<Handle<GameObject>>& out) const
{
    for (const Handle<GameObject>& object : mObjects) {
        if (!object->GetParent().Valid()) {
            out.push_back(object);
        }
    }
}

void Scene::FindObjectsByComponent(int32_t typeIdentifier, std::vector<Handle<GameObject>>& out) const
{
    out.clear();
    const ProcessorList* processors = GetProcessorsForType(typeIdentifier);
    // A processor of this type is told of each such component, so it can list the objects without
    // a search through the scene. The first one is enough, since TellProcessors tells them all
    // alike.
    if (processors != nullptr && !processors->empty() && processors->front().Valid()) {
        processors->front()->AppendDistinctObjects(out);
        return;
    }
    // Without a processor for the type, the component lists themselves are searched. An object
    // with two matching components is still listed once.
    for (const Handle<GameObject>& object : mObjects) {
        const std::vector<Handle<GameComponent>>& components = object->GetComponentList();
        bool carries = std::any_of(components.begin(), components.end(), [typeIdentifier](const auto& component) {
            return component.Valid() && component->GetTypeIdentifier() == typeIdentifier;
        });
        if (carries) {
            out.push_back(object);
        }
    }
}

// The frame ---------------------------------------------------------------------

void Scene::RunFrame()
{
    // The order of a frame: time moves on, the built-in variables are written, the phases up to
    // drawing run, the picture is submitted, the last phase runs, and only then do the held moves
    // and the waiting removals and additions take effect.
    const RootServices::Found root(GetPool());
    if (!root.Valid()) {
        KS_ERROR("Scene frame in pool %d, which has no root", GetPool());
        return;
    }
    // Time goes first, so that the variables written below and the processors see the values of
    // this frame.
    if (root.Get<TimeManager>() != nullptr) {
        root.Get<TimeManager>()->NextFrame();
    }
    // From here until it is cleared, AddObject and RemoveObject only note their requests, and
    // QueueLayerMove leaves its moves for RunPhase to carry out.
    mInFrame = true;
    if (root.IsPlayer()) {
        WriteBuiltInVariables();
    }
    if (root.Get<RenderContext>() != nullptr) {
        root.Get<RenderContext>()->StartFrame();
    }
    // Held for the frame: a processor may not end the profiler's frame under us.
    Handle<DebugManager> debug(root.Get<DebugManager>());
    if (debug.Valid()) {
        debug->StartFrame();
    }
    // The last phase is not in this loop because it has to follow the submission of the frame.
    for (int32_t phase = ComponentProcessor::kPhaseLogic; phase <= ComponentProcessor::kPhaseDraw; ++phase) {
        RunPhase(phase, debug);
    }
    if (root.Get<RenderContext>() != nullptr) {
        root.Get<RenderContext>()->SubmitFrame();
    }
    RunPhase(ComponentProcessor::kPhaseAfterDraw, debug);
    // Cleared before the changes are applied: with it set, the AddObject and RemoveObject calls
    // made there would only queue their requests again.
    mInFrame = false;

    // Settled while the pending removals are still listed, because ApplyPendingChanges empties
    // that list.
    SettleHeldLayerMoves();
    if (ApplyPendingChanges()) {
        RecomputeAllSceneLayers();
    }
    if (debug.Valid()) {
        debug->EndFrame();
    }
}

// Runs the draw phase alone, unprofiled, and without moving time on. Objects added or removed
// meanwhile stay pending, since the changes are not applied here.
void Scene::RunFrameRenderingOnly()
{
    RootServices root(GetPool());
    if (!root.Valid()) {
        KS_ERROR("Scene frame in pool %d, which has no root", GetPool());
        return;
    }
    if (root.Get<TimeManager>().Valid()) {
        root.Get<TimeManager>()->AdvanceFrameButNotTime();
    }
    mInFrame = true;
    if (root.Get<RenderContext>().Valid()) {
        root.Get<RenderContext>()->StartFrame();
    }
    RunPhase(ComponentProcessor::kPhaseDraw, Handle<DebugManager>());
    if (root.Get<RenderContext>().Valid()) {
        root.Get<RenderContext>()->SubmitFrame();
    }
    mInFrame = false;
    // Its removals wait for the next full frame, so nothing held may be dropped yet.
    FlushLayerMoves();
}

// Writes under the identifiers LookUpBuiltInVariables stored. A missing project, time manager or
// input manager leaves the variables concerned as they were.
void Scene::WriteBuiltInVariables() const
{
    const RootServices::Found root(GetPool());
    const Project* project = root.Get<Project>();
    if (project == nullptr || !project->mSystemVariables.Valid()) {
        return;
    }
    VariableDatabase& system = *project->mSystemVariables;
    // Every value is taken as a 32-bit float, as expressions compute with them.
    if (const TimeManager* time = root.Get<TimeManager>(); time != nullptr) {
        system.UpdateValue(mBuiltInVariableIDs[kTime], double(time->SecondsSinceStart()));
        system.UpdateValue(mBuiltInVariableIDs[kDeltaTime], double(time->GetFrameDelta()));
        system.UpdateValue(mBuiltInVariableIDs[kRealTime], double(time->RealTimeSecondsSinceStart()));
    }
    if (const InputManager* input = root.Get<InputManager>(); input != nullptr) {
        system.UpdateValue(mBuiltInVariableIDs[kMouseX], double(input->GetMousePosition().x));
        system.UpdateValue(mBuiltInVariableIDs[kMouseY], double(input->GetMousePosition().y));
    }
}

// Runs one phase's processors in priority order and carries out the queued layer moves after each
// that ran. The phase must lie in 1 to kPhaseCount, as it is turned directly into an array index.
void Scene::RunPhase(int32_t phase, const Handle<DebugManager>& profiler)
{
    const ProcessorList& list = mPhaseProcessors[size_t(phase - 1)];
    const bool profiling = profiler.Valid();
    // Goes by index and asks for the size each time: a processor registered during the loop joins
    // the end of the same list and still runs in this phase.
    for (size_t i = 0; i < list.size(); ++i) {
        // Passed over before its handle is copied, an idle processor costs no
        // call; a profiled frame still shows every processor.
        if (!list[i].Valid() || (!profiling && list[i]->IsIdle())) {
            continue;
        }
        // A copy: registering a processor may move the list's storage.
        Handle<ComponentProcessor> processor = list[i];
        if (profiling) {
            // The sample lives only as long as this block, so the layer moves carried out below
            // fall outside it.
            ScopedProfileSample sample(processor->GetName(), profiler);
            processor->Process();
        } else {
            processor->Process();
        }
        // What comes next, another processor or the frame's end, sees the layers the moves gave.
        CarryOutLayerMoves(true);
    }
}

// Makes the removals and then the additions that waited for the frame's end, and returns whether a
// saved object was among them, in which case RunFrame renumbers the layers.
bool Scene::ApplyPendingChanges()
{
    ObjectSet removals;
    std::vector<Handle<GameObject>> additions;
    // The locals hold the handles until the function ends, so a removed object can still be asked
    // below whether it is a saved one.
    removals.swap(mPendingRemovals);
    additions.swap(mPendingAdditions);
    // Joined in ascending unique id, each once, as a set of them would order them.
    std::sort(additions.begin(), additions.end());
    // unique drops only equal neighbours and so relies on the sort: ids 5, 3, 5 become 3, 5, 5 and
    // then 3, 5.
    additions.erase(std::unique(additions.begin(), additions.end(),
                                [](const Handle<GameObject>& a, const Handle<GameObject>& b) {
                                    return a.GetUniqueID() == b.GetUniqueID();
                                }),
                    additions.end());
    // Many objects may leave in one frame: each processor drops their entries in one pass.
    ProcessorRemovalBatch batch;
    mRemovalBatch = &batch;
    for (const Handle<GameObject>& object : removals) {
        RemoveObject(object);
    }
    // Cleared before the batch is applied, so a component that leaves as a result of it reaches
    // its processors directly and not a batch already being emptied.
    mRemovalBatch = nullptr;
    batch.Apply();
    for (const Handle<GameObject>& object : additions) {
        // An addition whose object was then removed in the same frame is void:
        // a later addition would have taken it off the removals.
        if (removals.count(object) == 0) {
            AddObject(object);
        }
    }
    // Helper objects are never saved and keep their own layers: their coming
    // and going leaves the saved objects' layers as they are.
    const auto saved = [](const Handle<GameObject>& object) { return object.Valid() && object->GetSaved(); };
    // Both lists are read whole, so an object added and removed within one frame counts as well.
    // That costs at most a renumbering that changes little.
    const bool changed = std::any_of(removals.begin(), removals.end(), saved) ||
                         std::any_of(additions.begin(), additions.end(), saved);
    // The room comes back for the next frame's additions.
    additions.clear();
    // Something queued meanwhile must not be swapped away, so the old room is returned only to an
    // empty list.
    if (mPendingAdditions.empty()) {
        mPendingAdditions.swap(additions);
    }
    return changed;
}

// Data --------------------------------------------------------------------------

void Scene::SetColorChannel(uint64_t channel, const Handle<GameObject>& object)
{
    if (!GameObjectReference::IsChannel(channel)) {
        return;
    }
    // The channel number is itself the index into mChannels, which is why the range test comes
    // first.
    Handle<GameObjectReference>& slot = mChannels[size_t(channel)];
    if (!object.Valid()) {
        // A null object empties the channel: the reference stays in its slot and only its value
        // becomes 0, which the identifier search answers with null.
        if (slot.Valid()) {
            slot->SetValue(0);
        }
        return;
    }
    // An existing reference is changed in place, so whoever else holds it follows the channel to
    // the new object.
    if (slot.Valid()) {
        slot->SetValue(object->GetIdentifier());
    } else {
        slot = GameObjectReference::CreateMonitoredReference(object->GetIdentifier(), GetPool());
    }
}

// The channel keeps an identifier and not the object, so the object is looked up on each call, and
// a channel whose object has left the scene gives null.
Handle<GameObject> Scene::GetColorChannel(uint64_t channel) const
{
    return GameObjectReference::IsChannel(channel) ? FindObjectByReference(mChannels[size_t(channel)]) : Handle<GameObject>();
}

void Scene::SynchronizeSnippets()
{
    // The snippets are refreshed on settled layers, so the queued moves come first.
    FlushLayerMoves();
    if (mSnippetProcessor.Valid()) {
        mSnippetProcessor->RefreshAllSnippets(Handle<Scene>(this));
    }
}

// Layers ------------------------------------------------------------------------

namespace {

// The first deciding component wins; an event area draws as a region when it
// has bounds, and so does an object that no component decides for.
int32_t IconKindOf(const GameObject& object)
{
    const bool hasBounds = object.GetBoundsPointCount() > 0;
    const int32_t kind = object.GetIconComponentKind();
    if (kind == GameObjectRecord::kIconEvent || kind == 0) {
        return hasBounds ? GameObjectRecord::kIconRegion
                         : (kind == 0 ? GameObjectRecord::kIconPlain : GameObjectRecord::kIconEvent);
    }
    return kind;
}

const char* TextOrNull(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : nullptr;
}

// The record borrows its name and path texts from the object, so they last only as long as those
// strings stay unchanged. The unique id is passed in because RefreshChangedRecords has only a bare
// pointer and takes it from the old record.
GameObjectRecord RecordOf(const GameObject& object, uint64_t uniqueID)
{
    GameObjectRecord record;
    record.name = TextOrNull(object.GetName());
    record.layerPath = TextOrNull(object.GetLayerPath());
    record.uniqueID = uniqueID;
    record.layer = object.GetLayer();
    record.enabled = object.GetEnabledFlag() ? 1 : 0;
    record.parentID = object.GetParentID();
    record.iconKind = IconKindOf(object);
    record.locked = object.GetLocked() ? 1 : 0;
    record.persistentIdentifier = object.GetIdentifier();
    return record;
}

// A missing text and an empty one look alike here, so IsLfdInTarget tests the handle itself where
// the difference counts.
std::string_view ViewOf(const Handle<StringObject>& text)
{
    return text.Valid() ? std::string_view(text->CString(), text->Length()) : std::string_view();
}

// The layer an entry that names something is sorted by; folders never get the editor-only boost.
int64_t SortLayerOf(const Scene::LayerFolderData& entry)
{
    return entry.object.Valid() ? Scene::GetEffectiveLayer(*entry.object) : int64_t(entry.folder->layer);
}

} // namespace

// An object decides before a folder, here and in the three functions below. An entry that names
// neither reads as layer 0.
int32_t Scene::LayerFolderData::GetLayer() const
{
    if (object.Valid()) {
        return object->GetLayer();
    }
    return folder != nullptr ? folder->layer : 0;
}

// Const because it writes through to the object or folder and leaves the entry alone. The folder
// pointer leads into mEmptyFolders and is stale once that vector moves its storage.
void Scene::LayerFolderData::SetLayer(int32_t layer) const
{
    if (object.Valid()) {
        object->SetLayer(layer);
    } else if (folder != nullptr) {
        folder->layer = layer;
    }
}

// The view looks into the object's or folder's own string, so it must be copied before SetPath is
// called on the same entry.
std::string_view Scene::LayerFolderData::GetPath() const
{
    if (object.Valid()) {
        return ViewOf(object->GetLayerPath());
    }
    return folder != nullptr ? ViewOf(folder->path) : std::string_view();
}

void Scene::LayerFolderData::SetPath(const std::string& path) const
{
    if (object.Valid()) {
        object->SetLayerPath(path.c_str());
    } else if (folder != nullptr) {
        folder->path->Set(path);
    }
}

// Lifts the editor's own guide objects by a fixed boost. The sum is made in 64 bits, so a layer
// near the 32-bit limit does not overflow.
int64_t Scene::GetEffectiveLayer(const GameObject& object)
{
    const Handle<StringObject>& name = object.GetName();
    bool editorOnly = name.Valid() && name->StartsWith(kEditorOnlyNamePrefix);
    return int64_t(object.GetLayer()) + (editorOnly ? kEditorOnlyLayerBoost : 0);
}

// The highest effective layer comes first and nulls last. An object does not come before itself,
// nor one null before another, as a strict order requires.
bool Scene::LayerSort(const Handle<GameObject>& a, const Handle<GameObject>& b)
{
    if (!a.Valid() || a.Equal(b)) {
        return false;
    }
    return !b.Valid() || GetEffectiveLayer(*b) < GetEffectiveLayer(*a);
}

// Swapping the arguments puts the lowest layer first, and also puts nulls ahead of the objects.
bool Scene::ReverseLayerSort(const Handle<GameObject>& a, const Handle<GameObject>& b)
{
    return LayerSort(b, a);
}

// Objects and folders share one scale: a folder at 5 comes before an object at 4, unless that
// object has the editor-only boost. Entries that name nothing go last.
bool Scene::LayerFolderSort(const LayerFolderData& a, const LayerFolderData& b)
{
    if (!a.NamesSomething() || (a.object.Valid() && a.object.Equal(b.object))) {
        return false;
    }
    if (!b.NamesSomething()) {
        return true;
    }
    return SortLayerOf(b) < SortLayerOf(a);
}

// Compares the plain layer numbers, without the boost LayerSort takes into account.
bool Scene::RecordLayerSort(GameObjectRecord a, GameObjectRecord b)
{
    return a.layer > b.layer;
}

// The folder itself counts as inside. The test for a slash keeps out a mere common beginning:
// "A/B" lies inside "A", but "AB" does not. An empty folder text matches the empty path, not "A".
bool Scene::IsPathInsideFolder(std::string_view path, std::string_view folder)
{
    if (path.size() < folder.size() || path.substr(0, folder.size()) != folder) {
        return false;
    }
    return path.size() == folder.size() || path[folder.size()] == '/';
}

// "A/B/C" gives "A/B"; a path without a slash is at the top level and gives an empty string.
std::string Scene::GetParentFolder(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string Scene::ReplacePathPrefix(std::string_view path, std::string_view oldPrefix, std::string_view newPrefix)
{
    // An empty old prefix stands for the top level: "B" moved into "X" becomes "X/B".
    if (oldPrefix.empty()) {
        if (newPrefix.empty()) {
            return std::string(path);
        }
        // A top-level path moved into a folder is the folder itself.
        if (path.empty()) {
            return std::string(newPrefix);
        }
        std::string result(newPrefix);
        result += '/';
        result += path;
        return result;
    }
    // This compares characters and not whole folder names, so the caller must already know that
    // the path lies inside the folder. A path with another beginning comes back unchanged.
    if (path.substr(0, oldPrefix.size()) != oldPrefix) {
        return std::string(path);
    }
    std::string result(newPrefix);
    result += path.substr(oldPrefix.size());
    // Moving to the top level leaves a slash in front: "A/B" without "A" is "/B", which becomes
    // "B". With "X/Y" as the new prefix the result is "X/Y/B" and nothing is cut.
    if (!result.empty() && result.front() == '/') {
        result.erase(0, 1);
    }
    return result;
}

bool Scene::IsLfdInTarget(const LayerFolderData& entry, const Handle<StringObject>& folder, uint64_t objectID)
{
    // A null folder must stay apart from an empty one: null can match by object id alone, while an
    // empty text is still compared with the path.
    const std::optional<std::string_view> text = folder.Valid() ? std::optional(ViewOf(folder)) : std::nullopt;
    return entry.NamesSomething() &&
           IsInTarget(entry.object.Valid() ? entry.object.GetUniqueID() : 0, entry.GetPath(), text, objectID);
}

// When both ids are given they decide alone: entry 12 does not match target 15, even if its path
// lies in the folder. Otherwise the path decides, and without a folder nothing matches.
bool Scene::IsInTarget(uint64_t entryObjectID, std::string_view path, std::optional<std::string_view> folder,
                       uint64_t objectID)
{
    if (entryObjectID != 0 && objectID != 0) {
        return entryObjectID == objectID;
    }
    return folder.has_value() && IsPathInsideFolder(path, *folder);
}

// Lists the saved objects and the empty folders in one order, topmost first. The folder entries
// point into mEmptyFolders, so the list must not outlive a change of that vector's storage.
std::vector<Scene::LayerFolderData> Scene::BuildSortedLayerEntries()
{
    std::vector<LayerFolderData> entries;
    entries.reserve(mObjects.size() + mEmptyFolders.size());
    for (const Handle<GameObject>& object : mObjects) {
        if (object->GetSaved()) {
            entries.push_back(LayerFolderData{object, nullptr, LayerFolderData::kRoleOther});
        }
    }
    for (EmptyFolderData& folder : mEmptyFolders) {
        entries.push_back(LayerFolderData{Handle<GameObject>(), &folder, LayerFolderData::kRoleOther});
    }
    // The same order as LayerFolderSort (every entry names something, no
    // object twice), with each layer read once: comparing through the
    // objects reads their names on every step, a cache miss each in a big scene.
    std::vector<std::pair<int64_t, uint32_t>> keys;
    keys.reserve(entries.size());
    for (const LayerFolderData& entry : entries) {
        // The second value is the entry's own index, read as the number of keys so far; it leads
        // back to the entry after the sort.
        keys.emplace_back(SortLayerOf(entry), uint32_t(keys.size()));
    }
    // On equal layers the objects stay ahead of the folders, which were listed after them.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    std::vector<LayerFolderData> sorted;
    sorted.reserve(entries.size());
    for (const auto& key : keys) {
        // Each index occurs once among the keys, so no entry is moved from twice.
        sorted.push_back(std::move(entries[key.second]));
    }
    return sorted;
}

// Numbers the entries without gaps while keeping their order: three of them get 2, 1 and 0 from
// the top. Objects that are not saved are not in the list and keep their layers.
void Scene::RecomputeAllSceneLayers()
{
    FlushLayerMoves();
    const std::vector<LayerFolderData> entries = BuildSortedLayerEntries();
    int32_t layer = int32_t(entries.size());
    for (const LayerFolderData& entry : entries) {
        entry.SetLayer(--layer);
    }
}

int32_t Scene::GetMaxLayer() const
{
    // Queued moves can change layers, so they are carried out before the kept maximum is judged.
    BringLayersUpToDate();
    // Kept between calls: thousands of spawns a frame each ask for it, and a
    // walk over every object per spawn would make them quadratic.
    const uint64_t writes = GameObject::SceneLayerWrites();
    // The kept value holds only while both marks are the same: members can come and go without a
    // layer being written, and layers can be written while the membership stays.
    if (mMaxLayerMembership != mMembershipRevision || mMaxLayerWrites != writes) {
        // Starting at 0 makes 0 the answer for an empty scene and for one with only negative
        // layers.
        int32_t members = 0;
        for (const Handle<GameObject>& object : mObjects) {
            members = std::max(members, object->GetLayer());
        }
        mMaxMemberLayer = members;
        mMaxLayerMembership = mMembershipRevision;
        mMaxLayerWrites = writes;
    }
    // Additions still waiting count too, so the second spawn of a frame sees the layer the first
    // one took.
    return std::max(mMaxMemberLayer, mPendingAdditions.empty() ? 0 : mPendingMaxLayer);
}

// Takes the given objects out of the layer order, puts them back side by side at target in the
// order given, and numbers the saved objects from 0 upwards.
void Scene::ChangeLayers(const std::vector<Handle<GameObject>>& objects, int32_t target)
{
    FlushLayerMoves();
    if (objects.empty()) {
        return;
    }
    std::vector<Handle<GameObject>> ordered(mObjects.begin(), mObjects.end());
    std::stable_sort(ordered.begin(), ordered.end(), &Scene::ReverseLayerSort);
    for (Handle<GameObject>& listed : ordered) {
        if (std::any_of(objects.begin(), objects.end(), [&listed](const auto& given) { return given.Equal(listed); })) {
            // Blanked and not erased, so the places of the other objects still match the layers
            // that target refers to.
            listed = Handle<GameObject>();
        }
    }
    // The first object's old place, now empty, lies before the target when it was lower.
    int64_t position = int64_t(target);
    // With five objects at 0 to 4, moving the one at 1 to layer 3 inserts it at place 4, behind
    // the old 3. The blank at place 1 gets no number, so the object ends at 3.
    if (objects.front().Valid() && objects.front()->GetLayer() < target) {
        ++position;
    }
    // A target outside the order puts the objects at its nearer end.
    position = std::clamp<int64_t>(position, 0, int64_t(ordered.size()));
    ordered.insert(ordered.begin() + position, objects.begin(), objects.end());
    int32_t layer = 0;
    for (const Handle<GameObject>& object : ordered) {
        // Blanks and objects that are not saved take no number, which keeps the saved ones free of
        // gaps.
        if (object.Valid() && object->GetSaved()) {
            object->SetLayer(layer++);
        }
    }
}

void Scene::ChangeLayer(const Handle<GameObject>& object, int32_t layer, const Handle<StringObject>& path)
{
    FlushLayerMoves();
    // An object already on this layer is left wholly alone, its path included.
    if (!object.Valid() || object->GetLayer() == layer) {
        return;
    }
    const int32_t old = object->GetLayer();
    object->SetLayer(layer);
    // Moving down lifts [layer, old) by one; moving up lowers (old, layer] by one.
    const int32_t step = layer < old ? 1 : -1;
    const int32_t low = layer < old ? layer : old + 1;
    const int32_t high = layer < old ? old - 1 : layer;
    // Moving from 5 to 2 gives the range 2 to 4 and a step of 1, so 2, 3, 4 become 3, 4, 5. Moving
    // from 2 to 5 turns 3, 4, 5 into 2, 3, 4.
    auto shifted = [&](int32_t value) { return value >= low && value <= high ? value + step : value; };
    for (const Handle<GameObject>& other : mObjects) {
        if (!other.Equal(object)) {
            other->SetLayer(shifted(other->GetLayer()));
        }
    }
    // Folders sit in the same numbering as the objects, so they have to shift with them or two
    // entries would share a layer.
    for (EmptyFolderData& folder : mEmptyFolders) {
        folder.layer = shifted(folder.layer);
    }
    object->SetLayerPath(path.Valid() ? path->CString() : "");
}

// Queued moves were asked for earlier, so they are carried out before this one.
void Scene::MoveLayer(const Handle<StringObject>& sourcePath, uint64_t sourceID, const Handle<StringObject>& targetPath,
                      uint64_t targetID, bool below)
{
    FlushLayerMoves();
    MoveLayerNow(sourcePath, sourceID, targetPath, targetID, below);
}

// Makes one move at once: marks the entries that take part, records the source folder if it has to
// be kept, and renumbers the whole list. Returns false when MarkEntries turns the move down. It
// does not look at the queue first, which MoveLayer does for it.
bool Scene::MoveLayerNow(const Handle<StringObject>& sourcePath, uint64_t sourceID,
                         const Handle<StringObject>& targetPath, uint64_t targetID, bool below)
{
    // Room for the folder the move may keep, so the entries' folder pointers stay put.
    mEmptyFolders.reserve(mEmptyFolders.size() + 1);
    std::vector<LayerFolderData> entries = BuildSortedLayerEntries();
    LayerFolderMove move;
    if (!move.MarkEntries(entries, sourcePath, sourceID, targetPath, targetID)) {
        return false;
    }
    const std::string& kept = move.GetSourceFolder();
    bool recorded = std::any_of(mEmptyFolders.begin(), mEmptyFolders.end(),
                                [&kept](const EmptyFolderData& folder) { return folder.path->Equals(kept.c_str()); });
    // The source folder is recorded as an empty one unless it has no name, is the target itself or
    // is in the list already, so no folder is recorded twice by a move.
    if (!kept.empty() && kept != move.GetTargetFolder() && !recorded) {
        AddEmptyFolderData(kept.c_str(), 0);
        // The folder was recorded at layer 0 as a mere placeholder; it joins the entries here so
        // that the renumbering covers it too.
        move.InsertKeptFolder(entries, &mEmptyFolders.back());
    }
    move.Renumber(entries, below);
    return true;
}

void Scene::QueueLayerMove(const Handle<StringObject>& sourcePath, const Handle<StringObject>& targetPath,
                           uint64_t targetID, bool below, const Handle<GameObject>& stripRoot)
{
    if (!sourcePath.Valid()) {
        return;  // names no folder: the move would change nothing
    }
    const std::optional<std::string_view> target =
        targetPath.Valid() ? std::optional<std::string_view>(std::string_view(targetPath->CString()))
                           : std::nullopt;
    mLayerMoves.Add(sourcePath->CString(), target, targetID, below, stripRoot);
    // Outside a frame no processor run will follow to carry the move out, so it is done at once.
    if (!mInFrame) {
        FlushLayerMoves();
    }
}

// Leaves nothing behind: moves that were being held are carried out as well.
void Scene::FlushLayerMoves()
{
    CarryOutLayerMoves(false);
}

// Carries out the queued moves in order. With holdDoomed, a tail that DoomedLayerMoves picks out
// may stay at the front of the queue, counted by mHeldLayerMoves, until SettleHeldLayerMoves drops
// it or has it carried out.
void Scene::CarryOutLayerMoves(bool holdDoomed)
{
    // Returns when the queue is empty, or when it has only held moves and they may stay. With 3
    // moves queued and all 3 held, a call with holdDoomed ends here, while one without it goes on
    // to carry them out.
    if (mLayerMoves.Size() == mHeldLayerMoves && (holdDoomed || mHeldLayerMoves == 0)) {
        return;
    }
    // Taken out first: the layer operations the batch calls look at the queue again.
    LayerMoveQueue moves;
    moves.Swap(mLayerMoves);
    mHeldLayerMoves = 0;
    // Divides the queue: of 10 moves with doomed at 7, moves 0 to 6 are carried out now and 7 to 9
    // are judged below. When doomed equals the size, none is a candidate for holding.
    const size_t doomed = holdDoomed ? DoomedLayerMoves::FindDoomedTail(*this, moves) : moves.Size();
    LayerMoveBatch(*this).Apply(moves, 0, doomed);
    size_t held = 0;
    // Judged after the moves before them, on the order those leave; held
    // only while nothing was queued meanwhile, so the held ones stay first.
    if (doomed < moves.Size()) {
        if (mLayerMoves.Empty() && DoomedLayerMoves::OnlyRearrangeThemselves(*this, moves, doomed)) {
            held = moves.Size() - doomed;
        } else {
            LayerMoveBatch(*this).Apply(moves, doomed, moves.Size());
        }
    }
    // The room comes back for the next frame: growing it again for thousands
    // of spawns a frame reallocates it many times over.
    moves.DropFront(moves.Size() - held);
    // What is left in moves is the held tail, or nothing but its room. A queue that filled up
    // meanwhile stands as it is, and this one is let go.
    if (mLayerMoves.Empty()) {
        mLayerMoves.Swap(moves);
        mHeldLayerMoves = held;
    }
}

// Called at the end of a full frame, once the processors have run, to decide what becomes of the
// moves held during it.
void Scene::SettleHeldLayerMoves()
{
    if (mHeldLayerMoves == 0) {
        return;
    }
    // Asked a second time because processors that ran after the holding may have changed what it
    // relied on. If the answer is still yes the moves are dropped undone, and otherwise they are
    // carried out after all.
    if (DoomedLayerMoves::StillDoomed(*this, mLayerMoves, mHeldLayerMoves)) {
        mLayerMoves.DropFront(mHeldLayerMoves);
        mHeldLayerMoves = 0;
    } else {
        FlushLayerMoves();
    }
}

// Lets const functions read settled layers: carrying out the moves changes the scene, so the const
// is cast away. Held moves are carried out here too.
void Scene::BringLayersUpToDate() const
{
    if (!mLayerMoves.Empty()) {
        const_cast<Scene*>(this)->FlushLayerMoves();
    }
}

void Scene::AddEmptyFolderData(const char* path, int32_t layer)
{
    // Moves asked for earlier must not meet a folder that was added after them.
    FlushLayerMoves();
    GameObject::NoteRecordCountChange();
    // This can move the vector's storage, which ends the folder pointers of entries built before;
    // MoveLayerNow therefore reserves room in advance.
    mEmptyFolders.push_back(EmptyFolderData{StringObject::CreateFromCString(path, GetPool()), layer});
}

void Scene::ClearEmptyFolders()
{
    // A move can record the folder it leaves behind, so queued moves run before the list is
    // emptied and not after.
    FlushLayerMoves();
    GameObject::NoteRecordCountChange();
    mEmptyFolders.clear();
}

const char* Scene::GetEmptyFolderPath(int32_t index) const
{
    // Comes before the range test, since a queued move can add a folder and so change the count.
    BringLayersUpToDate();
    if (index < 0 || index >= GetEmptyFolderCount()) {
        return nullptr;
    }
    return mEmptyFolders[size_t(index)].path->CString();
}

int32_t Scene::GetEmptyFolderLayer(int32_t index) const
{
    BringLayersUpToDate();
    if (index < 0 || index >= GetEmptyFolderCount()) {
        // An index outside the list gives -1, while GetEmptyFolderPath answers it with null.
        return -1;
    }
    return mEmptyFolders[size_t(index)].layer;
}

void Scene::SetEmptyFolderLayer(int32_t index, int32_t layer)
{
    BringLayersUpToDate();
    if (index >= 0 && index < GetEmptyFolderCount()) {
        GameObject::NoteRecordCountChange();
        mEmptyFolders[size_t(index)].layer = layer;
    }
}

// This list and the one with folders share mRecordBuffer, so the array handed out lasts only until
// either is asked for again.
void Scene::GetGameObjectRecordList(const GameObjectRecord*& outRecords, int32_t& outCount)
{
    FlushLayerMoves();
    FillRecordBuffer(false, outRecords, outCount);
}

void Scene::GetGameObjectAndEmptyFolderRecordList(const GameObjectRecord*& outRecords, int32_t& outCount)
{
    FlushLayerMoves();
    FillRecordBuffer(true, outRecords, outCount);
}

void Scene::FillRecordBuffer(bool withEmptyFolders, const GameObjectRecord*& outRecords, int32_t& outCount)
{
    if (!RefreshChangedRecords()) {
        FillEveryRecord();
    }
    // The folders are few and change on roads that name no row: written on every call.
    mRecordBuffer.resize(mRecordObjects.size());
    // Folders go behind the objects, so the row numbers the objects were given still match their
    // records.
    if (withEmptyFolders) {
        for (const EmptyFolderData& folder : mEmptyFolders) {
            GameObjectRecord record;
            record.name = folder.path->CString();
            record.layerPath = folder.path->CString();
            record.uniqueID = kNullObjectID;
            record.layer = folder.layer;
            record.parentID = kNullObjectID;
            // A folder is shown enabled; it has no flag of its own.
            record.enabled = 1;
            mRecordBuffer.push_back(record);
        }
    }
    outCount = int32_t(mRecordBuffer.size());
    // With no records the caller's pointer is left untouched, and the count of 0 alone tells that
    // the list is empty.
    if (outCount > 0) {
        outRecords = mRecordBuffer.data();
    }
}

// Rewrites only the rows noted since the last look at the change log. Returns false when that
// cannot be trusted to cover the changes: the buffer was never filled, the membership changed, or
// the log no longer holds the notes or names the whole scene. FillEveryRecord must follow then.
bool Scene::RefreshChangedRecords()
{
    if (!mRecordBufferFilled || mRecordSource.membership != mMembershipRevision) {
        return false;
    }
    uint64_t upTo = 0;
    if (!RecordChangeLog::RowsSince(mRecordSource.logSequence, GetUniqueID(), mChangedRows, upTo)) {
        return false;
    }
    // Moved on only after the log could be read; notes taken past upTo are found by the next call.
    mRecordSource.logSequence = upTo;
    // Unchanged membership: every object listed is still in mObjects, which keeps it.
    for (const int32_t row : mChangedRows) {
        // The buffer may still have folder records from the last call behind the objects, so the
        // bound is the object list and not the buffer.
        if (size_t(row) < mRecordObjects.size()) {
            GameObjectRecord& record = mRecordBuffer[size_t(row)];
            record = RecordOf(*mRecordObjects[size_t(row)], record.uniqueID);
        }
    }
    return true;
}

// Builds the object records anew in set order and tells each object its row, which is what later
// lets a single change be noted and refreshed alone.
void Scene::FillEveryRecord()
{
    // Taken first: a change noted during the fill is read by it or replayed after.
    mRecordSource = RecordBufferSource{RecordChangeLog::GetSequence(), mMembershipRevision};
    mRecordBufferFilled = true;
    mRecordBuffer.clear();
    mRecordObjects.clear();
    for (const Handle<GameObject>& object : mObjects) {
        if (!object->GetSaved()) {
            // A negative row keeps the object's changes out of the log, since NoteRow ignores it.
            object->SetRecordRow(-1);
            continue;
        }
        // The buffer's size before the push is the row this object is about to take.
        object->SetRecordRow(int32_t(mRecordBuffer.size()));
        mRecordObjects.push_back(object.Get());
        mRecordBuffer.push_back(RecordOf(*object, object.GetUniqueID()));
    }
}

// Snapshots ---------------------------------------------------------------------

Handle<ImageAsset> Scene::GetSnapshotImage(uint64_t identifier) const
{
    const auto found = mSnapshotImages.find(identifier);
    return found != mSnapshotImages.end() ? found->second : Handle<ImageAsset>();
}

// An image already stored under the identifier is replaced.
void Scene::AddSnapshotImage(const Handle<ImageAsset>& image, uint64_t identifier)
{
    mSnapshotImages[identifier] = image;
}

void Scene::RemoveSnapshotImage(uint64_t identifier)
{
    mSnapshotImages.erase(identifier);
}

// Records the scene as it is now and appends the result to the list, whatever the index. The index
// only chooses a snapshot to serve as template; one outside the list, such as -1, means none.
uint64_t Scene::CaptureSnapshot(int32_t index)
{
    FlushLayerMoves();
    const Handle<Snapshot> templateSnapshot = GetSnapshot(index);
    Handle<Snapshot> snapshot(ObjectTracker::GetInstance()->CreateObject<Snapshot>(GetPool()));
    snapshot->Record(Handle<Scene>(this), templateSnapshot);
    snapshot->SetName(kNewSnapshotName);
    mSnapshots.push_back(snapshot);
    return snapshot->GetIdentifier();
}

void Scene::SelectSnapshot(int32_t index)
{
    FlushLayerMoves();
    Handle<Scene> self(this);
    // The base is the arrangement before a snapshot was shown. It is recorded at the first
    // selection and kept when another follows, so ClearSnapshot leads back to the authored state
    // and not to the snapshot shown before.
    if (!mBaseSnapshot.Valid()) {
        mBaseSnapshot = ObjectTracker::GetInstance()->CreateObject<Snapshot>(GetPool());
        mBaseSnapshot->Record(self, Handle<Snapshot>());
    }
    if (IsSnapshotIndex(index)) {
        mSnapshots[size_t(index)]->Restore(self);
    }
}

void Scene::ClearSnapshot()
{
    FlushLayerMoves();
    if (!mBaseSnapshot.Valid()) {
        return;
    }
    mBaseSnapshot->Restore(Handle<Scene>(this));
    // Emptied after the restore, so that the next SelectSnapshot records a fresh base.
    mBaseSnapshot.Clear();
}

// Changes the list alone: the scene stays as shown, and an image stored under the snapshot's
// identifier stays until RemoveSnapshotImage is called.
void Scene::DeleteSnapshot(int32_t index)
{
    if (IsSnapshotIndex(index)) {
        mSnapshots.erase(mSnapshots.begin() + index);
    }
}

void Scene::SetSnapshotName(int32_t index, const char* name)
{
    if (IsSnapshotIndex(index)) {
        mSnapshots[size_t(index)]->SetName(name);
    }
}

Handle<Snapshot> Scene::GetSnapshot(int32_t index) const
{
    return IsSnapshotIndex(index) ? mSnapshots[size_t(index)] : Handle<Snapshot>();
}

uint64_t Scene::GetSnapshotIdentifier(int32_t index) const
{
    return IsSnapshotIndex(index) ? mSnapshots[size_t(index)]->GetIdentifier() : 0;
}

bool Scene::IsSnapshotDirty(int32_t index)
{
    return IsSnapshotIndex(index) && mSnapshots[size_t(index)]->HaveObjectsChangedSinceSnapshot(Handle<Scene>(this));
}

// Gives -1 when no snapshot has the identifier, which InsertSnapshot uses to tell a new one from a
// duplicate.
int32_t Scene::FindSnapshotIndex(uint64_t identifier) const
{
    for (size_t i = 0; i < mSnapshots.size(); ++i) {
        if (mSnapshots[i]->GetIdentifier() == identifier) {
            return int32_t(i);
        }
    }
    return -1;
}

void Scene::InsertSnapshot(const Handle<Snapshot>& snapshot, int32_t index)
{
    // An index equal to the count is allowed and appends.
    if (!snapshot.Valid() || index < 0 || index > GetSnapshotCount()) {
        KS_ERROR("Scene %d: snapshot not inserted at %d: %s", GetSlot(), index,
                 snapshot.Valid() ? "the index is outside the list" : "no snapshot");
        return;
    }
    // A snapshot whose identifier is already listed is passed over without a message.
    if (FindSnapshotIndex(snapshot->GetIdentifier()) < 0) {
        mSnapshots.insert(mSnapshots.begin() + index, snapshot);
    }
}

void Scene::ShiftSnapshots(const Vector2& shift)
{
    for (const Handle<Snapshot>& snapshot : mSnapshots) {
        snapshot->AdjustOrigin(shift);
    }
    // The base has to move as well, or ClearSnapshot and Serialize would bring back positions
    // measured from the old origin.
    if (mBaseSnapshot.Valid()) {
        mBaseSnapshot->AdjustOrigin(shift);
    }
}

// File --------------------------------------------------------------------------

void Scene::SetOrigin(int32_t originLocation)
{
    // The view is panned by the same shift the objects get. Deserialize calls MoveToOrigin
    // directly and so leaves the view alone.
    const Vector2 shift = MoveToOrigin(originLocation);
    RootServices root(GetPool());
    if (shift != Vector2::ZERO && root.Valid() && root.Get<CameraManager>().Valid()) {
        root.Get<CameraManager>()->SetPan(root.Get<CameraManager>()->GetPan() + shift);
    }
}

Vector2 Scene::MoveToOrigin(int32_t originLocation)
{
    // The shift is relative to where things are now, so asking for the present origin again must
    // not move them a second time.
    if (originLocation == mOriginLocation) {
        return Vector2::ZERO;
    }
    RootServices root(GetPool());
    if (!root.Valid() || !root.Get<Project>().Valid()) {
        KS_ERROR("Scene %d: no project to take the stage size from; origin unchanged", GetSlot());
        return Vector2::ZERO;
    }
    Vector2 shift = SceneFile::ComputeOriginShift(originLocation, root.Get<Project>()->mStageWidth,
                                                  root.Get<Project>()->mStageHeight);
    std::vector<Handle<GameObject>> objects(mObjects.begin(), mObjects.end());
    SceneFile::ShiftRootObjects(objects, shift);
    ShiftSnapshots(shift);
    // Set only once the objects and snapshots have moved; when there is no project the old value
    // stays and still describes their positions.
    mOriginLocation = originLocation;
    return shift;
}

void Scene::WriteColorChannels(const Handle<Archive>& archive) const
{
    for (const auto& [first, last] : {std::pair{GameObjectReference::kFirstColorChannel, GameObjectReference::kLastColorChannel},
                                      std::pair{GameObjectReference::kFirstProjectChannel,
                                                GameObjectReference::kLastProjectChannel}}) {
        // The last channel of a range is included. A channel that leads to no object is not
        // written and so stays unassigned when the file is read.
        for (uint64_t channel = first; channel <= last; ++channel) {
            Handle<GameObject> object = GetColorChannel(channel);
            if (object.Valid()) {
                SceneFile::WriteColorChannel(archive, int32_t(channel), object->GetIdentifier());
            }
        }
    }
}

Handle<Archive> Scene::Serialize(bool exportFlag)
{
    FlushLayerMoves();
    // A shown snapshot is only the editor's view: the file keeps the authored
    // arrangement, and the view comes back once it is written.
    Handle<Scene> self(this);
    Handle<Snapshot> shown;
    if (mBaseSnapshot.Valid()) {
        // The view is recorded before the base is restored, because the restore overwrites it;
        // after the writing it is brought back from this temporary snapshot.
        shown = ObjectTracker::GetInstance()->CreateObject<Snapshot>(GetPool());
        shown->Record(self, Handle<Snapshot>());
        mBaseSnapshot->Restore(self);
    }
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(GetPool()));
    std::vector<Handle<GameObject>> objects(mObjects.begin(), mObjects.end());
    SceneFile::WriteObjects(archive, objects, exportFlag);
    WriteColorChannels(archive);
    // An export carries neither the empty folders nor, below, the snapshot images.
    if (!exportFlag) {
        for (const EmptyFolderData& folder : mEmptyFolders) {
            SceneFile::WriteEmptyFolder(archive, folder.layer, folder.path);
        }
    }
    SceneFile::WriteSnapshots(archive, mSnapshots, exportFlag ? nullptr : &mSnapshotImages);
    mSceneVariables->Serialize(archive, -1, exportFlag);
    mSceneLists->Serialize(archive, -1, exportFlag);
    SceneFile::WriteOriginAndVersion(archive, mOriginLocation);
    if (shown.Valid()) {
        shown->Restore(self);
    }
    return archive;
}

// Adds the archive's contents to the scene in an order the steps depend on: objects before the
// channels and parents that look them up, variables before positions are moved or fixed up, and
// the renumbering of layers after the objects and folders are in.
void Scene::Deserialize(const Handle<Archive>& archive)
{
    if (!archive.Valid()) {
        KS_ERROR("Scene %d: no archive to read", GetSlot());
        return;
    }
    sSceneLoadInProgress = true;
    std::vector<Handle<GameObject>> objects = SceneFile::ReadObjects(archive, GetPool());
    mIdentifierIndex.Reserve(mObjects.size() + objects.size());
    for (const Handle<GameObject>& object : objects) {
        // Loading belongs outside a frame: within one, AddObject would only queue the objects, and
        // the members that MoveToOrigin shifts would not include them.
        AddObject(object);
    }
    for (const SceneFile::ChannelAssignment& assignment : SceneFile::ReadColorChannels(*archive)) {
        // An identifier that names nothing leaves the channel unassigned.
        Handle<GameObject> object = FindObjectByIdentifier(assignment.identifier);
        if (object.Valid()) {
            SetColorChannel(assignment.channel, object);
        }
    }
    for (const SceneFile::EmptyFolder& folder : SceneFile::ReadEmptyFolders(*archive)) {
        AddEmptyFolderData(folder.path.c_str(), folder.layer);
    }
    // Objects name their parents by identifier, so parents are connected once all exist.
    SceneGameObjectFinder finder(Handle<Scene>(this));
    SceneFile::ConnectParents(objects, finder);
    // Read before the origin is settled, which moves them with the objects.
    mSnapshots = SceneFile::ReadSnapshots(archive, GetPool());
    RootServices root(GetPool());
    // Thumbnails are the editor's; a game never shows them.
    mSnapshotImages.clear();
    if (root.IsEditor()) {
        mSnapshotImages = SceneFile::ReadSnapshotImages(*archive, GetPool());
    }
    // Before the origin and version fix-ups, which read positions bound to scene variables.
    mSceneVariables->Deserialize(archive, -1, false);
    mSceneLists->Deserialize(archive, -1, Handle<GameObject>());
    // The file's own origin is taken over first, so that MoveToOrigin compares it with the
    // project's and shifts by the difference; equal origins move nothing.
    mOriginLocation = SceneFile::ReadOriginLocation(*archive);
    // A file joining the project moves into its coordinates; the view stays,
    // for the scene may be built while another one shows (a scene change).
    if (root.Valid() && root.Get<Project>().Valid()) {
        MoveToOrigin(root.Get<Project>()->mOriginLocation);
    }
    // The fix-ups get just the objects read here, not those the scene had before.
    SceneFile::ApplyVersionFixUps(SceneFile::ReadVersion(*archive), objects);
    // Layers from a file may have gaps or repeats, and AddObject gave numbers of its own to
    // objects without one, so the order is made dense at the end.
    RecomputeAllSceneLayers();
    sSceneLoadInProgress = false;
}

} // namespace KS
