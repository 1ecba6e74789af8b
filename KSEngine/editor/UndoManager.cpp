/*
 * Keeps the editor's undo steps in one list with an index to the current one. A push closes the
 * current step to merged edits, cuts the redo tail, records the paths' bounds unless a PushRun is
 * active, stamps the new step and tells the host its name. Undo lowers the index and Redo raises
 * it; both hand the step to Apply, which runs its change together with the derived changes and
 * swaps the path bounds. A PushRun must outlive the pushes it covers, since they read the
 * callbacks it holds.
 */
#include "editor/UndoManager.h"

#include <algorithm>
#include <utility>

#include "core/HostCallbacks.h"
#include "core/RootServices.h"
#include "core/SceneSwitchSubscribers.h"
#include "editor/Editor.h"
#include "editor/PathProcessor.h"
#include "editor/UndoCreateDeleteObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

void UndoManager::Checkpoint::Init()
{
    mDirtyIdentifier = 0;
    mAccumulationKey = 0;
    mAccumulationKind = 0;
    mOpen = false;
}

UndoManager::~UndoManager()
{
    // Index -1 keeps nothing, and popping one by one fixes the order in which the steps go.
    DropAfter(-1);
}

void UndoManager::Init()
{
    SceneSwitchSubscribers::Instance().SubscribeRootManager<UndoManager, &UndoManager::EnterScene, true>(
        SceneSwitchSubscribers::kUndo);
    DropAfter(-1);
    mCurrent = -1;
    mCounter = 0;
}

void UndoManager::SetUndoCheckpoint(Handle<Checkpoint> checkpoint)
{
    if (!checkpoint.Valid()) {
        return;
    }
    // Inside a run the PushRun constructor has already settled the mirrors.
    if (mPushRuns == 0) {
        SettleMirrors();
    }
    // This must come before the push moves mCurrent, or it would act on the new step and leave the
    // old one open.
    CloseOpenCheckpoint();
    // With five steps and mCurrent at 2, steps 3 and 4 go and the new step lands at index 3.
    DropAfter(mCurrent);
    // The steps of a run change no path between their pushes: each keeps
    // none, so a run of many steps does not copy every path's bounds each.
    if (mPushRuns == 0) {
        if (Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool()); scene.Valid()) {
            checkpoint->mPathBounds = PathProcessor::CaptureBounds(*scene);
        }
    }
    // The handle is moved into the list on the next line, so the step is reached through this
    // reference from here on.
    Checkpoint& step = *checkpoint;
    mCheckpoints.push_back(std::move(checkpoint));
    mCurrent = int32_t(mCheckpoints.size()) - 1;
    // Incrementing first makes the first stamp 1, which leaves 0 to mean that nothing can be
    // undone.
    step.mDirtyIdentifier = ++mCounter;
    // A run's callbacks are read in place: a copy of the shared block is two
    // atomic counts a step.
    const std::shared_ptr<const HostCallbacks> lone = mPushRuns > 0 ? nullptr : HostCallbacks::Current();
    const HostCallbacks& callbacks = mPushRuns > 0 ? *mRunCallbacks : *lone;
    if (HostCallbacks::RegisterUndo callback = callbacks.registerUndo; callback != nullptr) {
        callback(step.GetName());
    }
}

UndoManager::PushRun::PushRun(UndoManager& undo) : mUndo(undo)
{
    // Runs may nest: only the outermost settles and reads the callbacks, and the others just raise
    // the count.
    if (mUndo.mPushRuns++ == 0) {
        mUndo.SettleMirrors();
        mUndo.mRunCallbacks = HostCallbacks::Current();
    }
}

UndoManager::PushRun::~PushRun()
{
    if (--mUndo.mPushRuns == 0) {
        mUndo.mRunCallbacks.reset();
    }
}

UndoManager::Checkpoint* UndoManager::CurrentStep() const
{
    return mCurrent >= 0 && mCurrent < int32_t(mCheckpoints.size()) ? mCheckpoints[size_t(mCurrent)].Get() : nullptr;
}

void UndoManager::SetAccumulatingCheckpoint(Handle<Checkpoint> checkpoint, uint64_t key, int32_t kind)
{
    // The raw pointer is taken before the handle is moved away; after the push the stack holds the
    // step, so the pointer still serves to open it.
    Checkpoint* step = checkpoint.Valid() ? checkpoint.Get() : nullptr;
    SetUndoCheckpoint(std::move(checkpoint));
    if (step != nullptr && step->IsAccumulable(kind)) {
        step->mAccumulationKey = key;
        step->mAccumulationKind = kind;
        step->mOpen = true;
    }
}

Handle<UndoManager::Checkpoint> UndoManager::FindOpenCheckpoint(int32_t typeIdentifier, uint64_t key,
                                                                int32_t kind) const
{
    // Only the current step: one left open and then undone is never found.
    const Checkpoint* current = CurrentStep();
    if (current != nullptr && current->GetTypeIdentifier() == typeIdentifier && current->mOpen &&
        current->mAccumulationKey == key && current->mAccumulationKind == kind) {
        return mCheckpoints[size_t(mCurrent)];
    }
    return Handle<Checkpoint>();
}

void UndoManager::CloseOpenCheckpoint()
{
    if (Checkpoint* current = CurrentStep(); current != nullptr) {
        current->mOpen = false;
    }
}

const char* UndoManager::GetLastCheckpointName() const
{
    Handle<Checkpoint> current = GetCheckpoint(mCurrent);
    return current.Valid() ? current->GetName() : nullptr;
}

