#include <gtest/gtest.h>

#include <map>

#include "SceneRoot.h"
#include "data/GameObjectReference.h"
#include "scene/ReferenceMonitor.h"
#include "scene/SceneManager.h"

namespace {

using KS::GameObjectReference;
using KS::Handle;
using KS::ReferenceMonitor;

class ReferenceMonitorTest : public ::testing::Test {
protected:
    Handle<GameObjectReference> Monitored(uint64_t value) const
    {
        return GameObjectReference::CreateMonitoredReference(value, mRoot.Pool());
    }

    SceneRoot mRoot;
};

TEST_F(ReferenceMonitorTest, OnlyReferencesCreatedUnderAMonitorAreRewritten)
{
    Handle<GameObjectReference> before = Monitored(5);
    mRoot.Scenes().PushNewReferenceMonitor();
    Handle<GameObjectReference> five = Monitored(5);
    Handle<GameObjectReference> nine = Monitored(9);
    Handle<GameObjectReference> special = Monitored(1);
    Handle<ReferenceMonitor> monitor = mRoot.Scenes().GetReferenceMonitor();
    monitor->IdentifierChanged(5, 9);
    monitor->IdentifierChanged(9, 12);
    monitor->BringReferencesUpToDate();

    EXPECT_EQ(five->GetValue(), 9u);  // one lookup: the chain to 12 is not followed
    EXPECT_EQ(nine->GetValue(), 12u);
    EXPECT_EQ(special->GetValue(), 1u);
    EXPECT_EQ(before->GetValue(), 5u);
    mRoot.Scenes().PopReferenceMonitor(false);
    EXPECT_FALSE(mRoot.Scenes().GetReferenceMonitor().Valid());
}

TEST_F(ReferenceMonitorTest, AMergingPopHandsEverythingDownButKeepsTheLowerEntries)
{
    mRoot.Scenes().PushNewReferenceMonitor();
    Handle<ReferenceMonitor> lower = mRoot.Scenes().GetReferenceMonitor();
    lower->IdentifierChanged(1000, 1);
    mRoot.Scenes().PushNewReferenceMonitor();
    Handle<GameObjectReference> inner = Monitored(2000);
    mRoot.Scenes().GetReferenceMonitor()->IdentifierChanged(1000, 2);
    mRoot.Scenes().GetReferenceMonitor()->IdentifierChanged(2000, 3);
    mRoot.Scenes().PopReferenceMonitor(true);

    ASSERT_TRUE(mRoot.Scenes().GetReferenceMonitor().Equal(lower));
    EXPECT_EQ(lower->GetChanges(), (std::map<uint64_t, uint64_t>{{1000, 1}, {2000, 3}}));
    lower->BringReferencesUpToDate();
    EXPECT_EQ(inner->GetValue(), 3u);

    mRoot.Scenes().PopReferenceMonitor(true);  // the last one: nothing to merge into
    mRoot.Scenes().PopReferenceMonitor(true);  // empty stack: nothing
    EXPECT_FALSE(mRoot.Scenes().GetReferenceMonitor().Valid());
}

} // namespace
