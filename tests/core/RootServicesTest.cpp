/*
 * Exercises the lookup of a pool's managers through an installed provider whose root, slots and
 * modes the tests set directly. The fixture gives each test a new pool and root, installs the
 * provider and afterwards puts the previous one back. A RootServices view holds its root, while
 * Find, Found and FrameNumberOf have to notice when what they found earlier no longer applies.
 * They learn of it in two ways, both tested: Set raises the provider's change count, and clearing
 * a root or slot directly leaves that count alone, so only the object's release can tell.
 */
#include <gtest/gtest.h>

#include "core/EventManager.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "core/RootProvider.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"

// These tests link with core alone as well (tests/CMakeLists.txt): the roots
// here are this file's own, answered as the application floor answers.
namespace {

using KS::Handle;
using KS::Object;
using KS::RootServices;

enum Mode { kNone, kEditor, kPlayer };

// One root in a pool of its own, with managers in the slots the test fills.
class OneRootProvider final : public KS::RootProvider {
public:
    // Validity is tested before the pool because a cleared root has no object to ask. Another pool
    // gets an empty handle.
    Handle<Object> FindRoot(int32_t pool) const override
    {
        return root.Valid() && root->GetPool() == pool ? root : Handle<Object>();
    }
    Handle<Object> FindCurrentRoot() const override { return current ? root : Handle<Object>(); }
    // Tells callers that a manager found earlier may be out of date. Only Set raises it, so
    // clearing root or a slot by hand goes unreported.
    uint64_t GetChanges() const override { return changes; }
    Handle<Object> GetService(const Object& asked, size_t slot) const override
    {
        // The provider has a single root, so being asked about another object would mean the
        // lookup mixed up its roots.
        EXPECT_EQ(&asked, root.Get());
        return slot < KS::RootServiceList::kCount ? services[slot] : Handle<Object>();
    }
    bool IsEditor(const Object&) const override { return mode == kEditor; }
    bool IsPlayer(const Object&) const override { return mode == kPlayer; }
    int32_t GetTransportMode(const Object&) const override { return transportMode; }

    template <typename T>
    void Set(const Handle<T>& manager)
    {
        // The type picks the index, the same one a lookup by that type asks for; the slot itself
        // keeps only a Handle<Object>.
        services[KS::ServiceSlot<T>()] = manager;
        ++changes;
    }

    Handle<Object> root;
    bool current = false;
    uint64_t changes = 1;
    Mode mode = kNone;
    int32_t transportMode = 0;
    Handle<Object> services[KS::RootServiceList::kCount];
};

// An interface no manager here implements.
class Unimplemented : public Object {};

class RootServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPool = KS::ObjectTracker::GetInstance()->CreatePool();
        // The root needs the pool's number, and it is in place before the provider is installed,
        // so the provider can answer from its first call.
        mProvider.root = Handle<Object>(KS::ObjectTracker::GetInstance()->CreateObject<Object>(mPool));
        mPrevious = RootServices::InstallProvider(&mProvider);
    }
    // Runs before the fixture's members are destroyed, so the installed pointer does not outlast
    // mProvider. It also puts the right provider back after a test that installed nullptr.
    void TearDown() override { RootServices::InstallProvider(mPrevious); }

    template <typename T>
    Handle<T> Make() const
    {
        return Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(mPool));
    }

    int32_t mPool = -1;
    OneRootProvider mProvider;
    const KS::RootProvider* mPrevious = nullptr;
};

TEST_F(RootServicesTest, WithoutAProviderNoPoolHasARoot)
{
    // The provider gets an answer for everything first, so the empty results below come from its
    // removal and not from a lack of content.
    mProvider.current = true;
    mProvider.mode = kEditor;
    mProvider.transportMode = 1;
    mProvider.Set(Make<KS::TimeManager>());
    EXPECT_EQ(RootServices::InstallProvider(nullptr), &mProvider);

    RootServices view(mPool);
    EXPECT_FALSE(view.Valid());
    // A view keeps the pool number it was asked for even without a root; Current() has no such
    // number to keep and reports -1.
    EXPECT_EQ(view.GetPool(), mPool);
    EXPECT_FALSE(view.Get<KS::TimeManager>().Valid());
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // template arguments.
    EXPECT_FALSE((view.GetAs<KS::TimeManager, Object>().Valid()));
    EXPECT_FALSE(view.IsEditor());
    EXPECT_FALSE(view.IsPlayer());
    EXPECT_EQ(view.GetTransportMode(), 0);
    EXPECT_EQ(RootServices::FrameNumberOf(mPool), 0);
    EXPECT_FALSE(RootServices::Current().Valid());
    EXPECT_EQ(RootServices::Current().GetPool(), -1);
}

