#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "core/TempFolder.h"
#include "app/AppRoot.h"
#include "scene/SceneAsset.h"
#include "components/ButtonComponent.h"
#include "components/TextComponent.h"
#include "data/VariableDatabase.h"
#include "input/InputCodes.h"
#include "input/CameraManager.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/SceneScreenshotFixture.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::Vector2;

// The project's origin is the stage centre: world points are stage points less half the stage.
constexpr Vector2 kHalfStage{512.0f, 384.0f};
// Scene changes and walks finish well within this; a stuck story fails with what it waited for.
constexpr int kMaxWaitFrames = 600;

int sQuitRequests = 0;
void CountQuit()
{
    ++sQuitRequests;
}

// The object of that name in the scene the game plays; null when there is none.
Handle<GameObject> FindPlayed(const char* name)
{
    const Handle<KS::Scene> scene = KS::GetEditorPlayerRoot(false, 0)->Get<KS::SceneManager>()->GetCurrentScene();
    for (const Handle<GameObject>& object : scene->GetObjects()) {
        if (object->GetName().Valid() && std::string(object->GetName()->CString()) == name) {
            return object;
        }
    }
    return Handle<GameObject>();
}

struct Branch {
    const char* name;
    Vector2 choiceLine;     // where the choice is clicked
    const char* choiceBar;  // the button under it
    double choice;          // what it leaves in the global "choice"
    const char* taleKey;
    bool shakes;  // the road shakes the screen for the one who walks it
};

// The sample story played as a player plays it, from the project's start
// scene to the quit button, once down each branch of the talk's choice: the
// pointer goes in through the host interface in window points, each frame is
// the host's RunFrame with the fixed delta, and each step is checked as the
// scene, the global variables and the picture.
using SampleSceneTest = SceneScreenshotFixture;

class SampleStoryTest : public SceneScreenshotFixture, public testing::WithParamInterface<Branch> {
protected:
    void SetUp() override
    {
        SceneScreenshotFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(mSaveFolder.Valid());
        mSaves = mSaveFolder.Path();
        sQuitRequests = 0;
        SetQuitCallback(&CountQuit);
    }
    void TearDown() override
    {
        SetQuitCallback(nullptr);
        SceneScreenshotFixture::TearDown();
    }

    Handle<KS::AppRoot> Game() const { return KS::GetEditorPlayerRoot(false, 0); }
    std::string CurrentScene() const
    {
        const Handle<KS::SceneAsset>& asset = Game()->Get<KS::SceneManager>()->GetCurrentSceneAsset();
        return asset.Valid() && asset->GetPath() != nullptr ? asset->GetPath() : "";
    }
    Handle<GameObject> Find(const char* name) const { return FindPlayed(name); }
    KS::VariableDatabase& Globals() const { return *Game()->Get<KS::Project>()->mVariables; }
    double Global(const char* name) const
    {
        KS::VariableDatabase& globals = Globals();
        return globals.Get(globals.GetIdentifier(name));
    }

    // Frames until done() holds; false after the bound.
    bool WaitFor(const std::function<bool()>& done)
    {
        for (int frame = 0; frame < kMaxWaitFrames; ++frame) {
            if (done()) {
                return true;
            }
            RunFrames(1);
        }
        return done();
    }
    testing::AssertionResult ReachScene(const std::string& scene)
    {
        if (WaitFor([&] { return CurrentScene() == scene; })) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "still in '" << CurrentScene() << "' after " << kMaxWaitFrames
                                           << " frames, waiting for " << scene;
    }

    // The host's pointer, at stage points (origin bottom left), a frame after
    // each event; the host hands the engine the points its camera maps.
    void MoveTo(const Vector2& stage)
    {
        const Vector2 window = Game()->Get<KS::CameraManager>()->StageSpaceToWindowSpace(stage - kHalfStage);
        MouseMovedEvent(window.x, window.y, window.x - mWindow.x, window.y - mWindow.y);
        mWindow = window;
        RunFrames(1);
    }
    void Press()
    {
        MouseDownEvent(mWindow.x, mWindow.y, KS::kMouseLeft);
        RunFrames(1);
    }
    void Release()
    {
        MouseUpEvent(mWindow.x, mWindow.y, false, KS::kMouseLeft);
        RunFrames(1);
    }
    void Click(const Vector2& stage)
    {
        MoveTo(stage);
        Press();
        Release();
    }
    // Carried in four steps, a frame each.
    void Drag(const Vector2& from, const Vector2& to)
    {
        MoveTo(from);
        Press();
        for (int step = 1; step <= 4; ++step) {
            MoveTo(from + (to - from) * (float(step) / 4.0f));
        }
        Release();
    }

    testing::AssertionResult Looks(const std::string& golden) { return MatchesGolden(GoldenPath("e2e", golden)); }

    // A folder of its own: runs of other trees at once must not share saves.
    TempFolder mSaveFolder;
    std::filesystem::path mSaves;
    Vector2 mWindow;
};

