/*
 * Checks which application root counts as current. The editor's root in pool 0 is current until
 * play instance 0 exists, a pushed pool overrides both, and deleting the play root hands the role
 * back to the editor while the managers they share stay alive.
 */
#include <gtest/gtest.h>

#include "core/AppRoot.h"
#include "core/JobManager.h"
#include "online/NetworkManager.h"

namespace {

TEST(AppRootTest, CurrentRootFollowsThePoolStackAndPlayInstanceZero)
{
    KS::Handle<KS::AppRoot> editor = KS::GetAppRoot();
    ASSERT_TRUE(editor.Valid());
    EXPECT_EQ(editor->GetPool(), 0);
    EXPECT_EQ(editor->mMode, KS::AppRoot::kModeEditor);
    EXPECT_TRUE(editor->mJobManager.Valid());

    KS::Handle<KS::AppRoot> player = KS::GetEditorPlayerRoot(true, 0);
    ASSERT_TRUE(player.Valid());
    EXPECT_EQ(player->GetPool(), KS::GetPlayerPool(0));
    EXPECT_TRUE(KS::GetAppRoot().Equal(player));
    // Shared with the editor root, so they outlive the player.
    EXPECT_TRUE(player->mJobManager.Equal(editor->mJobManager));
    EXPECT_TRUE(player->mNetworkManager.Equal(editor->mNetworkManager));

    KS::Handle<KS::AppRoot> second = KS::GetEditorPlayerRoot(true, 2);
    // Instance 2 did not become current by being made; pushing its pool selects it until the pop.
    KS::PushCurrentPool(KS::GetPlayerPool(2));
    EXPECT_TRUE(KS::GetAppRoot().Equal(second));
    KS::PopCurrentPool();
    EXPECT_TRUE(KS::GetAppRoot().Equal(player));

    int32_t pool = player->GetPool();
    // The pool number is read first because deletion needs it after the handle is cleared.
    player.Clear();
    KS::AppRoot::DeleteInstance(pool);
    EXPECT_FALSE(KS::AppRoot::IsInstanceValid(pool));
    EXPECT_EQ(KS::GetPlayerPool(0), pool);
    EXPECT_TRUE(KS::GetAppRoot().Equal(editor));
    EXPECT_TRUE(editor->mJobManager.Valid());

    second.Clear();
    KS::AppRoot::DeleteInstance(KS::GetPlayerPool(2));
    KS::AppRoot::DeleteInstance(12345);  // no entry: nothing happens
}

} // namespace
