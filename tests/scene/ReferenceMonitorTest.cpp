/*
 * Checks the stack of reference monitors that rewrites object references after identifiers change.
 * References created while a monitor is on top are listed by it; identifier changes are noted
 * first and applied to the listed references in one later step. The tests cover which references
 * are listed, what a merging pop hands to the monitor below, and that reading an object from an
 * archive lists its owner reference once.
 */
#include <gtest/gtest.h>

#include <map>

#include "SceneRoot.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "data/VariableDatabase.h"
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
    // Holds the same value as five but is made before the push. Only the listing can explain why
    // one is rewritten and the other keeps 5.
    Handle<GameObjectReference> before = Monitored(5);
    mRoot.Scenes().PushNewReferenceMonitor();
    Handle<GameObjectReference> five = Monitored(5);
    Handle<GameObjectReference> nine = Monitored(9);
    Handle<GameObjectReference> special = Monitored(1);
    Handle<ReferenceMonitor> monitor = mRoot.Scenes().GetReferenceMonitor();
    monitor->IdentifierChanged(5, 9);
    monitor->IdentifierChanged(9, 12);
    // The values change here and not as the changes are noted. Had each change been applied at
    // once, five would have gone from 5 to 9 and then on to 12.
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
    // Both monitors get an entry for 1000, with 1 below and 2 above. After the merge the lower
    // entry stays 1, while 2000, known only to the upper monitor, is added.
    lower->IdentifierChanged(1000, 1);
    mRoot.Scenes().PushNewReferenceMonitor();
    Handle<GameObjectReference> inner = Monitored(2000);
    mRoot.Scenes().GetReferenceMonitor()->IdentifierChanged(1000, 2);
    mRoot.Scenes().GetReferenceMonitor()->IdentifierChanged(2000, 3);
    mRoot.Scenes().PopReferenceMonitor(true);

    ASSERT_TRUE(mRoot.Scenes().GetReferenceMonitor().Equal(lower));
    EXPECT_EQ(lower->GetChanges(), (std::map<uint64_t, uint64_t>{{1000, 1}, {2000, 3}}));
    // The inner reference was listed by the popped monitor, so its change from 2000 to 3 shows
    // that references are handed down along with the entries.
    lower->BringReferencesUpToDate();
    EXPECT_EQ(inner->GetValue(), 3u);

    mRoot.Scenes().PopReferenceMonitor(true);  // the last one: nothing to merge into
    mRoot.Scenes().PopReferenceMonitor(true);  // empty stack: nothing
    EXPECT_FALSE(mRoot.Scenes().GetReferenceMonitor().Valid());
}

// A scene load reads each object under the construction's monitor; its
// owner reference must be rewritten once, not listed again by the read.
TEST_F(ReferenceMonitorTest, AnObjectReadUnderAMonitorListsItsOwnerOnce)
{
    Handle<KS::GameObject> source = mRoot.Make<KS::GameObject>();
    Handle<KS::Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(mRoot.Pool()));
    const int32_t record = source->Serialize(archive, -1, false);
    // Stops the test on a failed write, since the record index is used for the read below.
    ASSERT_GE(record, 0);

    // Pushed after the source is made and before the loaded object is, so that the loaded object's
    // references are listed and the source's are not.
    mRoot.Scenes().PushNewReferenceMonitor();
    Handle<ReferenceMonitor> monitor = mRoot.Scenes().GetReferenceMonitor();
    Handle<KS::GameObject> loaded = mRoot.Make<KS::GameObject>();
    ASSERT_TRUE(loaded->Deserialize(archive, record));
    const Handle<GameObjectReference>& owner = loaded->GetVariables()->GetOwnerReference();
    ASSERT_TRUE(owner.Valid());
    EXPECT_EQ(owner->GetValue(), source->GetIdentifier());
    size_t listed = 0;
    for (const Handle<GameObjectReference>& reference : monitor->GetReferences()) {
        // Matches the reference object itself and not its value, so another reference that holds
        // the same identifier is not counted.
        listed += reference.Equal(owner) ? 1 : 0;
    }
    EXPECT_EQ(listed, 1u);

    // The monitor still points the owner at the object's new identifier.
    monitor->IdentifierChanged(source->GetIdentifier(), 4242);
    monitor->BringReferencesUpToDate();
    EXPECT_EQ(owner->GetValue(), 4242u);
    mRoot.Scenes().PopReferenceMonitor(false);
}

} // namespace
