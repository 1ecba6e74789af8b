/*
 * Gives lower layers access to a root's services and mode without their knowing AppRoot. The
 * constructor finds the root for a pool and keeps it as a plain Object handle, which each query
 * casts back and tests, so a missing root yields a null service, false or 0.
 */
#include "core/RootServices.h"

#include "app/AppRoot.h"
#include "core/TimeManager.h"

namespace KS {

RootServices::RootServices(int32_t pool) : mPool(pool), mRoot(AppRoot::GetInstance(pool)) {}

RootServices RootServices::Current()
{
    Handle<AppRoot> root = GetAppRoot();
    // Without a current root the pool is -1 and the handle is empty.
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
    // Objects stamp their changes with it many times a frame: the time
    // manager found last serves until the roots change or it is destroyed.
    struct Found {
        int32_t pool = -1;
        uint64_t changes = 0;
        uint64_t id = kNullObjectID;
        const TimeManager* time = nullptr;
    };
    thread_local Found last;
    const uint64_t changes = AppRoot::Changes();
    // One result is cached per thread. A missing time manager is cached too, and gives 0 until the
    // pool or the change count differs.
    if (last.pool != pool || last.changes != changes) {
        Handle<TimeManager> time = Of<TimeManager>(pool);
        last = {pool, changes, time.GetUniqueID(), time.Valid() ? time.Get() : nullptr};
    }
    // The id is tested first because the cached pointer may outlive its manager.
    return last.time != nullptr && ObjectTracker::GetInstance()->IsValid(last.id) ? last.time->GetFrameNumber() : 0;
}

} // namespace KS
