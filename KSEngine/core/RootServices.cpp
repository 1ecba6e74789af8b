#include "core/RootServices.h"

#include <atomic>

#include "core/RootProvider.h"
#include "core/StampedLookup.h"
#include "core/TimeManager.h"

namespace KS {

namespace {

// Installed on the main thread, read by workers as they look roots up.
std::atomic<const RootProvider*> sProvider{nullptr};

const RootProvider* Provider()
{
    return sProvider.load(std::memory_order_acquire);
}

} // namespace

const RootProvider* RootServices::InstallProvider(const RootProvider* provider)
{
    return sProvider.exchange(provider, std::memory_order_acq_rel);
}

RootServices::RootServices(int32_t pool) : mPool(pool), mProvider(Provider())
{
    if (mProvider != nullptr) {
        mRoot = mProvider->FindRoot(pool);
    }
}

RootServices RootServices::Current()
{
    const RootProvider* provider = Provider();
    Handle<Object> root = provider != nullptr ? provider->FindCurrentRoot() : Handle<Object>();
    return root.Valid() ? RootServices(root->GetPool(), root, provider) : RootServices(-1, Handle<Object>(), nullptr);
}

Handle<Object> RootServices::GetService(size_t slot) const
{
    return mRoot.Valid() ? mProvider->GetService(*mRoot, slot) : Handle<Object>();
}

bool RootServices::IsEditor() const
{
    return mRoot.Valid() && mProvider->IsEditor(*mRoot);
}

bool RootServices::IsPlayer() const
{
    return mRoot.Valid() && mProvider->IsPlayer(*mRoot);
}

int32_t RootServices::GetTransportMode() const
{
    return mRoot.Valid() ? mProvider->GetTransportMode(*mRoot) : 0;
}

namespace {

// The time manager FrameNumberOf found last.
thread_local StampedLookup<const TimeManager> tFoundClock;

// Out of line, so the usual call saves no registers for a lookup it skips.
[[gnu::noinline]] void FindClock(const RootServices::Stamp& stamp, int32_t pool, uint64_t destructions)
{
    Handle<TimeManager> time = RootServices::Of<TimeManager>(pool);
    tFoundClock = {stamp, pool, destructions, time.Valid() ? time.Get() : nullptr};
}

} // namespace

RootServices::Stamp RootServices::CurrentStamp()
{
    const RootProvider* provider = Provider();
    return Stamp{provider, provider != nullptr ? provider->GetChanges() : 0};
}

int32_t RootServices::FrameNumberOf(int32_t pool)
{
    // Objects stamp their changes with it many times a frame: the time
    // manager found last serves until the roots change or a time manager is
    // destroyed, so the usual call reads two counters and no object table.
    const Stamp stamp = CurrentStamp();
    if (stamp.provider == nullptr) {
        return 0;
    }
    const uint64_t destructions = TimeManager::Destructions();
    const StampedLookup<const TimeManager>& last = tFoundClock;
    if (!last.Holds(stamp, pool, destructions)) {
        FindClock(stamp, pool, destructions);
    }
    return last.found != nullptr ? last.found->GetFrameNumber() : 0;
}

} // namespace KS
