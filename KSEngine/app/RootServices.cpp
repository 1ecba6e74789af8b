#include "core/RootServices.h"

#include "app/AppRoot.h"
#include "core/TimeManager.h"

namespace KS {

RootServices::RootServices(int32_t pool) : mPool(pool), mRoot(AppRoot::GetInstance(pool)) {}

RootServices RootServices::Current()
{
    Handle<AppRoot> root = GetAppRoot();
    return root.Valid() ? RootServices(root->GetPool(), root) : RootServices(-1, Handle<Object>());
}

Handle<Object> RootServices::GetService(size_t slot) const
{
    Handle<AppRoot> root = HandleCast<AppRoot>(mRoot);
    return root.Valid() ? root->GetService(slot) : Handle<Object>();
}

bool RootServices::IsEditor() const
{
    Handle<AppRoot> root = HandleCast<AppRoot>(mRoot);
    return root.Valid() && root->GetMode() == AppRoot::kModeEditor;
}

bool RootServices::IsPlayer() const
{
    Handle<AppRoot> root = HandleCast<AppRoot>(mRoot);
    return root.Valid() && root->GetMode() == AppRoot::kModePlayer;
}

int32_t RootServices::GetTransportMode() const
{
    Handle<AppRoot> root = HandleCast<AppRoot>(mRoot);
    return root.Valid() ? root->GetPlayerTransportMode() : 0;
}

int32_t RootServices::FrameNumberOf(int32_t pool)
{
    Handle<TimeManager> time = Of<TimeManager>(pool);
    return time.Valid() ? time->GetFrameNumber() : 0;
}

} // namespace KS
