#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "core/TypeMap.h"

namespace {

// Counts its Shutdown calls and destructions through counters the test owns.
class Probe : public KS::Object {
public:
    static std::atomic<int> sShutdowns;
    static std::atomic<int> sDestroyed;
    bool mSawItselfValid = true;

    void Shutdown() override
    {
        ++sShutdowns;
        mSawItselfValid = KS::ObjectTracker::GetInstance()->IsValid(GetUniqueID());
        sLastSawItselfValid = mSawItselfValid;
    }
    ~Probe() override { ++sDestroyed; }
    static std::atomic<bool> sLastSawItselfValid;
};
std::atomic<int> Probe::sShutdowns{0};
std::atomic<int> Probe::sDestroyed{0};
std::atomic<bool> Probe::sLastSawItselfValid{true};

class DerivedProbe : public Probe {};

KS::Handle<Probe> MakeProbe(int32_t pool = 0)
{
    return KS::Handle<Probe>(KS::ObjectTracker::GetInstance()->CreateObject<Probe>(pool));
}

class ObjectTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Probe::sShutdowns = 0;
        Probe::sDestroyed = 0;
    }
};

TEST_F(ObjectTrackerTest, NullHandleIsInvalidAndEqualToAnotherNull)
{
    KS::Handle<Probe> a;
    KS::Handle<Probe> b(static_cast<Probe*>(nullptr));
    EXPECT_FALSE(a.Valid());
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.GetUniqueID(), KS::kNullObjectID);
    EXPECT_TRUE(a.Equal(b));
}

TEST_F(ObjectTrackerTest, UntrackedObjectHasNullID)
{
    Probe probe;
    EXPECT_EQ(probe.GetUniqueID(), KS::kNullObjectID);
}

TEST_F(ObjectTrackerTest, LastReleaseShutsDownOnceThenDeletes)
{
    {
        KS::Handle<Probe> first = MakeProbe();
        KS::Handle<Probe> second = first;
        EXPECT_EQ(first->GetReferenceCount(), 2);
        second = second;  // self-assignment keeps the count
        EXPECT_EQ(first->GetReferenceCount(), 2);
        second.Clear();
        EXPECT_EQ(Probe::sShutdowns, 0);
    }
    EXPECT_EQ(Probe::sShutdowns, 1);
    EXPECT_EQ(Probe::sDestroyed, 1);
    // The slot is cleared before Shutdown runs.
    EXPECT_FALSE(Probe::sLastSawItselfValid);
}

TEST_F(ObjectTrackerTest, ClearKeepsIDForEqualButDropsPointer)
{
    KS::Handle<Probe> held = MakeProbe();
    KS::Handle<Probe> cleared = held;
    cleared = static_cast<KS::NullType*>(nullptr);
    EXPECT_FALSE(cleared.Valid());
    EXPECT_EQ(cleared.Get(), nullptr);
    EXPECT_TRUE(cleared.Equal(held));
    EXPECT_EQ(held->GetReferenceCount(), 1);
}

TEST_F(ObjectTrackerTest, StaleIDStaysInvalidAndCopiesOfInvalidHandlesAreNull)
{
    uint64_t id;
    {
        KS::Handle<Probe> probe = MakeProbe();
        id = probe.GetUniqueID();
        EXPECT_TRUE(KS::ObjectTracker::GetInstance()->IsValid(id));
    }
    EXPECT_FALSE(KS::ObjectTracker::GetInstance()->IsValid(id));
    EXPECT_FALSE(KS::ResolveUniqueID(id).Valid());
    // A new object never reuses the slot.
    KS::Handle<Probe> next = MakeProbe();
    EXPECT_NE(next.GetUniqueID(), id);
}

