/*
 * Checks how a play-mode session gets its shared variables: the sync object made in the editor's
 * pool is copied into one made in the player's pool. The tests then change the copy to show that
 * the editor's database is untouched.
 */
#include <gtest/gtest.h>

#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "network/NetworkSync.h"

namespace {

using KS::Handle;
using KS::NetworkSync;
using KS::VariableSource;

Handle<NetworkSync> MakeSync(int32_t pool)
{
    return Handle<NetworkSync>(KS::ObjectTracker::GetInstance()->CreateObject<NetworkSync>(pool));
}

TEST(NetworkSyncTest, APlayModeCopyTakesTheSharedVariablesIntoItsOwnPool)
{
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    Handle<NetworkSync> editor = MakeSync(tracker->CreatePool());
    ASSERT_TRUE(editor->GetVariables().Valid());
    EXPECT_EQ(editor->GetVariables()->GetSourceTag(), VariableSource::kNetwork);
    const uint64_t id = editor->GetVariables()->Create("Shared/Round", 3.0);

    const int32_t playerPool = tracker->CreatePool();
    Handle<NetworkSync> player = MakeSync(playerPool);
    player->PopulateFrom(editor);
    ASSERT_TRUE(player->GetVariables().Valid());
    // Different handles, yet the id created in the editor still finds the value 3.0 here, so ids
    // survive the copy.
    EXPECT_FALSE(player->GetVariables().Equal(editor->GetVariables()));
    EXPECT_EQ(player->GetVariables()->GetPool(), playerPool);
    EXPECT_EQ(player->GetVariables()->GetSourceTag(), VariableSource::kNetwork);
    EXPECT_EQ(player->GetVariables()->Get(id), 3.0);

    // A copy, not a share: the game's changes stay in the game.
    player->GetVariables()->UpdateValue(id, 4.0);
    EXPECT_EQ(editor->GetVariables()->Get(id), 3.0);

    // An empty source must leave the target as it was: the same database object, not a fresh empty
    // one.
    Handle<KS::VariableDatabase> kept = player->GetVariables();
    player->PopulateFrom(Handle<NetworkSync>());
    EXPECT_TRUE(player->GetVariables().Equal(kept));
}

} // namespace
