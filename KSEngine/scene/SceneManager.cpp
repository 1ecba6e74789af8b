#include "scene/SceneManager.h"

#include "core/ObjectTracker.h"
#include "scene/ReferenceMonitor.h"
#include "scene/Scene.h"

namespace KS {

void SceneManager::PushNewReferenceMonitor()
{
    mReferenceMonitors.emplace_back(ObjectTracker::GetInstance()->CreateObject<ReferenceMonitor>(GetPool()));
}

void SceneManager::PopReferenceMonitor(bool merge)
{
    if (mReferenceMonitors.empty()) {
        return;
    }
    Handle<ReferenceMonitor> removed = mReferenceMonitors.back();
    mReferenceMonitors.pop_back();
    if (merge && removed.Valid() && !mReferenceMonitors.empty() && mReferenceMonitors.back().Valid()) {
        mReferenceMonitors.back()->AddAll(removed);
    }
}

Handle<ReferenceMonitor> SceneManager::GetReferenceMonitor() const
{
    return mReferenceMonitors.empty() ? Handle<ReferenceMonitor>() : mReferenceMonitors.back();
}

Handle<Scene> SceneManager::GetCurrentScene() const
{
    return Handle<Scene>();
}

Handle<Scene> SceneManager::GetSceneByID(uint64_t uniqueID) const
{
    Handle<Scene> current = GetCurrentScene();
    if (current.Valid() && current.GetUniqueID() == uniqueID) {
        return current;
    }
    return Handle<Scene>();
}

} // namespace KS