TEST_F(RootServicesTest, ManagersAndModeComeFromThePoolsRoot)
{
    Handle<KS::TimeManager> time = Make<KS::TimeManager>();
    mProvider.Set(time);
    mProvider.transportMode = 1;

    RootServices view(mPool);
    ASSERT_TRUE(view.Valid());
    EXPECT_TRUE(view.Get<KS::TimeManager>().Equal(time));
    EXPECT_FALSE(view.Get<KS::EventManager>().Valid()) << "an empty slot";
    EXPECT_TRUE((view.GetAs<KS::TimeManager, Object>().Equal(time)));
    // The first type picks the slot, the second is what the manager there has to be. This slot is
    // filled, but its manager is no Unimplemented; in the next line the slot itself is empty.
    EXPECT_FALSE((view.GetAs<KS::TimeManager, Unimplemented>().Valid()));
    EXPECT_FALSE((view.GetAs<KS::EventManager, Object>().Valid()));
    EXPECT_EQ(view.GetTransportMode(), 1);
    EXPECT_TRUE(RootServices::Of<KS::TimeManager>(mPool).Equal(time));
    EXPECT_FALSE(RootServices(mPool + 1).Valid()) << "a pool the provider has no root for";

    struct Case {
        Mode mode;
        bool editor;
        bool player;
    };
    for (const Case& c : {Case{kNone, false, false}, Case{kEditor, true, false}, Case{kPlayer, false, true}}) {
        SCOPED_TRACE(c.mode);
        // The view was made before this change, so its answers have to come from the provider at
        // each call and not from its construction.
        mProvider.mode = c.mode;
        EXPECT_EQ(view.IsEditor(), c.editor);
        EXPECT_EQ(view.IsPlayer(), c.player);
        EXPECT_EQ(RootServices::IsEditor(mPool), c.editor);
    }
}

TEST_F(RootServicesTest, TheCurrentRootIsTheProvidersAndAViewHoldsItsRoot)
{
    EXPECT_FALSE(RootServices::Current().Valid());
    mProvider.current = true;
    RootServices current = RootServices::Current();
    ASSERT_TRUE(current.Valid());
    EXPECT_EQ(current.GetPool(), mPool);

    // Taken before the clear, as the handle has no object afterwards. Asking the tracker by number
    // checks the root's life without another handle that would itself keep it alive.
    const uint64_t id = mProvider.root.GetUniqueID();
    mProvider.root.Clear();  // the application lets go of its root
    EXPECT_TRUE(KS::ObjectTracker::GetInstance()->IsValid(id)) << "the view still holds it";
    EXPECT_TRUE(current.Valid());
}

TEST_F(RootServicesTest, FrameNumbersFollowTheRootsTimeManager)
{
    EXPECT_EQ(RootServices::FrameNumberOf(mPool), 0) << "no time manager yet";
    Handle<KS::TimeManager> first = Make<KS::TimeManager>();
    mProvider.Set(first);
    first->NextFrame();
    first->NextFrame();
    EXPECT_EQ(RootServices::FrameNumberOf(mPool), 2);
    first->NextFrame();
    // NextFrame does not raise the provider's change count, so the manager may be remembered but
    // its number may not.
    EXPECT_EQ(RootServices::FrameNumberOf(mPool), 3) << "read anew each time";

    Handle<KS::TimeManager> second = Make<KS::TimeManager>();
    // One frame against the first manager's three, so the number shows which of them answered.
    second->NextFrame();
    mProvider.Set(second);
    EXPECT_EQ(RootServices::FrameNumberOf(mPool), 1) << "a change of the roots drops the one found last";

    // Released without a change the provider reports: the one found last is gone.
    mProvider.services[KS::ServiceSlot<KS::TimeManager>()].Clear();
    // The slot and this handle both have to let go: while either holds the manager, it is not
    // gone.
    second.Clear();
    EXPECT_EQ(RootServices::FrameNumberOf(mPool), 0);
}

