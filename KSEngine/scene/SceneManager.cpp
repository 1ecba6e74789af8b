/*
 * Runs the current scene of one pool each frame and switches between scenes. A scene normally
 * passes through PreloadScene, ConstructScene and SelectScene in that order. The current scene is
 * not stored by itself but read from the current asset. While a frame runs, mInUpdate makes
 * construction and selection requests wait in one slot each, so a scene is not replaced under its
 * own running code; Update carries them out afterwards. Static lookups let other code reach the
 * current scene through a root or a pool number.
 */
#include "scene/SceneManager.h"

#include <utility>

#include "assets/AssetDatabase.h"
#include "core/RootServices.h"
#include "core/EventManager.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/SceneSwitchSubscribers.h"
#include "core/StampedLookup.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "data/VariableScopes.h"
#include "project/Project.h"
#include "scene/ReferenceMonitor.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneChangedEvent.h"

namespace KS {

void SceneManager::SetSceneLoadCallbacks(SceneLoadCallback loadStart, SceneLoadCallback loadEnd)
{
    HostCallbacks::Set(&HostCallbacks::sceneLoadStart, loadStart);
    HostCallbacks::Set(&HostCallbacks::sceneLoadEnd, loadEnd);
}

void SceneManager::Init()
{
    // These callbacks capture nothing and look the scene up on each call, so they follow scene
    // switches and do not refer to this manager.
    VariableScopes::Instance().OfferVariables(VariableScopes::kScene, [](const RootServices& root) {
        Handle<Scene> scene = GetCurrentSceneOfRoot(root);
        return VariableScopes::VariableDatabases{scene.Valid() ? scene->GetSceneVariables() : Handle<VariableDatabase>()};
    });
    VariableScopes::Instance().OfferLists(VariableScopes::kScene, [](const RootServices& root) {
        Handle<Scene> scene = GetCurrentSceneOfRoot(root);
        return scene.Valid() ? scene->GetListDatabase() : Handle<ListDatabase>();
    });
    Project::SetOriginChangedCallback([](int32_t pool, int32_t originLocation) {
        Handle<Scene> scene = GetCurrentSceneOfPool(pool);
        if (scene.Valid()) {
            scene->SetOrigin(originLocation);
        }
    });
    mSceneChangedEvent = ObjectTracker::GetInstance()->CreateObject<SceneChangedEvent>(GetPool());
    mInUpdate = false;
}

void SceneManager::Shutdown()
{
    RootServices root(GetPool());
    // The asset goes back to the database while the handle still names it. During teardown the
    // root or the database may already be gone, and then only the handles are cleared.
    if (mCurrentSceneAsset.Valid() && root.Valid() && root.Get<AssetDatabase>().Valid()) {
        root.Get<AssetDatabase>()->ReleaseAsset(mCurrentSceneAsset);
    }
    mCurrentSceneAsset.Clear();
    mPendingSelection.Clear();
    mPendingConstruction.Clear();
    mSceneChangedEvent.Clear();
    mReferenceMonitors.clear();
}

void SceneManager::Update()
{
    mInUpdate = true;
    Handle<Scene> scene = GetCurrentScene();
    if (scene.Valid()) {
        scene->RunFrame();
    }
    // Reset before the requests are carried out; otherwise the two calls below would just store
    // them again.
    mInUpdate = false;

    // Taken out first: carrying a request out may ask for another.
    Handle<SceneAsset> construction;
    std::swap(construction, mPendingConstruction);
    // Construction comes before selection because SelectScene ignores an asset that is not built.
    // A frame that asks for both on the same asset thus gets both done here.
    if (construction.Valid()) {
        ConstructScene(construction);
    }
    Handle<SceneAsset> selection;
    std::swap(selection, mPendingSelection);
    if (selection.Valid()) {
        SelectScene(selection);
    }
}

// Requests made during this frame stay in their slots until the next Update, as nothing here
// carries them out.
void SceneManager::RenderOnly()
{
    mInUpdate = true;
    Handle<Scene> scene = GetCurrentScene();
    if (scene.Valid()) {
        scene->RunFrameRenderingOnly();
    }
    mInUpdate = false;
}

Handle<SceneAsset> SceneManager::PreloadScene(const char* path, bool blocking)
{
    // The host hears of the start before the database is checked, so also for a load that then
    // fails. The matching end is reported by CarryOutSelection, not when loading finishes.
    if (HostCallbacks::SceneLoad loadStart = HostCallbacks::Current()->sceneLoadStart) {
        loadStart(path);
    }
    RootServices root(GetPool());
    if (!root.Valid() || !root.Get<AssetDatabase>().Valid()) {
        KS_ERROR("No asset database to load the scene %s", path != nullptr ? path : "");
        return Handle<SceneAsset>();
    }
    return root.Get<AssetDatabase>()->LoadAsset<SceneAsset>(path, blocking);
}

void SceneManager::ConstructScene(const Handle<SceneAsset>& asset)
{
    if (mInUpdate) {
        // One slot only: a later request in the same frame replaces an earlier one.
        mPendingConstruction = asset;
        return;
    }
    // References created while the scene is built are recorded in a fresh monitor.
    if (!mReferenceMonitors.empty()) {
        mReferenceMonitors.pop_back();
    }
    PushNewReferenceMonitor();
    if (asset.Valid() && !asset->Constructed() && !asset.Equal(mCurrentSceneAsset)) {
        asset->ConstructScene();
    }
}

void SceneManager::SelectScene(const Handle<SceneAsset>& asset)
{
    if (mInUpdate) {
        mPendingSelection = asset;
        return;
    }
    // An unbuilt asset is dropped without a message and the current scene stays. A null asset
    // passes, and clears the current scene.
    if (asset.Valid() && !asset->Constructed()) {
        return;
    }
    CarryOutSelection(asset);
}

void SceneManager::CarryOutSelection(const Handle<SceneAsset>& asset)
{
    RootServices root(GetPool());
    if (!root.Valid()) {
        KS_ERROR("Scene selection in pool %d, which has no root", GetPool());
        return;
    }
    // Sent while the old scene is still current, so subscribers can still reach it.
    SceneSwitchSubscribers::Instance().NotifyLeaving(GetPool());
    // Selecting the current asset again must not release it, since it stays in use.
    if (mCurrentSceneAsset.Valid() && !mCurrentSceneAsset.Equal(asset) && root.Get<AssetDatabase>().Valid()) {
        root.Get<AssetDatabase>()->ReleaseAsset(mCurrentSceneAsset);
    }
    // A null asset is stored as the empty handle, so later comparisons see no current scene.
    mCurrentSceneAsset = asset.Valid() ? asset : Handle<SceneAsset>();
    Handle<Scene> scene = GetCurrentScene();
    // Done before the broadcast, so listeners meet the scene with its snippets already
    // synchronized.
    if (scene.Valid()) {
        scene->SynchronizeSnippets();
    }
    if (mSceneChangedEvent.Valid()) {
        mSceneChangedEvent->SetScene(scene);
        if (root.Get<EventManager>().Valid()) {
            root.Get<EventManager>()->BroadcastImmediate(mSceneChangedEvent);
        }
    }
    SceneSwitchSubscribers::Instance().NotifyEntered(GetPool());
    if (HostCallbacks::SceneLoad loadEnd = HostCallbacks::Current()->sceneLoadEnd) {
        loadEnd(mCurrentSceneAsset.Valid() ? mCurrentSceneAsset->GetPath() : nullptr);
    }
}

void SceneManager::PushNewReferenceMonitor()
{
    mReferenceMonitors.emplace_back(ObjectTracker::GetInstance()->CreateObject<ReferenceMonitor>(GetPool()));
}

// With merge, the popped monitor's references are added to the one below it. If there is none
// below, they go away with the popped monitor.
void SceneManager::PopReferenceMonitor(bool merge)
{
    if (mReferenceMonitors.empty()) {
        return;
    }
    Handle<ReferenceMonitor> popped = std::move(mReferenceMonitors.back());
    mReferenceMonitors.pop_back();
    if (merge && popped.Valid() && !mReferenceMonitors.empty() && mReferenceMonitors.back().Valid()) {
        mReferenceMonitors.back()->AddAll(popped);
    }
}

Handle<ReferenceMonitor> SceneManager::GetReferenceMonitor() const
{
    return mReferenceMonitors.empty() ? Handle<ReferenceMonitor>() : mReferenceMonitors.back();
}

// Compares against the current scene only; the ID of a scene that is merely loaded gives null.
Handle<Scene> SceneManager::GetSceneByID(uint64_t uniqueID) const
{
    Handle<Scene> scene = GetCurrentScene();
    return scene.Valid() && scene.GetUniqueID() == uniqueID ? scene : Handle<Scene>();
}

Handle<Scene> SceneManager::GetCurrentScene() const
{
    return mCurrentSceneAsset.Valid() ? mCurrentSceneAsset->GetScene() : Handle<Scene>();
}

Handle<Scene> SceneManager::GetCurrentSceneOfRoot(const RootServices& root)
{
    if (!root.Valid() || !root.Get<SceneManager>().Valid()) {
        return Handle<Scene>();
    }
    return root.Get<SceneManager>()->GetCurrentScene();
}

Handle<Scene> SceneManager::GetCurrentSceneOfPool(int32_t pool)
{
    const SceneManager* manager = FindForPool(pool);
    return manager != nullptr ? manager->GetCurrentScene() : Handle<Scene>();
}

namespace {

// The scene manager FindForPool found last.
thread_local StampedLookup<SceneManager> tFoundSceneManager;

} // namespace

SceneManager::~SceneManager()
{
    // The counter is shared by all managers, so the end of any one makes every thread's remembered
    // lookup stale and no dangling pointer is returned from it.
    sDestructions.fetch_add(1, std::memory_order_acq_rel);
}

// Repeated calls for one pool on one thread reuse the last result, as long as the stamp, the pool
// and the destruction count all match. Alternating between pools 1 and 2 searches anew each time,
// since just one result is kept.
SceneManager* SceneManager::FindForPool(int32_t pool)
{
    // Both values are read before the search. If something changes during it, the result is stored
    // under outdated values and the next call searches again.
    const RootServices::Stamp stamp = RootServices::CurrentStamp();
    const uint64_t destructions = sDestructions.load(std::memory_order_acquire);
    StampedLookup<SceneManager>& last = tFoundSceneManager;
    if (!last.Holds(stamp, pool, destructions)) {
        last = {stamp, pool, destructions, RootServices::Find<SceneManager>(pool)};
    }
    return last.found;
}

} // namespace KS
