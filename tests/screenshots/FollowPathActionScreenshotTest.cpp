#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/FollowPathAction.h"
#include "components/ComponentScene.h"
#include "components/FollowPathComponent.h"
#include "components/PathComponent.h"
#include "components/RenderImageComponent.h"
#include "project/Project.h"
#include "support/SceneScreenshotFixture.h"

namespace {

using KS::GameObject;
using KS::Handle;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

using FollowPathActionScreenshotTest = SceneScreenshotFixture;

// A running game, one stage unit a pixel: a yellow block sent back and forth
// along a rail across the middle at half a rail a second. After two and a
// half seconds it has gone to the right end and a quarter of the way back
// (a loop would stand a quarter of the way from the left end).
TEST_F(FollowPathActionScreenshotTest, APingPongBlockOnItsWayBack)
{
    ComponentScene game(KS::AppRoot::kModePlayer);
    KS::Project& project = *game.Root().Get<KS::Project>();
    project.mStageWidth = kWidth;
    project.mStageHeight = kHeight;
    project.mOriginLocation = KS::ViewportSettings::kOriginBottomLeft;
    project.SyncViewportToDevice();
    UseRoot(game.Pool(), kWidth, kHeight);

    Handle<KS::PathComponent> rail;
    Handle<GameObject> railObject = game.AddObjectWith<KS::PathComponent>({0, 0}, &rail);
    rail->SetPoints(railObject, {{8, 24}, {56, 24}});
    Handle<KS::RenderImageComponent> look;
    Handle<GameObject> block = game.AddObjectWith<KS::RenderImageComponent>({8, 8}, &look);
    Handle<KS::ImageAsset> yellow = game.Make<KS::ImageAsset>();
    yellow->SetRawData(new uint8_t[4]{255, 220, 40, 255}, 1, 1, 4);
    look->SetImage(yellow);
    block->SetLocalScale({6, 6});

    game.Root().Set<KS::ActionMonitor>(game.Make<KS::ActionMonitor>());
    Handle<KS::ActionSequence> sequence = game.Make<KS::ActionSequence>();
    Handle<KS::FollowPathAction> follow = KS::HandleCast<KS::FollowPathAction>(sequence->AddAction('FPAC'));
    follow->GetTarget()->SetValue(block->GetIdentifier());
    follow->GetPath()->SetValue(railObject->GetIdentifier());
    follow->SetLoopType(KS::FollowPathComponent::kPingPong);
    follow->SetSpeed(KS::ValueReference(0.5));
    follow->SetWait(true);
    RunFrames(1, 0.25f);
    game.Root().Get<KS::ActionMonitor>()->RunAction(sequence, "Walk", Handle<GameObject>(), KS::kDebugTagTrigger);
    RunFrames(10, 0.25f);

    EXPECT_FALSE(sequence->IsIdle()) << "a ping-pong never ends by itself";
    const std::vector<uint8_t> image = Image();
    ASSERT_EQ(ImageWidth(), kWidth);
    // Rows count from the top: stage y 24 is row 23.
    const float x = rail->GetPositionOnPath(0.75f).x;
    const std::vector<int> seen = Pixel(image, int(x), 23);
    EXPECT_GE(seen[0], 200) << "the block stands three quarters along the rail, at " << x;
    EXPECT_LE(seen[2], 80);
    const float looped = rail->GetPositionOnPath(0.25f).x;
    EXPECT_EQ(Pixel(image, int(looped), 23), (std::vector<int>{0, 0, 0, 255})) << "not where a loop would be";
    EXPECT_EQ(Pixel(image, 55, 23), (std::vector<int>{0, 0, 0, 255})) << "no longer at the right end";
    EXPECT_EQ(Pixel(image, 9, 40), (std::vector<int>{0, 0, 0, 255})) << "nor where it stood";
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "follow_path_ping_pong_back.png")));
}

} // namespace
