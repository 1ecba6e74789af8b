#include <gtest/gtest.h>

#include "core/ObjectTracker.h"
#include "data/VariableDatabase.h"
#include "network/NetworkSync.h"

namespace {

using KS::Handle;
using KS::NetworkSync;

Handle<NetworkSync> MakeSync(int32_t pool)
{
    return Handle<NetworkSync>(KS::ObjectTracker::GetInstance()->CreateObject<NetworkSync>(pool));
}

TEST(NetworkSync, APlayersCopyOfTheSharedVariablesIsItsOwn)
{
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    const int32_t editorPool = tracker->CreatePool();
    const int32_t playerPool = tracker->CreatePool();
    Handle<NetworkSync> editor = MakeSync(editorPool);
    ASSERT_TRUE(editor->GetVariables().Valid());
    EXPECT_EQ(editor->GetVariables()->GetSourceTag(), KS::VariableSource::Network);
    const uint64_t id = editor->GetVariables()->Create("Round", 3.0);

    Handle<NetworkSync> player = MakeSync(playerPool);
    player->PopulateFrom(editor);
    Handle<KS::VariableDatabase> copy = player->GetVariables();
    ASSERT_TRUE(copy.Valid());
    EXPECT_EQ(copy->GetPool(), playerPool);
    EXPECT_EQ(copy->GetSourceTag(), KS::VariableSource::Network);
    EXPECT_EQ(copy->Get(id), 3.0);
    copy->UpdateValue(id, 4.0);
    EXPECT_EQ(editor->GetVariables()->Get(id), 3.0);

    // Nothing to copy from leaves the player's own.
    player->PopulateFrom(Handle<NetworkSync>());
    EXPECT_TRUE(player->GetVariables().Equal(copy));
}

} // namespace
