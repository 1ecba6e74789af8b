#include "core/RootServices.h"

#include <atomic>

#include "core/ObjectTracker.h"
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

// What this thread found of one pool's root and managers under one stamp. A
// root's frame asks the same few managers many times, and the frame loop goes
// through the roots in turn, so each pool keeps a row of its own. Nothing in
// it is held: it serves while the stamp stands and no object was destroyed,
// since a provider may let a root or a manager go without counting a change.
struct FoundServices {
    static_assert(RootServiceList::kCount <= 64, "a bit a slot");
    RootServices::Stamp stamp;
    uint64_t destructions = 0;                    // the object tracker's count when the row was filled
    int32_t pool = -1;
    const Object* root = nullptr;                 // null when the pool has none
    uint64_t asked = 0;                           // bit per slot: found[slot] was looked up under stamp
    Object* found[RootServiceList::kCount] = {};  // null when the root has no such manager
};

// Rows by pool number; a pool sharing a row with another only costs lookups.
constexpr size_t kFoundRows = 8;
thread_local FoundServices tFoundServices[kFoundRows];

// This thread's row for the pool with its root found under the current
// stamp: looked up again, and its managers forgotten, when the stamp moved or
// an object was destroyed. Null without a provider.
FoundServices* FoundRow(int32_t pool)
{
    const RootServices::Stamp stamp = RootServices::CurrentStamp();
    if (stamp.provider == nullptr) {
        return nullptr;
    }
    const uint64_t destructions = ObjectTracker::GetInstance()->GetDestructions();
    FoundServices& row = tFoundServices[uint32_t(pool) % kFoundRows];
    if (row.stamp != stamp || row.destructions != destructions || row.pool != pool) {
        const Handle<Object> root = stamp.provider->FindRoot(pool);
        row.stamp = stamp;
        row.destructions = destructions;
        row.pool = pool;
        row.root = root.Valid() ? root.Get() : nullptr;
        row.asked = 0;
    }
    return &row;
}

} // namespace

Object* RootServices::FindService(int32_t pool, size_t slot)
{
    FoundServices* row = FoundRow(pool);
    if (row == nullptr || slot >= RootServiceList::kCount) {
        return nullptr;
    }
    const uint64_t bit = uint64_t(1) << slot;
    if ((row->asked & bit) != 0) {
        return row->found[slot];
    }
    const Handle<Object> service =
        row->root != nullptr ? row->stamp.provider->GetService(*row->root, slot) : Handle<Object>();
    row->asked |= bit;
    row->found[slot] = service.Valid() ? service.Get() : nullptr;
    return row->found[slot];
}

const Object* RootServices::FindRoot(int32_t pool)
{
    const FoundServices* row = FoundRow(pool);
    return row != nullptr ? row->root : nullptr;
}

// Found anew: the roots may have changed since the view was made.
bool RootServices::Found::IsEditor() const
{
    const Object* root = FindRoot(mPool);
    return root != nullptr && Provider()->IsEditor(*root);
}

bool RootServices::Found::IsPlayer() const
{
    const Object* root = FindRoot(mPool);
    return root != nullptr && Provider()->IsPlayer(*root);
}

namespace {

// The time manager FrameNumberOf found last.
thread_local StampedLookup<const TimeManager> tFoundClock;

// Out of line, so the usual call saves no registers for a lookup it skips.
[[gnu::noinline]] void FindClock(const RootServices::Stamp& stamp, int32_t pool, uint64_t destructions)
{
    tFoundClock = {stamp, pool, destructions, RootServices::Find<TimeManager>(pool)};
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
