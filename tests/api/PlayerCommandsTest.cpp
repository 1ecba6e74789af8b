/*
 * Runs play mode through the host's C commands and checks that games start, pause, step and stop
 * without disturbing the editor. StartPlayer saves the editor's scene to a copy and plays it as
 * instance 0; StartPlayerInstance plays an existing file as one of the others. While a game runs,
 * host queries such as the object count answer for the game, so the tests reach the editor through
 * Editor() and an instance through Game(). Two callbacks keep the last picture and a count of
 * pauses in file-level variables.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "../core/TempFolder.h"
#include "KSBuildPaths.h"
#include "MinimalProjectFile.h"
#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "actions/SetVariableAction.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "audio/SoundManager.h"
#include "components/ParticleComponent.h"
#include "data/TextDatabaseManager.h"
#include "data/ValueReference.h"
#include "data/VariableDatabase.h"
#include "editor/Editor.h"
#include "editor/SelectionManager.h"
#include "editor/UndoManager.h"
#include "input/CameraManager.h"
#include "network/LoopbackTransport.h"
#include "network/SocketTransport.h"
#include "network/Transport.h"
#include "project/Project.h"
#include "render/Mesh.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/EditorTestRoot.h"
#include "support/LiveHeap.h"

// Play mode through the C commands, on the editor root a host builds by
// loading a project (pool 0), the project in a temporary folder.
namespace {

using KS::AppRoot;
using KS::Handle;

constexpr int kInstanceCount = 4;

// What the game drew in its last frame: each draw record's looks (not the
// ids that tie records together) and the vertices.
std::string sLastPicture;
int sLastPicturePool = -1;

// Fields are added one at a time instead of a whole Mesh, so padding bytes, whose values are not
// defined, cannot make equal pictures differ.
template <typename T>
void AppendBytes(std::string& to, const T& value)
{
    to.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Each call replaces the picture before it. The bytes are copied, so a test can compare them with
// those of a later frame.
void KeepPicture(int pool, const Mesh* meshes, int meshCount, const float* vertices, int vertexBytes)
{
    sLastPicturePool = pool;
    sLastPicture.clear();
    for (const Mesh& mesh : std::span(meshes, size_t(meshCount))) {
        for (int32_t value : {mesh.vertexOffset, mesh.vertexCount, mesh.textureId, mesh.layer, mesh.blendMode,
                              mesh.filterMode}) {
            AppendBytes(sLastPicture, value);
        }
        for (float value : {mesh.x, mesh.y, mesh.scaleX, mesh.scaleY, mesh.rotation}) {
            AppendBytes(sLastPicture, value);
        }
        AppendBytes(sLastPicture, mesh.tintColor);
        AppendBytes(sLastPicture, mesh.uvOffsetScale);
        for (bool flag : {mesh.masked, mesh.ignoreCameraZoom, mesh.ignoreCameraPan}) {
            AppendBytes(sLastPicture, flag);
        }
    }
    sLastPicture.append(reinterpret_cast<const char*>(vertices), size_t(vertexBytes));
}

int sHostPauses = 0;

void CountHostPause()
{
    ++sHostPauses;
}

class PlayerCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid() && mData.Valid());
        // Outside the project, as the editor's data folder is.
        mPlayCopy = mData / "playerScene.sne";
        ASSERT_TRUE(OpenProject(mFolder / "Game.ksp"));
        // The count is a file-level variable and would otherwise carry over from the test before.
        sHostPauses = 0;
    }

    void TearDown() override
    {
        // Ends instances 3 to 1; DisposePlayer then ends instance 0. Both are called whether or
        // not a game runs, so a test may stop at any point.
        for (int instance = kInstanceCount - 1; instance > 0; --instance) {
            DisposePlayerInstance(instance);
        }
        DisposePlayer();
        // The transport mode and the callbacks are set outside the fixture's own members, so they
        // are put back here for the next test. The engine goes last, after the calls that still
        // use it.
        SetEditorPlayerTransportMode(0);
        SetDrawMeshesCallback(nullptr);
        SetPlayerPauseCallback(nullptr);
        DisposeEngine();
    }

    // A fresh editor root on the project, with an empty new scene.
    static bool OpenProject(const std::string& projectFile)
    {
        // The project is loaded only if its file could be written.
        if (!WriteMinimalProjectFile(projectFile) || !LoadProject(projectFile.c_str())) {
            return false;
        }
        // Gives each frame the same length whatever the speed of the machine, so the checks on
        // time can be repeated.
        SetFixedDelta(1.0f / 30.0f);
        NewScene();
        return EditorScene().Valid();
    }

    static Handle<AppRoot> Editor() { return KS::GetEditorRoot(false); }
    // Gives an empty handle for an instance that is not running; the tests use that to show that
    // no root was built or left behind.
    static Handle<AppRoot> Game(int instance) { return KS::GetEditorPlayerRoot(false, instance); }
    static Handle<KS::Scene> EditorScene() { return Editor()->Get<KS::SceneManager>()->GetCurrentScene(); }

    static Handle<KS::GameObject> AddObject(const char* name)
    {
        // Made in pool 0, the editor root's, as the object joins the editor's scene.
        Handle<KS::GameObject> object(KS::ObjectTracker::GetInstance()->CreateObject<KS::GameObject>(0));
        object->GetName()->Set(name);
        EditorScene()->AddObject(object);
        return object;
    }

    static std::string SerializedEditorScene()
    {
        KS::ByteBuffer bytes = EditorScene()->Serialize(false)->Encode();
        return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    }

    static void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            RunFrame();
        }
    }

    TempFolder mFolder;
    TempFolder mData;
    std::string mPlayCopy;
};

// Play and stop leave the editor as it was: its scene byte for byte, its undo
// stack and selection; its view at zoom 1.
TEST_F(PlayerCommandsTest, StoppingGivesTheEditorBackAsItWasAtZoomOne)
{
    Handle<KS::GameObject> lamp = AddObject("Lamp");
    ObjectInfo info{};
    DescribeObject(&info, lamp->GetUniqueID());
    // Moving the lamp through the host command puts a step on the undo stack, so there is one that
    // could get lost. It is the "Change Position" looked for after the stop.
    info.x = 40.0f;
    UpdateObjectInfo(lamp->GetUniqueID(), info);
    Editor()->Get<KS::SelectionManager>()->SetSelection(lamp);
    // Any value but 1 will do: the view is expected at zoom 1 after the stop, not back at 3.
    Editor()->Get<KS::CameraManager>()->SetZoom(3.0f);
    const std::string before = SerializedEditorScene();
    const int32_t steps = Editor()->Get<KS::UndoManager>()->GetCheckpointCount();

    StartPlayer(mPlayCopy.c_str());
    ASSERT_TRUE(IsPlayerRunning());
    EXPECT_TRUE(IsPlayerInstanceRunning(0));
    EXPECT_EQ(GetCurrentSceneObjectCount(), 1) << "the game plays the editor's scene";
    // The editor has a step at this point, so null shows that the question was answered for the
    // game.
    EXPECT_EQ(GetLastUndoOperation(), nullptr) << "a running game keeps no undo";
    RunFrames(5);
    DisposePlayer();

    EXPECT_FALSE(IsPlayerRunning());
    EXPECT_FALSE(IsPlayerInstanceRunning(0));
    EXPECT_EQ(EditorTestRoot::Difference(before, SerializedEditorScene()), "");
    EXPECT_EQ(Editor()->Get<KS::UndoManager>()->GetCheckpointCount(), steps);
    EXPECT_STREQ(GetLastUndoOperation(), "Change Position");
    EXPECT_TRUE(Editor()->Get<KS::SelectionManager>()->IsSelected(lamp));
    EXPECT_FLOAT_EQ(Editor()->Get<KS::CameraManager>()->GetZoom(), 1.0f);
    EXPECT_FALSE(IsPlayerPaused());
}

// Playing an older play copy would show the user something they did not make.
TEST_F(PlayerCommandsTest, AFailedSaveStartsNothing)
{
    // This first play leaves a valid copy on disk. With that file still there, the failed start
    // below shows that an old copy is not played in place of the scene that could not be saved.
    AddObject("Lamp");
    StartPlayer(mPlayCopy.c_str());
    DisposePlayer();
    ASSERT_TRUE(std::filesystem::exists(mPlayCopy)) << "an older play copy is there";
    ASSERT_TRUE(OpenProject(mFolder / "Other.ksp"));
    // Selecting an empty handle leaves the editor without a current scene, so there is nothing to
    // save.
    Editor()->Get<KS::SceneManager>()->SelectScene(Handle<KS::SceneAsset>());
    ASSERT_FALSE(EditorScene().Valid());

    StartPlayer(mPlayCopy.c_str());
    EXPECT_FALSE(IsPlayerInstanceRunning(0));
    EXPECT_FALSE(IsPlayerRunning());
    StartPlayer((mFolder / "No/Such/Folder/playerScene.sne").c_str());
    EXPECT_FALSE(IsPlayerInstanceRunning(0));
}

// Four instances, one audible at a time; ending the last leaves the others
// running and their sound as it was.
TEST_F(PlayerCommandsTest, FourInstancesRunOneIsHeardAndOneEndsAlone)
{
    AddObject("Lamp");
    // Writes the copy once; instances 1 to 3 then play the same file.
    StartPlayer(mPlayCopy.c_str());
    for (int instance = 1; instance < kInstanceCount; ++instance) {
        StartPlayerInstance(instance, mPlayCopy.c_str());
    }
    for (int instance = 0; instance < kInstanceCount; ++instance) {
        ASSERT_TRUE(IsPlayerInstanceRunning(instance)) << instance;
        EXPECT_EQ(GetPlayerInstanceRenderKey(instance), Game(instance)->GetPool()) << instance;
        // Every instance plays the copy from outside the project, not only the first.
        KS::PushCurrentPool(Game(instance)->GetPool());
        EXPECT_EQ(GetCurrentSceneObjectCount(), 1) << instance;
        KS::PopCurrentPool();
    }
    RunFrames(2);
    // One entry per instance, true where sound is not paused. An instance that has ended counts as
    // silent, which lets the same check be used after the last one is gone.
    auto heard = [] {
        std::vector<bool> audible;
        for (int instance = 0; instance < kInstanceCount; ++instance) {
            Handle<AppRoot> game = Game(instance);
            audible.push_back(game.Valid() && !game->Get<KS::SoundManager>()->IsAllSoundPaused());
        }
        return audible;
    };
    SetFocusedPlayerInstance(2);
    EXPECT_EQ(heard(), (std::vector<bool>{false, false, true, false}));
    SetFocusedPlayerInstance(3);
    EXPECT_EQ(heard(), (std::vector<bool>{false, false, false, true}));
    // Focus moves off instance 3 before it ends, so its end must leave the sound with instance 1.
    SetFocusedPlayerInstance(1);

    DisposePlayerInstance(3);
    EXPECT_FALSE(IsPlayerInstanceRunning(3));
    for (int instance = 0; instance < 3; ++instance) {
        EXPECT_TRUE(IsPlayerInstanceRunning(instance)) << instance;
    }
    EXPECT_EQ(heard(), (std::vector<bool>{false, true, false, false}));
    RunFrames(2);
    EXPECT_EQ(GetCurrentSceneObjectCount(), 1);
    EXPECT_EQ(GetPlayerInstanceRenderKey(3), KS::GetPlayerPool(3)) << "the pool stays the instance's";

    // Instances run from 0 to 3. Outside that range the queries answer false or -1, and the two
    // setters at the end only have to return.
    EXPECT_FALSE(IsPlayerInstanceRunning(4));
    EXPECT_FALSE(IsPlayerInstanceRunning(-1));
    EXPECT_EQ(GetPlayerInstanceRenderKey(4), -1);
    SetFocusedPlayerInstance(9);
    SetWindowSizeForPlayer(5, 10, 10);
}

// Queries that never build a root, an empty override that does nothing, and
// a transport mode read only when play starts.
TEST_F(PlayerCommandsTest, QueriesBuildNoRootAndTheTransportCountsFromTheNextStart)
{
    EXPECT_EQ(GetPrimaryPlayerSessionStatus(), 0);
    // No game is running yet, so neither call may build one; the loop below checks that.
    SetPlayerTextDBOverride("");
    SetPlayerTextDBOverride(nullptr);
    for (int instance = 0; instance < kInstanceCount; ++instance) {
        EXPECT_FALSE(IsPlayerInstanceRunning(instance));
        EXPECT_FALSE(Game(instance).Valid()) << instance;
    }
    EXPECT_STREQ(GetEditorPlaytestPeerEndpoint(), "");
    SetEditorPlaytestPeerEndpoint("192.168.1.20:5000");
    EXPECT_STREQ(GetEditorPlaytestPeerEndpoint(), "192.168.1.20:5000");
    // Null clears the endpoint, which then reads as an empty string, not as null.
    SetEditorPlaytestPeerEndpoint(nullptr);
    EXPECT_STREQ(GetEditorPlaytestPeerEndpoint(), "");

    StartPlayer(mPlayCopy.c_str());
    // Set while a game runs: that game keeps its LoopbackTransport, and the one started after the
    // stop gets a SocketTransport.
    SetEditorPlayerTransportMode(1);
    EXPECT_EQ(GetEditorPlayerTransportMode(), 1);
    EXPECT_NE(dynamic_cast<KS::LoopbackTransport*>(Game(0)->Get<KS::Transport>().Get()), nullptr);
    DisposePlayer();
    StartPlayer(mPlayCopy.c_str());
    EXPECT_NE(dynamic_cast<KS::SocketTransport*>(Game(0)->Get<KS::Transport>().Get()), nullptr);
    EXPECT_EQ(GetPrimaryPlayerSessionStatus(), 0) << "no session yet";

    // Given a name while a game runs, the override takes effect at once, without a restart.
    SetPlayerTextDBOverride("Spanish");
    EXPECT_STREQ(Game(0)->Get<KS::TextDatabaseManager>()->GetCurrentTextDatabaseName(), "Spanish");

    // The game's window follows the stage pane's; the editor's too while it is current.
    SetWindowSizeForPlayer(0, 640, 360);
    int width = 0;
    int height = 0;
    GetWindowSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
}

// The script [step = 1, break, step = 2, break, step = 3] on a scene start: the
// break pauses the game whether or not the host listens; paused frames draw
// the same picture and move no time; two steps asked give one frame, which
// runs to the next break; resuming runs on.
TEST_F(PlayerCommandsTest, ADebugBreakPausesTheGameUntilItIsSteppedOrResumed)
{
    SetPlayerPauseCallback(&CountHostPause);
    SetDrawMeshesCallback(&KeepPicture);
    // Both the variable and the script are made in the editor's project and scene before play. The
    // values are read later from the game's own project.
    KS::VariableDatabase& globals = *Editor()->Get<KS::Project>()->mVariables;
    const uint64_t step = globals.Create("step", 0.0);
    Handle<KS::EventComponent> start = AddObject("Director")->AddComponent<KS::EventComponent>();
    start->SetEventType(KS::EventComponent::kStart);
    // Adds a break after the first and second assignment but not after the third, so the script
    // pauses twice and then runs out.
    for (int value = 1; value <= 3; ++value) {
        Handle<KS::SetVariableAction> set =
            KS::HandleCast<KS::SetVariableAction>(start->GetSequence()->AddAction('ATSV'));
        ASSERT_TRUE(set.Valid());
        KS::ValueReference target;
        target.LinkToVariable(step, Handle<KS::GameObjectReference>());
        set->SetTarget(target);
        set->SetExpression(std::to_string(value).c_str());
        if (value < 3) {
            ASSERT_TRUE(start->GetSequence()->AddAction('DBBK').Valid());
        }
    }
    ASSERT_TRUE(SetDebugLogFile((mFolder / "debug").c_str()));
    // Sparks that move every frame the game runs.
    AddObject("Sparks")->AddComponent<KS::ParticleComponent>();

    StartPlayer(mPlayCopy.c_str());
    // Looks the game up on each call, so it may only be used while instance 0 runs.
    auto stepValue = [] { return Game(0)->Get<KS::Project>()->mVariables->Get("step"); };
    // Allows up to five frames for the start event to reach the first break and stops as soon as
    // the game is paused. The assertion after it catches a break that never came.
    for (int frame = 0; frame < 5 && !IsPlayerPaused(); ++frame) {
        RunFrame();
    }
    ASSERT_TRUE(IsPlayerPaused());
    EXPECT_EQ(stepValue(), 1.0);
    EXPECT_EQ(sHostPauses, 1);
    // Makes sure that the kept picture is the game's before it is used for comparison.
    ASSERT_EQ(sLastPicturePool, Game(0)->GetPool());
    const std::string picture = sLastPicture;
    const float time = GetSecondsSinceStart();
    // The sparks move whenever the game runs, so a single frame of game time slipping through
    // would change the bytes.
    for (int frame = 0; frame < 10; ++frame) {
        RunFrame();
        EXPECT_EQ(sLastPicture, picture) << "paused frame " << frame;
    }
    EXPECT_EQ(GetSecondsSinceStart(), time);
    EXPECT_EQ(stepValue(), 1.0);

    // Two requests with no frame between them. The next frame runs step = 2 and meets the second
    // break.
    AdvancePlayer();
    AdvancePlayer();
    RunFrame();
    EXPECT_EQ(stepValue(), 2.0) << "the step ran the action after the break";
    EXPECT_GT(GetSecondsSinceStart(), time);
    const float stepped = GetSecondsSinceStart();
    // Had the second request been queued, one of these frames would move the time on.
    RunFrames(3);
    EXPECT_EQ(GetSecondsSinceStart(), stepped) << "one frame for two requests";
    EXPECT_TRUE(IsPlayerPaused());
    EXPECT_EQ(sHostPauses, 2) << "the second break told the host too";

    // Only step = 3 is left in the script, with no break after it, so the game stays unpaused.
    ResumePlayer();
    RunFrames(2);
    EXPECT_FALSE(IsPlayerPaused());
    EXPECT_EQ(stepValue(), 3.0);
    EXPECT_GT(GetSecondsSinceStart(), stepped);
    EXPECT_NE(sLastPicture, picture) << "a running game's picture moves";
}

// A hundred plays leave no instance root and no memory behind.
TEST_F(PlayerCommandsTest, StartingAndStoppingAHundredTimesLeavesNothingBehind)
{
    AddObject("Lamp");
    auto cycle = [this] {
        StartPlayer(mPlayCopy.c_str());
        RunFrame();
        DisposePlayer();
    };
    // Memory that is set up once and then kept is taken during these ten runs, so it does not
    // count as growth in the measurement below.
    for (int warmUp = 0; warmUp < 10; ++warmUp) {
        cycle();
    }
    const uint64_t before = LiveHeap::Bytes();
    for (int run = 0; run < 100; ++run) {
        cycle();
        ASSERT_FALSE(Game(0).Valid()) << run;
    }
    const uint64_t after = LiveHeap::Bytes();
    // The allowance is 262144 bytes for a hundred runs, so a steady loss of about 2.6 KB a run is
    // enough to fail. It is added to before, as after - before would wrap round if the heap had
    // shrunk.
    EXPECT_LT(after, before + 256 * 1024) << "before " << before << ", after " << after;
}

} // namespace