TEST_P(SampleStoryTest, PlaysFromTheTitleToTheQuitButton)
{
    const Branch& branch = GetParam();
    ASSERT_TRUE(PlayStartScene(std::string(KS_SAMPLE_PROJECT) + "/Sample.ksp"));
    SetSaveGamePath(mSaves.c_str());
    RunFrames(2);
    ASSERT_EQ(CurrentScene(), "Title.sne") << "the project starts on its title";
    EXPECT_EQ(Global("choice"), 0.0);
    EXPECT_TRUE(Looks("title.png"));

    // Start fades out to the meadow, which fades in.
    Click({512.0f, 240.0f});
    ASSERT_TRUE(ReachScene("Meadow.sne"));
    RunFrames(40);
    EXPECT_TRUE(Looks("meadow.png"));

    // A click on the grass walks the wanderer there, round nothing.
    const Vector2 walkTo{300.0f, 520.0f};
    Click(walkTo);
    EXPECT_FLOAT_EQ(float(Global("walkX")), walkTo.x - kHalfStage.x);
    EXPECT_FLOAT_EQ(float(Global("walkY")), walkTo.y - kHalfStage.y);
    Handle<GameObject> wanderer = Find("Wanderer");
    ASSERT_TRUE(wanderer.Valid());
    ASSERT_TRUE(WaitFor([&] {
        const Vector2 away = wanderer->GetPosition() - (walkTo - kHalfStage);
        return std::sqrt(away.LengthSquared()) < 2.0f;
    })) << "the wanderer stands at " << wanderer->GetPosition().x << ", " << wanderer->GetPosition().y;
    EXPECT_TRUE(Looks("meadow_walked.png"));

    // The lantern dragged into the bag is packed, and the talk begins.
    Handle<GameObject> lantern = Find("Lantern");
    ASSERT_TRUE(lantern.Valid());
    Drag({560.0f, 300.0f}, {860.0f, 560.0f});
    ASSERT_TRUE(ReachScene("Talk.sne"));
    // The question types out, a tick a character; a click shows the rest and the next offers the choices.
    RunFrames(60);
    EXPECT_TRUE(Looks("talk_typing.png"));
    Handle<GameObject> firstChoice = Find("Choice 1");
    ASSERT_TRUE(firstChoice.Valid());
    ASSERT_TRUE(WaitFor([&] {
        Click({512.0f, 190.0f});
        return !firstChoice->GetComponent<KS::TextComponent>()->GetText().empty();
    })) << "no choices offered";
    RunFrames(2);
    EXPECT_TRUE(Looks("talk_choices.png"));
    // Each choice sits on a button bar that lights up under the pointer.
    Handle<GameObject> bar = Find(branch.choiceBar);
    ASSERT_TRUE(bar.Valid());
    const Handle<KS::ButtonComponent> button = bar->GetComponent<KS::ButtonComponent>();
    MoveTo(branch.choiceLine);
    EXPECT_TRUE(button->ResolveLook(KS::ButtonComponent::kHover)->GetEnabledFlag()) << "the choice shows its hover";
    Press();
    Release();
    RunFrames(1);
    EXPECT_EQ(Global("choice"), branch.choice);
    EXPECT_FALSE(bar->GetEnabled()) << "a picked choice hides its bar";
    RunFrames(30);
    EXPECT_TRUE(Looks(std::string("talk_") + branch.name + ".png"));
    // Clicked through the answer, the talk's last block changes to the road.
    ASSERT_TRUE(WaitFor([&] {
        Click({512.0f, 190.0f});
        return CurrentScene() == "Road.sne";
    })) << "still in " << CurrentScene();

    // The road tells the tale of the choice and shakes for a second after
    // the road's; the crates fall, and two seconds in all is still.
    RunFrames(10);
    EXPECT_EQ(Find("Camera Shake Effect").Valid(), branch.shakes);
    RunFrames(110);
    EXPECT_FALSE(Find("Camera Shake Effect").Valid()) << "the shake is over";
    Handle<GameObject> tale = Find("Tale");
    ASSERT_TRUE(tale.Valid());
    EXPECT_EQ(tale->GetComponent<KS::TextComponent>()->GetTextKey(), branch.taleKey);
    EXPECT_TRUE(Looks(std::string("road_") + branch.name + ".png"));

    // Saved to slot 1, changed, and loaded: the saved variables come back.
    Click({200.0f, 480.0f});
    EXPECT_FALSE(std::filesystem::is_empty(mSaves)) << "the slot is written to the save folder";
    const uint64_t choice = Globals().GetIdentifier("choice");
    Globals().UpdateValue(choice, 7.0);
    Globals().UpdateValue(Globals().GetIdentifier("walkX"), 1.0);
    Click({512.0f, 480.0f});
    EXPECT_EQ(Global("choice"), branch.choice) << "restored from the slot";
    EXPECT_FLOAT_EQ(float(Global("walkX")), walkTo.x - kHalfStage.x);

    // On to the end, whose quit button asks the host to end the game.
    Click({824.0f, 480.0f});
    ASSERT_TRUE(ReachScene("End.sne"));
    RunFrames(2);
    EXPECT_TRUE(Looks("end.png"));
    EXPECT_EQ(sQuitRequests, 0);
    Click({512.0f, 260.0f});
    EXPECT_EQ(sQuitRequests, 1) << "the quit button asks the host once";
}

// The lock button of the sample's interaction scene, played in the project
// whose text database holds its label.
TEST_F(SampleSceneTest, TheLockButtonIsLabelled)
{
    ASSERT_TRUE(PlayScene(std::string(KS_SAMPLE_PROJECT) + "/Sample.ksp", "Interaction.sne"));
    RunFrames(2);
    const Handle<GameObject> label = FindPlayed("Lock Button Label");
    ASSERT_TRUE(label.Valid());
    EXPECT_EQ(label->GetComponent<KS::TextComponent>()->GetText(), "Lock");
    EXPECT_TRUE(MatchesGolden(GoldenPath("e2e", "interaction.png")));
}

INSTANTIATE_TEST_SUITE_P(BothBranches, SampleStoryTest,
                         testing::Values(Branch{"road", {512.0f, 600.0f}, "Choice 1 Button", 1.0, "StoryRoadTale",
                                                true},
                                         Branch{"fire", {512.0f, 530.0f}, "Choice 2 Button", 2.0, "StoryFireTale",
                                                false}),
                         [](const testing::TestParamInfo<Branch>& info) { return std::string(info.param.name); });

} // namespace