TEST_F(ObjectTrackerTest, PoolsAndSlotsFormTheUniqueID)
{
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    int32_t pool = tracker->CreatePool();
    EXPECT_GE(pool, 1);
    KS::Handle<Probe> first = MakeProbe(pool);
    EXPECT_EQ(first.GetUniqueID(), uint64_t(pool) << 32);
    KS::Handle<Probe> second = MakeProbe(pool);
    EXPECT_EQ(second.GetUniqueID(), (uint64_t(pool) << 32) + 1);
    EXPECT_TRUE(first < second);

    int32_t missingPool = tracker->GetPoolCount();
    EXPECT_FALSE(tracker->IsValid((uint64_t(missingPool) << 32) + 1));
    EXPECT_FALSE(tracker->IsValid(-1, pool));
    EXPECT_FALSE(tracker->IsValid(0, -1));
    EXPECT_FALSE(tracker->IsValid(1000000, pool));
}

TEST_F(ObjectTrackerTest, ResolveUniqueIDAddsAReference)
{
    KS::Handle<Probe> probe = MakeProbe();
    KS::Handle<KS::Object> resolved = KS::ResolveUniqueID(probe.GetUniqueID());
    ASSERT_TRUE(resolved.Valid());
    EXPECT_EQ(resolved.Get(), probe.Get());
    EXPECT_EQ(probe->GetReferenceCount(), 2);
}

TEST_F(ObjectTrackerTest, ValidateTypeRejectsSubclassesAndHandleCastSkipsTheTest)
{
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    KS::Handle<Probe> base = MakeProbe();
    KS::Handle<DerivedProbe> derived(tracker->CreateObject<DerivedProbe>(0));
    EXPECT_TRUE(tracker->ValidateType<Probe>(base.GetUniqueID()));
    EXPECT_FALSE(tracker->ValidateType<Probe>(derived.GetUniqueID()));
    EXPECT_TRUE(tracker->ValidateType<DerivedProbe>(derived.GetUniqueID()));

    KS::Handle<KS::Object> general = base;
    KS::Handle<Probe> back = KS::HandleCast<Probe>(general);
    EXPECT_TRUE(back.Valid());
    EXPECT_EQ(base->GetReferenceCount(), 3);
    general.Clear();
    EXPECT_FALSE(KS::HandleCast<Probe>(general).Valid());
}

TEST_F(ObjectTrackerTest, HandlesOrderSetsByCreation)
{
    std::set<KS::Handle<Probe>> set;
    KS::Handle<Probe> a = MakeProbe();
    KS::Handle<Probe> b = MakeProbe();
    set.insert(b);
    set.insert(a);
    set.insert(a);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_TRUE(set.begin()->Equal(a));
}

TEST_F(ObjectTrackerTest, HandlesCopiedAcrossThreadsKeepCountsExact)
{
    KS::Handle<Probe> shared = MakeProbe();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 2000; ++i) {
                KS::Handle<Probe> copy = shared;
                KS::Handle<Probe> own = MakeProbe();
                EXPECT_TRUE(copy.Valid());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    EXPECT_EQ(Probe::sDestroyed, 4 * 2000);
}

KS::Object* CreateProbeA(int32_t pool) { return KS::ObjectTracker::GetInstance()->CreateObject<Probe>(pool); }
KS::Object* CreateProbeB(int32_t pool) { return KS::ObjectTracker::GetInstance()->CreateObject<DerivedProbe>(pool); }

TEST_F(ObjectTrackerTest, TypeMapKeepsTheLastFactory)
{
    EXPECT_TRUE(KS::TypeMap::RegisterType('TPRB', CreateProbeA));
    EXPECT_TRUE(KS::TypeMap::RegisterType('TPRB', CreateProbeB));
    KS::Handle<KS::Object> created(KS::TypeMap::CreateByType('TPRB', 0));
    ASSERT_TRUE(created.Valid());
    EXPECT_TRUE(KS::ObjectTracker::GetInstance()->ValidateType<DerivedProbe>(created.GetUniqueID()));
    EXPECT_EQ(KS::TypeMap::CreateByType('NONE', 0), nullptr);
}

} // namespace
