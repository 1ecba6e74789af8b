#include "core/RootServices.h"

#include "assets/AssetDatabase.h"
#include "core/AppRoot.h"
#include "core/EventManager.h"
#include "core/TimeManager.h"

namespace KS {

Handle<AssetDatabase> RootServices::AssetDatabaseOf(int32_t pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->mAssetDatabase : Handle<AssetDatabase>();
}

Handle<EventManager> RootServices::EventManagerOf(int32_t pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->mEventManager : Handle<EventManager>();
}

int32_t RootServices::FrameNumberOf(int32_t pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() && root->mTimeManager.Valid() ? root->mTimeManager->GetFrameNumber() : 0;
}

bool RootServices::IsEditor(int32_t pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() && root->mMode == AppRoot::kModeEditor;
}

} // namespace KS
