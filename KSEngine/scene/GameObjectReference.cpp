#include "scene/GameObjectReference.h"

#include "core/AppRoot.h"
#include "core/ObjectTracker.h"
#include "scene/ReferenceMonitor.h"
#include "scene/SceneManager.h"

namespace KS {

Handle<GameObjectReference> GameObjectReference::CreateMonitoredReference(uint64_t value, int32_t pool)
{
    Handle<GameObjectReference> reference(ObjectTracker::GetInstance()->CreateObject<GameObjectReference>(pool));
    reference->SetValue(value);
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (root.Valid() && root->mSceneManager.Valid()) {
        Handle<ReferenceMonitor> monitor = root->mSceneManager->GetReferenceMonitor();
        if (monitor.Valid()) {
            monitor->RegisterReference(reference);
        }
    }
    return reference;
}

} // namespace KS