const char* UndoManager::GetNextCheckpointName() const
{
    Handle<Checkpoint> next = GetCheckpoint(mCurrent + 1);
    return next.Valid() ? next->GetName() : nullptr;
}

int32_t UndoManager::GetLastCheckpointDirtyIdentifier() const
{
    Handle<Checkpoint> current = GetCheckpoint(mCurrent);
    return current.Valid() ? current->mDirtyIdentifier : 0;
}

void UndoManager::UndoLastCheckpoint()
{
    if (!HasCurrentScene() || mCurrent < 0 || mCurrent >= int32_t(mCheckpoints.size())) {
        return;
    }
    Handle<Checkpoint> entry = mCheckpoints[size_t(mCurrent)];
    // The index moves before the step is applied, so code running inside Undo already sees the
    // earlier step as current.
    --mCurrent;
    if (entry.Valid()) {
        Apply(*entry, false);
    } else {
        SettleMirrors();
    }
    RefreshEditor();
}

void UndoManager::Apply(Checkpoint& step, bool redo) const
{
    // A step that has been undone or redone takes no more merged edits; the next edit of that
    // property finds no open step here.
    step.mOpen = false;
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    // Captured before anything changes, these are the bounds of the state being left. Without a
    // scene the step's own bounds stand in, so the swap at the end changes nothing.
    std::vector<KeptPathBounds> shown = scene.Valid() ? PathProcessor::CaptureBounds(*scene) : step.mPathBounds;
    if (redo) {
        step.Redo();
        for (const std::function<void(bool)>& change : step.mDerivedChanges) {
            change(true);
        }
    } else {
        // Derived changes were made on top of the step, and later ones on top of earlier ones, so
        // they are taken back last to first and before the step's own Undo.
        std::for_each(step.mDerivedChanges.rbegin(), step.mDerivedChanges.rend(),
                      [](const std::function<void(bool)>& change) { change(false); });
        step.Undo();
    }
    SettleMirrors();
    if (scene.Valid()) {
        PathProcessor::PutBackBounds(*scene, shown, step.mPathBounds);
    }
    // Going from state B back to state A, the step held A's bounds and now keeps B's, ready for
    // the redo; a redo swaps them the other way.
    step.mPathBounds = std::move(shown);
}

void UndoManager::RedoLastCheckpoint()
{
    // At the newest step there is nothing to redo. With mCurrent at -1 and steps in the list, the
    // redo starts at index 0.
    if (!HasCurrentScene() || mCurrent + 1 >= int32_t(mCheckpoints.size())) {
        return;
    }
    ++mCurrent;
    Handle<Checkpoint> entry = mCheckpoints[size_t(mCurrent)];
    if (entry.Valid()) {
        Apply(*entry, true);
    } else {
        SettleMirrors();
    }
    RefreshEditor();
}

void UndoManager::FlushCheckpoints()
{
    // The index is cleared before the steps are dropped, so it does not point past the end while
    // they go.
    mCurrent = -1;
    DropAfter(-1);
    mCounter = 0;
}

void UndoManager::SetUndoCallback(UndoCallback callback)
{
    HostCallbacks::Set(&HostCallbacks::registerUndo, callback);
}

void UndoManager::AttachDerivedChange(std::function<void(bool redo)> change)
{
    if (Checkpoint* current = CurrentStep(); current != nullptr) {
        current->mDerivedChanges.push_back(std::move(change));
    }
}

Handle<UndoManager::Checkpoint> UndoManager::GetCheckpoint(int32_t index) const
{
    if (index < 0 || index >= int32_t(mCheckpoints.size())) {
        return Handle<Checkpoint>();
    }
    return mCheckpoints[size_t(index)];
}

void UndoManager::GatherCreatedObjects(const Handle<UndoCreateDeleteObject>& gatherer)
{
    mGatherer = gatherer;
}

void UndoManager::RecordCreatedObjects(const char* name, const std::vector<Handle<GameObject>>& objects)
{
    // With a gatherer set, the objects are only added to it: name goes unused and no step is
    // pushed here.
    if (mGatherer.Valid()) {
        for (const Handle<GameObject>& object : objects) {
            mGatherer->AddObject(object);
        }
        return;
    }
    Handle<UndoCreateDeleteObject> step = CreateCheckpoint<UndoCreateDeleteObject>(name, GetPool());
    if (!step.Valid()) {
        return;
    }
    step->SetOperation(UndoCreateDeleteObject::kCreated);
    for (const Handle<GameObject>& object : objects) {
        step->AddObject(object);
    }
    SetUndoCheckpoint(step);
}

void UndoManager::RefreshEditor()
{
    Handle<Editor> editor = RootServices(GetPool()).Get<Editor>();
    if (editor.Valid()) {
        editor->RefreshUI();
    }
}

void UndoManager::DropAfter(int32_t index)
{
    // The count to keep is one more than the index, so -1 gives 0; the clamp stops a lower index
    // from turning into a huge unsigned size.
    const size_t keep = size_t(std::max(index + 1, 0));
    while (mCheckpoints.size() > keep) {
        mCheckpoints.pop_back();
    }
}

void UndoManager::EnterScene()
{
    FlushCheckpoints();
    SettleMirrors();
}

void UndoManager::SettleMirrors() const
{
    if (Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool()); scene.Valid()) {
        PathProcessor::Settle(*scene);
    }
}

bool UndoManager::HasCurrentScene() const
{
    Handle<SceneManager> scenes = RootServices(GetPool()).Get<SceneManager>();
    return scenes.Valid() && scenes->GetCurrentSceneAsset().Valid();
}

} // namespace KS