TEST_F(RootServicesTest, FoundManagersFollowTheRootsChanges)
{
    EXPECT_EQ(RootServices::Find<KS::TimeManager>(mPool), nullptr) << "no time manager yet";
    EXPECT_FALSE(RootServices::Found(mPool + 1).Valid()) << "a pool the provider has no root for";
    Handle<KS::TimeManager> first = Make<KS::TimeManager>();
    mProvider.Set(first);
    EXPECT_EQ(RootServices::Find<KS::TimeManager>(mPool), first.Get()) << "an empty answer is not kept past a change";
    // Nothing changed since the last call, so this one may answer from what was found then and
    // still has to agree.
    EXPECT_EQ(RootServices::Find<KS::TimeManager>(mPool), first.Get());
    EXPECT_EQ(RootServices::Find<KS::EventManager>(mPool), nullptr) << "each slot answers for itself";

    // A frame later the root holds another manager.
    Handle<KS::TimeManager> second = Make<KS::TimeManager>();
    mProvider.Set(second);
    // first is still alive through its handle here, so only the change count can show that it is
    // no longer the pool's manager.
    EXPECT_EQ(RootServices::Find<KS::TimeManager>(mPool), second.Get());
    EXPECT_EQ(RootServices::Found(mPool).Get<KS::TimeManager>(), second.Get());
    EXPECT_EQ((RootServices::Found(mPool).GetAs<KS::TimeManager, Object>()), second.Get());
    EXPECT_EQ((RootServices::Found(mPool).GetAs<KS::TimeManager, Unimplemented>()), nullptr);

    // Released without a change the provider reports: the one found last is gone.
    mProvider.services[KS::ServiceSlot<KS::TimeManager>()].Clear();
    second.Clear();
    EXPECT_EQ(RootServices::Find<KS::TimeManager>(mPool), nullptr);

    EXPECT_EQ(RootServices::InstallProvider(nullptr), &mProvider);
    // first is alive and back in its slot, and the change is counted, but with no provider
    // installed nothing reads that slot.
    mProvider.Set(first);
    EXPECT_EQ(RootServices::Find<KS::TimeManager>(mPool), nullptr) << "without a provider no pool has a root";
    EXPECT_FALSE(RootServices::Found(mPool).Valid());
}

TEST_F(RootServicesTest, AFoundRootIsLetGoWithItsManagersAndAsksItsModeAnew)
{
    Handle<KS::TimeManager> time = Make<KS::TimeManager>();
    mProvider.Set(time);
    // Made once and kept through the mode changes and the release of the root, so the checks on it
    // show what it asks again at each call.
    const RootServices::Found found(mPool);
    ASSERT_TRUE(found.Valid());
    EXPECT_EQ(found.GetPool(), mPool);
    for (Mode mode : {kNone, kEditor, kPlayer}) {
        SCOPED_TRACE(mode);
        mProvider.mode = mode;
        EXPECT_EQ(found.IsEditor(), mode == kEditor);
        EXPECT_EQ(found.IsPlayer(), mode == kPlayer);
    }

    EXPECT_EQ(found.Get<KS::TimeManager>(), time.Get());

    // The application lets go of its root without a change it reports: its
    // managers, alive or not, are no longer the pool's.
    mProvider.root.Clear();
    // Only the provider held the root. Unlike a RootServices view, found does not keep it alive,
    // so the clear ends it.
    EXPECT_FALSE(RootServices::Found(mPool).Valid());
    // The mode is still kPlayer from the loop's last round, so the provider would say yes if
    // asked; the missing root is what makes this false.
    EXPECT_FALSE(found.IsPlayer());
    EXPECT_EQ(found.Get<KS::TimeManager>(), nullptr);
    // The manager outlives the root through this handle, so the nullptr above comes from the root
    // being gone.
    EXPECT_TRUE(time.Valid());
}

} // namespace
