/*
 * Tests reference-counted handles and the tracker that gives objects their ids: the order of
 * release, ids that outlive their objects, pools, type checks, and the same rules under several
 * threads. Probe objects record their shutdown and destruction in static counters, which can still
 * be read once the object is gone and which the fixture zeroes before each of its tests. The
 * tracker is one shared instance, so exact ids are checked only within a pool the test has just
 * created. The closing tests release linked chains, where one release sets off the next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Handle.h"
#include "core/HostCallbacks.h"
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
        // Copied to a static because the object is deleted after Shutdown, and the member goes
        // with it.
        sLastSawItselfValid = mSawItselfValid;
        sLastShutdownThread = std::this_thread::get_id();
    }
    ~Probe() override { ++sDestroyed; }
    static std::atomic<bool> sLastSawItselfValid;
    static std::atomic<std::thread::id> sLastShutdownThread;
};
std::atomic<int> Probe::sShutdowns{0};
std::atomic<int> Probe::sDestroyed{0};
std::atomic<bool> Probe::sLastSawItselfValid{true};
std::atomic<std::thread::id> Probe::sLastShutdownThread;

// Adds nothing but a distinct type, which the exact type checks below rely on.
class DerivedProbe : public Probe {};

KS::Handle<Probe> MakeProbe(int32_t pool = 0)
{
    return KS::Handle<Probe>(KS::ObjectTracker::GetInstance()->CreateObject<Probe>(pool));
}

// Holds the last handle of the next link; counts how many links were freed
// before its own Shutdown returned.
class Link : public KS::Object {
public:
    static int sFreed;
    KS::Handle<Link> mNext;

    // Clearing mNext can run the next link's Shutdown and destructor before it returns, so the
    // difference counts the links freed inside this call. Each link overwrites sFreedInsideHead,
    // and in a fully nested release the head writes last. In a chain of 3 the tail stores 0, the
    // middle link 1 and the head 2.
    void Shutdown() override
    {
        const int before = sFreed;
        mNext.Clear();
        sFreedInsideHead = sFreed - before;
    }
    ~Link() override { ++sFreed; }
    static int sFreedInsideHead;
};
int Link::sFreed = 0;
int Link::sFreedInsideHead = 0;

// Builds from the tail forward: each new link takes the former head as its next. In the end only
// the returned handle holds the first link, and each later link is held by the one before it, so
// clearing that handle frees the whole chain. Length 0 gives a null handle.
KS::Handle<Link> MakeChain(int length)
{
    KS::Handle<Link> head;
    for (int index = 0; index < length; ++index) {
        KS::Handle<Link> link(KS::ObjectTracker::GetInstance()->CreateObject<Link>(0));
        link->mNext = head;
        head = link;
    }
    return head;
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
    // Lives on the stack and never passes through CreateObject, so it has no slot to take an id
    // from.
    Probe probe;
    EXPECT_EQ(probe.GetUniqueID(), KS::kNullObjectID);
}

TEST_F(ObjectTrackerTest, LastReleaseShutsDownOnceThenDeletes)
{
    {
        KS::Handle<Probe> first = MakeProbe();
        KS::Handle<Probe> second = first;
        EXPECT_EQ(first->GetReferenceCount(), 2);
        const KS::Handle<Probe>& same = second;
        second = same;  // self-assignment keeps the count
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
    // Equal goes by id, not by pointer: the cleared handle points at nothing and still matches.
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
    // A dead id resolves to a null handle, so a caller holding an old id has to test the result
    // before using it.
    EXPECT_FALSE(KS::ResolveUniqueID(id).Valid());
    // A new object never reuses the slot.
    KS::Handle<Probe> next = MakeProbe();
    EXPECT_NE(next.GetUniqueID(), id);
}

std::vector<std::string> sErrorLines;

TEST_F(ObjectTrackerTest, ValidOrLogReportsAnUnusableHandleAtTheCallersLine)
{
    sErrorLines.clear();
    KS::HostCallbacks::SetLog(nullptr, [](const char* line) { sErrorLines.emplace_back(line); });
    KS::Handle<Probe> probe = MakeProbe();
    EXPECT_TRUE(probe.ValidOrLog("AddJob", "job"));
    uint64_t id = probe.GetUniqueID();
    probe = static_cast<KS::NullType*>(nullptr);  // keeps the id, drops the object
    KS::Handle<Probe> none;
    // Both calls must stay together on the line after this one, since each has to report that
    // line.
    const int line = __LINE__ + 1;
    bool answers[] = {probe.ValidOrLog("AddJob", "job"), none.ValidOrLog("Subscribe", "receiver")};
    // Removed before the first ASSERT, which returns early on failure and would leave the callback
    // installed for later tests.
    KS::HostCallbacks::SetLog(nullptr, nullptr);

    EXPECT_FALSE(answers[0]);
    EXPECT_FALSE(answers[1]);
    ASSERT_EQ(sErrorLines.size(), 2u);
    std::string where = "ObjectTrackerTest.cpp:" + std::to_string(line) + ": ";
    EXPECT_EQ(sErrorLines[0], where + "AddJob: job " + std::to_string(id) + " is not valid");
    // A handle that never held an object reports the null id, while the one above reports the id
    // it kept.
    EXPECT_EQ(sErrorLines[1], where + "Subscribe: receiver " + std::to_string(KS::kNullObjectID) + " is not valid");
}

TEST_F(ObjectTrackerTest, PoolsAndSlotsFormTheUniqueID)
{
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    int32_t pool = tracker->CreatePool();
    EXPECT_GE(pool, 1);
    KS::Handle<Probe> first = MakeProbe(pool);
    // The pool fills the upper 32 bits and the slot the lower 32. A new pool starts at slot 0, so
    // for pool 3 the first id is 12884901888 and the second 12884901889.
    EXPECT_EQ(first.GetUniqueID(), uint64_t(pool) << 32);
    KS::Handle<Probe> second = MakeProbe(pool);
    EXPECT_EQ(second.GetUniqueID(), (uint64_t(pool) << 32) + 1);
    EXPECT_TRUE(first < second);

    // Pools are numbered from 0, so the count is one past the last pool and names none that
    // exists.
    int32_t missingPool = tracker->GetPoolCount();
    EXPECT_FALSE(tracker->IsValid((uint64_t(missingPool) << 32) + 1));
    // The slot comes first and the pool second. A negative slot, a negative pool and a slot far
    // past the last one used are each refused, without the caller checking ranges.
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
    // The match is exact: a DerivedProbe fails the test for Probe although it inherits from it.
    EXPECT_FALSE(tracker->ValidateType<Probe>(derived.GetUniqueID()));
    EXPECT_TRUE(tracker->ValidateType<DerivedProbe>(derived.GetUniqueID()));

    KS::Handle<KS::Object> general = base;
    KS::Handle<Probe> back = KS::HandleCast<Probe>(general);
    EXPECT_TRUE(back.Valid());
    // One reference each for base, general and back; converting or casting a handle adds a
    // reference like a plain copy.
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
    // Comes after b and a second time: the set still holds two handles, and a leads because the
    // order follows ids, not insertion.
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
                // Both handles go at the end of each pass, so every thread keeps raising and
                // lowering the one shared count while also creating and destroying objects of its
                // own.
                KS::Handle<Probe> copy = shared;
                KS::Handle<Probe> own = MakeProbe();
                EXPECT_TRUE(copy.Valid());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Back to the test's own handle. A single lost increment or decrement among the 8000 copies
    // would show here.
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    EXPECT_EQ(Probe::sDestroyed, 4 * 2000);
}

TEST_F(ObjectTrackerTest, TheThreadReleasingTheLastReferenceRunsShutdown)
{
    KS::Handle<Probe> probe = MakeProbe();
    std::thread::id releaser;
    // The move leaves the thread with the only reference, so Clear there is the last release. The
    // lambda is mutable because Clear changes the captured handle.
    std::thread thread([&releaser, held = std::move(probe)]() mutable {
        releaser = std::this_thread::get_id();
        held.Clear();
    });
    thread.join();
    EXPECT_EQ(Probe::sShutdowns, 1);
    EXPECT_EQ(Probe::sLastShutdownThread.load(), releaser);
}

TEST_F(ObjectTrackerTest, DestroyedSlotsStayInvalidAndAreNeverHandedOutAgain)
{
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    int32_t pool = tracker->CreatePool();
    // Enough objects to span several slot chunks; every third one is destroyed.
    std::vector<KS::Handle<Probe>> probes;
    std::vector<uint64_t> ids;
    for (int i = 0; i < 300; ++i) {
        probes.push_back(MakeProbe(pool));
        ids.push_back(probes.back().GetUniqueID());
    }
    for (size_t i = 0; i < probes.size(); i += 3) {
        probes[i].Clear();
    }
    std::vector<KS::Handle<Probe>> later;
    for (int i = 0; i < 300; ++i) {
        later.push_back(MakeProbe(pool));
        // The first batch used slots 0 to 299. Although 100 of them are free again, new objects go
        // on from slot 300 and leave the gaps alone.
        EXPECT_EQ(later.back().GetUniqueID(), (uint64_t(pool) << 32) + 300 + uint64_t(i));
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        bool destroyed = i % 3 == 0;
        EXPECT_EQ(tracker->IsValid(ids[i]), !destroyed) << "slot " << i;
        EXPECT_EQ(KS::ResolveUniqueID(ids[i]).Valid(), !destroyed) << "slot " << i;
    }
    // Indexes 0, 3 and so on up to 297 make 100 objects; the rest are still held by probes and
    // later.
    EXPECT_EQ(Probe::sDestroyed, 100);
}

// Readers copy, test and resolve while destroyers release whole pools' worth of
// objects, some of them into pools created meanwhile. A resolved handle must
// keep its object alive: resolving an object whose last handle is going must
// either fail or win a reference that the object's destruction then waits for.
TEST_F(ObjectTrackerTest, CopiesAndResolvesRacingDestructionNeverReviveAnObject)
{
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    constexpr int kDestroyers = 3;
    constexpr int kReaders = 5;
    constexpr int kRounds = 150;
    constexpr int kBatch = 32;
    constexpr size_t kRecent = 64;

    std::vector<KS::Handle<Probe>> kept;
    for (int i = 0; i < 16; ++i) {
        kept.push_back(MakeProbe());
    }
    int32_t sharedPool = tracker->CreatePool();
    std::atomic<uint64_t> recent[kRecent];
    for (std::atomic<uint64_t>& id : recent) {
        // Filled before any thread starts, so a reader that comes to an entry not yet written
        // resolves the null id and gets nothing.
        id = KS::kNullObjectID;
    }
    std::atomic<int> destroyersLeft{kDestroyers};
    std::atomic<int> faults{0};
    std::atomic<int> resolvedLive{0};
    // Each destroyer appends only to its own inner list, and the outer one never grows, so no lock
    // is needed. The lists are read after the threads are joined.
    std::vector<std::vector<uint64_t>> created(kDestroyers);

    // The destroyers wait for every reader and go on (within a bound) until
    // one has resolved a live object: creation is fast, and on a busy machine
    // the readers could otherwise miss the whole run and leave the race untried.
    std::atomic<int> readersStarted{0};
    std::vector<std::thread> threads;
    for (int d = 0; d < kDestroyers; ++d) {
        threads.emplace_back([&, d] {
            while (readersStarted < kReaders) {
                std::this_thread::yield();
            }
            // Runs 150 rounds in any case, and at most 15000 while no reader has yet caught a live
            // object.
            for (int round = 0; round < kRounds || (resolvedLive == 0 && round < kRounds * 100); ++round) {
                // Even rounds crowd the destroyers into one pool; odd rounds add pools while the
                // readers are looking up ids.
                int32_t pool = round % 2 == 0 ? sharedPool : tracker->CreatePool();
                std::vector<KS::Handle<Probe>> batch;
                for (int i = 0; i < kBatch; ++i) {
                    batch.push_back(MakeProbe(pool));
                    uint64_t id = batch.back().GetUniqueID();
                    created[size_t(d)].push_back(id);
                    // Destroyers 0 and 2 both write entries 0 to 31 (2 * 32 = 64, which wraps to
                    // 0), and destroyer 1 writes 32 to 63. Entries are atomic, so a reader gets
                    // one whole id or another, never a mix.
                    recent[(size_t(d) * kBatch + size_t(i)) % kRecent] = id;
                }
                batch.clear();  // the pool's instance goes: every object is released
            }
            // Readers loop until this reaches 0, so each destroyer lowers it only after its last
            // batch is gone.
            --destroyersLeft;
        });
    }
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            // Each reader starts at a different position, so they don't all walk the same entries
            // in step.
            size_t next = size_t(r);
            ++readersStarted;
            while (destroyersLeft > 0) {
                KS::Handle<Probe> copy = kept[next % kept.size()];
                // kept holds its handles for the whole run, so with the copy there must be at
                // least two references. Fewer means a count went wrong.
                if (!copy.Valid() || copy->GetReferenceCount() < 2) {
                    ++faults;
                }
                KS::Handle<KS::Object> resolved = KS::ResolveUniqueID(recent[next % kRecent]);
                // Tests the pointer rather than Valid, so a handle that has an object but calls
                // itself invalid is counted as a fault below instead of being skipped.
                if (resolved.Get() != nullptr) {
                    ++resolvedLive;
                    // The destroyer may already have dropped its own handle, so this second copy
                    // is what guarantees a count of at least 2.
                    KS::Handle<KS::Object> again = resolved;
                    // Held references keep the object and its slot alive.
                    if (!resolved.Valid() || !again.Valid() || resolved->GetReferenceCount() < 2) {
                        ++faults;
                    }
                }
                ++next;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(faults, 0);
    std::set<uint64_t> unique;
    for (const std::vector<uint64_t>& ids : created) {
        for (uint64_t id : ids) {
            // insert reports false for an id already in the set, which catches a slot given to two
            // objects, even by different destroyers.
            EXPECT_TRUE(unique.insert(id).second) << "id handed out twice: " << id;
            EXPECT_FALSE(tracker->IsValid(id));
            EXPECT_FALSE(KS::ResolveUniqueID(id).Valid());
        }
    }
    int total = 0;
    for (const std::vector<uint64_t>& ids : created) {
        total += int(ids.size());
    }
    // At least 3 * 150 * 32 = 14400 objects; more if the destroyers had to run extra rounds.
    EXPECT_GE(total, kDestroyers * kRounds * kBatch);
    EXPECT_EQ(int(unique.size()), total);
    // The kept probes are still alive, so the counters must match the destroyers' objects exactly:
    // more would mean an object shut down twice, fewer a leak.
    EXPECT_EQ(Probe::sShutdowns, total);
    EXPECT_EQ(Probe::sDestroyed, total);
    for (const KS::Handle<Probe>& handle : kept) {
        EXPECT_EQ(handle->GetReferenceCount(), 1);
    }
    // The race is only exercised when some resolutions found their object.
    EXPECT_GT(resolvedLive, 0);
}

// Factories for the type map return a bare pointer; the test puts it in a handle, which then owns
// the object.
KS::Object* CreateProbeA(int32_t pool) { return KS::ObjectTracker::GetInstance()->CreateObject<Probe>(pool); }
KS::Object* CreateProbeB(int32_t pool) { return KS::ObjectTracker::GetInstance()->CreateObject<DerivedProbe>(pool); }

TEST_F(ObjectTrackerTest, TypeMapKeepsTheLastFactory)
{
    EXPECT_TRUE(KS::TypeMap::RegisterType('TPRB', CreateProbeA));
    // Registering a code again succeeds and replaces the factory. The exact type check below tells
    // the two apart, as only the second one makes a DerivedProbe.
    EXPECT_TRUE(KS::TypeMap::RegisterType('TPRB', CreateProbeB));
    KS::Handle<KS::Object> created(KS::TypeMap::CreateByType('TPRB', 0));
    ASSERT_TRUE(created.Valid());
    EXPECT_TRUE(KS::ObjectTracker::GetInstance()->ValidateType<DerivedProbe>(created.GetUniqueID()));
    EXPECT_EQ(KS::TypeMap::CreateByType('NONE', 0), nullptr);
}

} // namespace

TEST(ObjectTrackerChainTest, AShortChainIsFreedInsideItsHeadsShutdown)
{
    Link::sFreed = 0;
    KS::Handle<Link> head = MakeChain(3);
    head.Clear();
    // Clear returns only after the whole chain is gone, so the count can be read right away.
    EXPECT_EQ(Link::sFreed, 3);
    // The last Shutdown to return is the head's: both links behind it went first.
    EXPECT_EQ(Link::sFreedInsideHead, 2);
}

TEST(ObjectTrackerChainTest, AChainTwoHundredThousandLongIsFreedWithoutRunningOutOfStack)
{
    Link::sFreed = 0;
    // Releasing every link inside the one before it would stack up 200000 nested Shutdown calls.
    // Only the total is checked here, because a release that isn't fully nested gives
    // sFreedInsideHead no fixed meaning.
    KS::Handle<Link> head = MakeChain(200000);
    head.Clear();
    EXPECT_EQ(Link::sFreed, 200000);
}
