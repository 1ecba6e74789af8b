/*
 * Drives the engine through its C host functions and checks the outcome in the managers of the
 * roots behind them, or in what the host callbacks recorded. Much turns on which root is current:
 * the editor root has pool 0, and while play-mode instance 0 exists it is the current one, so
 * tests push pool 0 to reach the editor and pop it afterwards. Callbacks write to file-level
 * records that SetUp empties. TearDown ends the player roots and removes the callbacks but leaves
 * the editor root alive, which is why several tests put its settings back themselves.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "../core/TempFolder.h"
#include "MinimalProjectFile.h"
#include "HostInterfaceCTest.h"
#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "project/Project.h"
#include "actions/ActionMonitor.h"
#include "app/AppRoot.h"
#include "core/Archive.h"
#include "input/CameraManager.h"
#include "core/DebugManager.h"
#include "input/Device.h"
#include "input/InputManager.h"
#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "core/StringObject.h"
#include "data/TextAsset.h"
#include "editor/Editor.h"
#include "network/LoopbackBus.h"
#include "online/AccountManager.h"
#include "render/RenderContext.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace {

// Play-mode instances are numbered 0 to 3; TearDown walks all of them.
constexpr int32_t kSlotCount = 4;
// ProbeEvent and FrameProbe both return this id, which pairs the event with its receiver. The
// value of a multi-character literal is up to the compiler, but only equality matters here.
constexpr uint64_t kFrameProbe = 'FRPR';

class ProbeEvent : public KS::Event {
public:
    uint64_t GetEventIdentifier() const override { return kFrameProbe; }
};

// Notes, when a root's queued events go out, which root received them and which was current.
class FrameProbe : public KS::EventManager::EventReceiver {
public:
    // Borrowed from the fixture, and set by Probe before the receiver is subscribed, so
    // ReceiveEvent uses it without a null check.
    std::vector<std::pair<int32_t, int32_t>>* mLog = nullptr;

    uint64_t GetEventIdentifier() const override { return kFrameProbe; }
    void ReceiveEvent(const KS::Handle<KS::Event>& event) override
    {
        (void)event;
        // The two pools differ when a root's events go out while another root is current. Logging
        // both lets a test tell that RunFrame pushed the pool of the instance it ran; -1 stands
        // for no current root.
        KS::Handle<KS::AppRoot> current = KS::GetAppRoot();
        mLog->emplace_back(GetPool(), current.Valid() ? current->GetPool() : -1);
    }
};

// The host callbacks are plain function pointers without a context argument, so what they note is
// kept at file level rather than in the fixture.
std::vector<int32_t> sContextEvents;
std::vector<std::pair<int32_t, float>> sZooms;
std::vector<std::pair<int32_t, KS::Vector2>> sPans;
std::vector<std::string> sOpenedURLs;
int sQuits = 0;

// One test registers this for the cleared, created and destroyed callbacks alike, so the list
// tells the pools and the number of calls but not which kind each call was.
void NoteCleared(int pool)
{
    sContextEvents.push_back(pool);
}

void NoteZoom(int pool, float zoom)
{
    sZooms.emplace_back(pool, zoom);
}

void NotePan(int pool, float x, float y)
{
    sPans.emplace_back(pool, KS::Vector2{x, y});
}

void NoteURL(const char* address)
{
    sOpenedURLs.emplace_back(address);
}

void NoteQuit()
{
    ++sQuits;
}

// The device test expects this 0 to come back as kFullScreen, which differs from the kWindowed it
// gets with no callback set.
int ReportFullScreen()
{
    return 0;
}

class HostInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs, so it has to cope
        // with a fixture that is only partly set up.
        ASSERT_TRUE(mFolder.Valid());
        mProjectPath = mFolder / "Game.ksp";
        ASSERT_TRUE(WriteMinimalProjectFile(mProjectPath));
        sContextEvents.clear();
        sZooms.clear();
        sPans.clear();
        sOpenedURLs.clear();
        sQuits = 0;
    }

    void TearDown() override
    {
        // The probes write into this fixture, so none may outlive it.
        for (auto& [events, probe] : mProbes) {
            events->Unsubscribe(probe);
        }
        // Slots are deleted whether or not the test used them. This comes before the callbacks are
        // removed, so contexts destroyed here may still be noted; SetUp empties those records
        // before the next test.
        for (int32_t slot = 0; slot < kSlotCount; ++slot) {
            KS::AppRoot::DeleteInstance(KS::GetPlayerPool(slot));
        }
        SetClearGraphicsContextCallback(nullptr);
        SetRenderContextCreatedCallback(nullptr);
        SetRenderContextDestroyedCallback(nullptr);
        SetZoomChangedCallback(nullptr);
        SetPanCenterChangedCallback(nullptr);
        SetOpenURLCallback(nullptr);
        SetQuitCallback(nullptr);
        SetGetWindowModeCallback(nullptr);
        // The editor root outlives the test, so a pause or a step count left on it would change
        // how frames run in the next one. A count of -1 means that no steps were asked for.
        KS::Handle<KS::AppRoot> editor = KS::GetEditorRoot(false);
        if (editor.Valid()) {
            editor->Get<KS::Editor>()->SetPlayerPaused(false);
            editor->Get<KS::Editor>()->SetAdvanceCount(-1);
        }
    }

    // Queues one probe event on the root, to be delivered by that root's next frame.
    void Probe(const KS::Handle<KS::AppRoot>& root)
    {
        KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
        // insert reports true only the first time a pool is seen, so a root gets one receiver
        // however often it is probed. A second receiver would log each event twice and upset the
        // size checks on mFrames. Subscribing comes before the broadcast below, so the first event
        // already finds its receiver.
        if (mProbed.insert(root->GetPool()).second) {
            KS::Handle<FrameProbe> probe = tracker->CreateObject<FrameProbe>(root->GetPool());
            probe->mLog = &mFrames;
            root->Get<KS::EventManager>()->Subscribe(probe);
            mProbes.emplace_back(root->Get<KS::EventManager>(), probe);
        }
        root->Get<KS::EventManager>()->BroadcastEvent(tracker->CreateObject<ProbeEvent>(root->GetPool()));
    }

    TempFolder mFolder;
    std::string mProjectPath;
    // One entry for each probe event delivered: the receiver's pool, then the pool that was
    // current at the time.
    std::vector<std::pair<int32_t, int32_t>> mFrames;
    std::set<int32_t> mProbed;  // pools whose root has a probe receiver
    // Each receiver with the manager it subscribed to, so that TearDown can undo the subscription
    // without looking the root up again.
    std::vector<std::pair<KS::Handle<KS::EventManager>, KS::Handle<FrameProbe>>> mProbes;
};

TEST_F(HostInterfaceTest, HostWrittenInCDrivesTheEngine)
{
    // Zeroed because the session writes createdBeforeDispose only if it gets as far as disposing
    // the engine.
    CHostCounts counts{};
    const char* failure = RunCHostSession(mProjectPath.c_str(), (mFolder / "missing.ksp").c_str(), 3, &counts);
    // The message is streamed only when the check fails, which is just when the pointer is not
    // null.
    EXPECT_EQ(failure, nullptr) << failure;
    EXPECT_GT(counts.errorLines, 0);
    // Each load rebuilt the editor root, and disposing destroyed the last one.
    EXPECT_GE(counts.createdBeforeDispose, 2);
    EXPECT_EQ(counts.contextsDestroyed, counts.createdBeforeDispose);
}

TEST_F(HostInterfaceTest, LoadProjectRebuildsTheEditorRootAndKeepsTheAccount)
{
    KS::Handle<KS::AppRoot> before = KS::GetAppRoot();
    ASSERT_TRUE(before.Valid());
    KS::AccountManager::AccountInfo account;
    account.mLoggedIn = true;
    account.mEmail = KS::StringObject::CreateFromCString("maker@example.org", 0);
    before->Get<KS::AccountManager>()->SetAccountInfo(account);
    // 99 is neither the default width nor the file's, so finding 1024 after a load proves that the
    // settings did not come over from the old root, while the account did.
    before->Get<KS::Project>()->mStageWidth = 99;
    uint64_t oldRoot = before->GetUniqueID();
    // The test lets go of the old root before the load and keeps only its id, with which it can
    // ask the tracker afterwards whether that object is gone.
    before.Clear();

    ASSERT_TRUE(LoadProject(mProjectPath.c_str()));
    KS::Handle<KS::AppRoot> after = KS::GetAppRoot();
    ASSERT_TRUE(after.Valid());
    EXPECT_NE(after->GetUniqueID(), oldRoot);
    EXPECT_FALSE(KS::ObjectTracker::GetInstance()->IsValid(oldRoot));
    EXPECT_EQ(after->GetMode(), KS::AppRoot::kModeEditor);
    EXPECT_EQ(after->Get<KS::AssetDatabase>()->mRootFolder, mFolder.Path() + "/");
    EXPECT_EQ(after->Get<KS::Project>()->mStageWidth, 1024);
    KS::AccountManager::AccountInfo carried = after->Get<KS::AccountManager>()->GetAccountInfo();
    EXPECT_TRUE(carried.mLoggedIn);
    ASSERT_TRUE(carried.mEmail.Valid());
    EXPECT_STREQ(carried.mEmail->CString(), "maker@example.org");

    // A file that cannot be read still leaves a fresh editor root with default settings.
    after->Get<KS::Project>()->mStageWidth = 99;
    after.Clear();
    EXPECT_FALSE(LoadProject((mFolder / "missing.ksp").c_str()));
    EXPECT_EQ(KS::GetAppRoot()->Get<KS::Project>()->mStageWidth, 1024);
    EXPECT_FALSE(LoadProject(nullptr));
}

TEST_F(HostInterfaceTest, LoadProjectTakesABareFileNameThroughTheStorage)
{
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(mFolder.Path().c_str()), 0);
    // The result is kept and checked only after the working directory is back. An assertion that
    // returned early here would leave the process inside a folder that belongs to this test, and
    // later relative paths would resolve there.
    bool loaded = LoadProject("Game.ksp");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(loaded);
    // A bare name has no folder part, so the root folder is empty and asset paths stay relative to
    // the working directory.
    EXPECT_EQ(KS::GetAppRoot()->Get<KS::AssetDatabase>()->mRootFolder, "");
}

TEST_F(HostInterfaceTest, RunFrameRunsTheCurrentRootThenInstancesOneToThree)
{
    KS::Handle<KS::AppRoot> editor = KS::GetAppRoot();
    Probe(editor);
    RunFrame();
    ASSERT_EQ(mFrames.size(), 1u);
    EXPECT_EQ(mFrames[0], std::make_pair(0, 0));

    mFrames.clear();
    KS::Handle<KS::AppRoot> first = KS::GetEditorPlayerRoot(true, 0);
    KS::Handle<KS::AppRoot> third = KS::GetEditorPlayerRoot(true, 2);
    ASSERT_TRUE(first.Valid() && third.Valid());
    // Probed in the reverse of the expected order, so the order in the log must come from RunFrame
    // and not from the order in which events were queued.
    Probe(third);
    Probe(first);
    Probe(editor);
    RunFrame();
    // Instance 0 runs as the current root; instance 2 runs with its pool pushed.
    int32_t firstPool = first->GetPool();
    int32_t thirdPool = third->GetPool();
    // Two entries for three queued events: the editor's stays in its queue, because with instance
    // 0 current the editor root gets no frame.
    ASSERT_EQ(mFrames.size(), 2u);
    EXPECT_EQ(mFrames[0], std::make_pair(firstPool, firstPool));
    EXPECT_EQ(mFrames[1], std::make_pair(thirdPool, thirdPool));
    // The pushed pool is popped again, and the editor root's frame did not run.
    EXPECT_TRUE(KS::GetAppRoot().Equal(first));

    // Ends the current root only, here instance 0. The editor root becomes current again while
    // instance 2 lives on, as the next frame shows.
    DisposeEngine();
    EXPECT_FALSE(KS::AppRoot::IsInstanceValid(firstPool));
    EXPECT_TRUE(KS::GetAppRoot().Equal(editor));
    // The editor root's event from before now goes out with its first frame.
    mFrames.clear();
    // Only instance 2 is probed again. The editor's entry below comes from the event queued before
    // the earlier frame, so probing the editor here as well would add a third entry.
    Probe(third);
    RunFrame();
    ASSERT_EQ(mFrames.size(), 2u);
    EXPECT_EQ(mFrames[0], std::make_pair(0, 0));
    EXPECT_EQ(mFrames[1], std::make_pair(thirdPool, thirdPool));
}

TEST_F(HostInterfaceTest, ASingleStepIsUsedOncePerFrameForAllInstances)
{
    KS::Handle<KS::Editor> editor = KS::GetAppRoot()->Get<KS::Editor>();
    KS::GetEditorPlayerRoot(true, 0);
    KS::GetEditorPlayerRoot(true, 1);
    editor->SetPlayerPaused(true);
    // Paused with no steps asked for: the frame must leave the count at -1 and not count down from
    // it.
    RunFrame();
    EXPECT_EQ(editor->GetAdvanceCount(), -1);

    // With two instances alive, a count used up per instance would fall from 2 to 0 in one frame.
    // It must read 1 after the first frame and 0 after the second, and the third must leave it at
    // 0, since -1 would mean no stepping at all.
    editor->SetAdvanceCount(2);
    RunFrame();
    EXPECT_EQ(editor->GetAdvanceCount(), 1);
    RunFrame();
    RunFrame();
    EXPECT_EQ(editor->GetAdvanceCount(), 0);
}

TEST_F(HostInterfaceTest, TheLoopbackClockFollowsTheCurrentRootsGameTime)
{
    KS::Handle<KS::AppRoot> game = KS::GetEditorPlayerRoot(true, 0);
    ASSERT_TRUE(game.Valid());
    KS::LoopbackBus* bus = KS::GetExistingLoopbackBus();
    ASSERT_NE(bus, nullptr);  // the game's loopback transport created it

    SetFixedDelta(0.25f);  // the current root is the game's
    // Only the game's time manager is advanced, without RunFrame, so the bus is not touched yet.
    // Four steps of 0.25 s give exactly 1.0 in binary floating point, so the check below can use
    // plain equality.
    for (int frame = 0; frame < 4; ++frame) {
        game->Get<KS::TimeManager>()->NextFrame();
    }
    EXPECT_EQ(GetSecondsSinceStart(), 1.0f);
    uint64_t before = bus->GetCurrentTimeMs();
    RunFrame();
    // The bus is shared and its clock may already stand later than this game's time, and it must
    // not run backwards. So the test expects the larger of the two: from 400 it moves to 1000 ms,
    // from 5000 it stays.
    EXPECT_EQ(bus->GetCurrentTimeMs(), before > 1000 ? before : 1000u);
}

TEST_F(HostInterfaceTest, RenderContextCallbacksNameThePoolTheyConcern)
{
    SetClearGraphicsContextCallback(NoteCleared);
    SetRenderContextCreatedCallback(NoteCleared);
    SetRenderContextDestroyedCallback(NoteCleared);
    KS::GetAppRoot();
    ResetGraphicsContext();
    ASSERT_EQ(sContextEvents, std::vector<int32_t>{0});

    sContextEvents.clear();
    // Only the pool number is kept. The handle is a temporary that is gone by the end of the
    // statement, so the test holds no reference to the root it then deletes.
    int32_t pool = KS::GetEditorPlayerRoot(true, 1)->GetPool();
    KS::AppRoot::DeleteInstance(pool);
    // Created, then cleared and destroyed when the instance ends.
    EXPECT_EQ(sContextEvents, (std::vector<int32_t>{pool, pool, pool}));

    sContextEvents.clear();
    // The created and destroyed callbacks stay set, so the empty list also shows that a reset
    // neither creates nor destroys a context.
    SetClearGraphicsContextCallback(nullptr);
    ResetGraphicsContext();
    EXPECT_TRUE(sContextEvents.empty());
}

TEST_F(HostInterfaceTest, ProjectInfoReadsTheCurrentRootsProject)
{
    EXPECT_EQ(GetProjectInfo(nullptr), nullptr);
    KS::Handle<KS::Project> editorProject = KS::GetAppRoot()->Get<KS::Project>();
    editorProject->mTitle->Set("Ferry Tales");
    // Set on the editor's project before the game root exists and never on the game's. Reading it
    // as true from the game below shows that a new player root takes over the editor's settings.
    editorProject->mAntiAliasing = true;
    KS::Handle<KS::AppRoot> game = KS::GetEditorPlayerRoot(true, 0);
    // Assigns a new string object instead of calling Set on the current one, so the string held by
    // the editor's project is left as it is.
    game->Get<KS::Project>()->mTitle = KS::StringObject::CreateFromCString("Ferry Tales (playing)", game->GetPool());
    // A cleared handle is reported as a null pointer, whereas the editor's company, which is an
    // empty text, comes back as "". A host has to expect both.
    game->Get<KS::Project>()->mCompany.Clear();

    ProjectInfo info{};
    GetProjectInfo(&info);
    EXPECT_STREQ(info.title, "Ferry Tales (playing)");
    EXPECT_EQ(info.company, nullptr);
    EXPECT_TRUE(info.antiAliasing);

    KS::PushCurrentPool(0);
    GetProjectInfo(&info);
    KS::PopCurrentPool();
    EXPECT_STREQ(info.title, "Ferry Tales");
    EXPECT_STREQ(info.company, "");
    editorProject->Reset();
}

TEST_F(HostInterfaceTest, InputReachesTheInputManagerOfTheCurrentRoot)
{
    KS::Handle<KS::AppRoot> editor = KS::GetAppRoot();
    KS::Handle<KS::AppRoot> game = KS::GetEditorPlayerRoot(true, 0);
    // KeyDown and KeyUp take a mask with one bit per key code. The cast comes before the shift
    // because codes above 31 would overflow an int.
    const uint64_t keyA = uint64_t(1) << KS::kKeyA;

    KeyDown(keyA);
    EXPECT_TRUE(game->Get<KS::InputManager>()->GetKeyDown(KS::kKeyA));
    EXPECT_FALSE(editor->Get<KS::InputManager>()->GetKey(KS::kKeyA));

    // Until the matching pop, the calls go to the editor's input manager although the game is the
    // current root. The checks after the pop look at both sides: the editor has the button and the
    // hidden mouse, the game has neither.
    KS::PushCurrentPool(0);
    ControllerButtonState(1, KS::kButtonA, 1);
    SetMouseVisibilityInStage(false);
    KS::PopCurrentPool();
    EXPECT_TRUE(editor->Get<KS::InputManager>()->GetButton(1, KS::kButtonA));
    EXPECT_FALSE(editor->Get<KS::InputManager>()->GetMouseVisibility());
    EXPECT_FALSE(game->Get<KS::InputManager>()->GetButton(1, KS::kButtonA));
    EXPECT_TRUE(GetMouseVisibilityInStage());
    // The editor root survives the test, so its mouse and button are put back by hand.
    editor->Get<KS::InputManager>()->SetMouseVisibility(true);
    editor->Get<KS::InputManager>()->SetControllerButtonState(1, KS::kButtonA, false);

    // Codes outside the tables are dropped, not written anywhere.
    ControllerButtonState(7, KS::kButtonA, 1);
    ControllerButtonState(0, 1000, 1);
    ControllerAxisMoved(0, -5, 1.0f);
    MouseDownEvent(10.0f, 20.0f, 99);

    // The frame ends the input frame: the key stays held, its press is over.
    RunFrame();
    EXPECT_TRUE(game->Get<KS::InputManager>()->GetKey(KS::kKeyA));
    EXPECT_FALSE(game->Get<KS::InputManager>()->GetKeyDown(KS::kKeyA));
    // The release shows at once, with no frame in between, just as the press did above.
    KeyUp(keyA);
    EXPECT_TRUE(game->Get<KS::InputManager>()->GetKeyUp(KS::kKeyA));
}

TEST_F(HostInterfaceTest, ViewportScaleAndOffsetFollowTheResizeBehaviour)
{
    // The window is 2 times the stage's width and 4/3 times its height. Unscaled, half of what is
    // left over is the margin: (2048 - 1024) / 2 = 512 and (1024 - 768) / 2 = 128. Growing takes
    // the larger factor and preserving the aspect the smaller, which makes the stage 1365.33 wide
    // and leaves (2048 - 1365.33) / 2 = 1024 / 3 at the side. With a centred origin the offset
    // leads to the middle of the stage: 341.33 + 682.67 = 1024 across and 512 up.
    struct Case {
        int32_t resize;
        int32_t origin;
        float scaleX, scaleY, offsetX, offsetY;
    };
    // Stage 1024 x 768 in a 2048 x 1024 window.
    const Case cases[] = {
        {KS::Project::kDontResize, KS::Project::kOriginBottomLeft, 1.0f, 1.0f, 512.0f, 128.0f},
        {KS::Project::kStretchToFill, KS::Project::kOriginBottomLeft, 2.0f, 4.0f / 3.0f, 0.0f, 0.0f},
        {KS::Project::kGrowToFit, KS::Project::kOriginBottomLeft, 2.0f, 2.0f, 0.0f, 0.0f},
        {KS::Project::kPreserveAspect, KS::Project::kOriginBottomLeft, 4.0f / 3.0f, 4.0f / 3.0f, 1024.0f / 3.0f, 0.0f},
        // The stage is the window here, so no margin is left.
        {KS::Project::kMatchWindow, KS::Project::kOriginBottomLeft, 1.0f, 1.0f, 0.0f, 0.0f},
        {KS::Project::kPreserveAspect, KS::Project::kOriginCenter, 4.0f / 3.0f, 4.0f / 3.0f, 1024.0f, 512.0f},
    };
    KS::Handle<KS::Project> editorProject = KS::GetAppRoot()->Get<KS::Project>();
    for (const Case& c : cases) {
        // The editor's project and window are set up before the game root is created, because the
        // new root takes its settings and size from them. Changing them afterwards would not test
        // the same path.
        editorProject->mResizeBehavior = c.resize;
        editorProject->mOriginLocation = c.origin;
        editorProject->SyncViewportToDevice();
        KS::PushCurrentPool(0);
        SetWindowSize(2048, 1024);
        KS::PopCurrentPool();
        KS::Handle<KS::AppRoot> game = KS::GetEditorPlayerRoot(true, 0);
        int width = 0;
        int height = 0;
        GetWindowSize(&width, &height);  // the game's window is the editor's size
        EXPECT_EQ(width, 2048);
        EXPECT_EQ(height, 1024);

        float scale[2] = {};
        float offset[2] = {};
        GetViewportScaleAndOffset(&scale[0], &scale[1], &offset[0], &offset[1]);
        EXPECT_FLOAT_EQ(scale[0], c.scaleX) << c.resize;
        EXPECT_FLOAT_EQ(scale[1], c.scaleY) << c.resize;
        EXPECT_FLOAT_EQ(offset[0], c.offsetX) << c.resize;
        EXPECT_FLOAT_EQ(offset[1], c.offsetY) << c.resize;

        // The editor root never scales its stage.
        KS::PushCurrentPool(0);
        // The offset pointers may be null when only the scale is wanted.
        GetViewportScaleAndOffset(&scale[0], &scale[1], nullptr, nullptr);
        KS::PopCurrentPool();
        EXPECT_EQ(scale[0], 1.0f);
        EXPECT_EQ(scale[1], 1.0f);
        // The instance is ended in each round so that the next case gets a fresh root built from
        // its own settings.
        game.Clear();
        KS::AppRoot::DeleteInstance(KS::GetPlayerPool(0));
    }
    editorProject->Reset();
}

TEST_F(HostInterfaceTest, ViewportSidesAndPointsFollowOriginPanAndZoom)
{
    KS::Handle<KS::AppRoot> editor = KS::GetAppRoot();
    KS::Handle<KS::Project> project = editor->Get<KS::Project>();
    project->mResizeBehavior = KS::Project::kDontResize;
    project->mOriginLocation = KS::Project::kOriginBottomLeft;
    project->SyncViewportToDevice();
    float sides[4] = {};
    // With the origin at the bottom left the sides run from 0 to the stage's size. With it in the
    // centre, below, the same 1024 x 768 stage spans -512 to 512 and -384 to 384, top above bottom
    // in both.
    GetViewportSides(&sides[0], &sides[1], &sides[2], &sides[3]);
    EXPECT_EQ(sides[0], 0.0f);     // left
    EXPECT_EQ(sides[1], 768.0f);   // top
    EXPECT_EQ(sides[2], 1024.0f);  // right
    EXPECT_EQ(sides[3], 0.0f);     // bottom

    project->mOriginLocation = KS::Project::kOriginCenter;
    project->SyncViewportToDevice();
    GetViewportSides(&sides[0], &sides[1], &sides[2], &sides[3]);
    EXPECT_EQ(sides[0], -512.0f);
    EXPECT_EQ(sides[1], 384.0f);
    EXPECT_EQ(sides[2], 512.0f);
    EXPECT_EQ(sides[3], -384.0f);

    editor->Get<KS::CameraManager>()->SetPan({100.0f, 50.0f});
    editor->Get<KS::CameraManager>()->SetZoom(2.0f);
    float world[2] = {};
    // A pixel distance is divided by the zoom and added to the pan: 100 + 20 / 2 = 110 and 50 + 10
    // / 2 = 55.
    ViewportPixelsToWorld(20.0f, 10.0f, &world[0], &world[1]);
    EXPECT_EQ(world[0], 110.0f);
    EXPECT_EQ(world[1], 55.0f);
    editor->Get<KS::CameraManager>()->ResetZoom();
    project->Reset();
    editor->Get<KS::CameraManager>()->ResetPan();
}

TEST_F(HostInterfaceTest, ZoomAndPanCallbacksNameThePoolOfTheCamera)
{
    SetZoomChangedCallback(NoteZoom);
    SetPanCenterChangedCallback(NotePan);
    KS::GetAppRoot()->Get<KS::CameraManager>()->SetZoom(3.0f);
    ASSERT_EQ(sZooms.size(), 1u);
    EXPECT_EQ(sZooms[0], std::make_pair(0, 3.0f));

    // A new game resets its own camera, reported under its pool.
    sZooms.clear();
    int32_t pool = KS::GetEditorPlayerRoot(true, 2)->GetPool();
    // The number of reports a new camera makes is left open, so only the last one is compared. The
    // assertion stops the test first if there is none, as back() on an empty vector is undefined.
    ASSERT_FALSE(sZooms.empty());
    EXPECT_EQ(sZooms.back(), std::make_pair(pool, 1.0f));
    ASSERT_FALSE(sPans.empty());
    EXPECT_EQ(sPans.back().first, pool);
    EXPECT_EQ(sPans.back().second, KS::Vector2::ZERO);
    KS::GetAppRoot()->Get<KS::CameraManager>()->ResetZoom();
}

TEST_F(HostInterfaceTest, DeviceServicesReachTheHostCallbacks)
{
    SetOpenURLCallback(NoteURL);
    SetQuitCallback(NoteQuit);
    SetGetWindowModeCallback(ReportFullScreen);
    // The scheme is matched without regard to case and the address is handed over unchanged. The
    // mail address and the null pointer after it must not reach the host, so the list holds a
    // single entry.
    OpenURL("HTTPS://example.org/help");
    OpenURL("mailto:maker@example.org");
    OpenURL(nullptr);
    EXPECT_EQ(sOpenedURLs, std::vector<std::string>{"HTTPS://example.org/help"});
    KS::Handle<KS::Device> device = KS::GetAppRoot()->Get<KS::Device>();
    device->Quit();
    EXPECT_EQ(sQuits, 1);
    EXPECT_EQ(device->GetWindowMode(), KS::Device::kFullScreen);

    // With the callbacks gone the same calls must do nothing: both counts stay at 1, and the
    // window mode falls back to windowed.
    SetOpenURLCallback(nullptr);
    SetQuitCallback(nullptr);
    SetGetWindowModeCallback(nullptr);
    OpenURL("https://example.org");
    device->Quit();
    EXPECT_EQ(sOpenedURLs.size(), 1u);
    EXPECT_EQ(sQuits, 1);
    EXPECT_EQ(device->GetWindowMode(), KS::Device::kWindowed);
}

TEST_F(HostInterfaceTest, ADebugBreakPausesTheActionsOfItsOwnRoot)
{
    KS::Handle<KS::AppRoot> editor = KS::GetAppRoot();
    KS::Handle<KS::AppRoot> game = KS::GetEditorPlayerRoot(true, 1);
    ASSERT_TRUE(game->Get<KS::DebugManager>().Valid());
    // The break is made on the debug manager of instance 1. Each root has its own action monitor,
    // so the editor's actions must go on running while the game's stand still.
    game->Get<KS::DebugManager>()->Break();
    EXPECT_TRUE(game->Get<KS::ActionMonitor>()->IsExecutionPaused());
    EXPECT_FALSE(editor->Get<KS::ActionMonitor>()->IsExecutionPaused());
}

TEST_F(HostInterfaceTest, LoadSceneMakesTheFileTheCurrentScene)
{
    ASSERT_TRUE(LoadProject(mProjectPath.c_str()));
    KS::Handle<KS::AppRoot> root = KS::GetAppRoot();
    KS::Handle<KS::Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(root->GetPool()));
    // One byte is enough of a record here: the test is after the number of objects, and two
    // records give a scene with two.
    const uint8_t record = 0;
    archive->Add('GOBJ', -1, &record, sizeof(record), true);
    archive->Add('GOBJ', -1, &record, sizeof(record), true);
    KS::ByteBuffer bytes;
    ASSERT_TRUE(archive->EncodeBuffer(bytes));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadScene reads it.
    std::ofstream(mFolder / "Level.sne", std::ios::binary).write(reinterpret_cast<const char*>(bytes.Data()), long(bytes.Size()));
    // Moved away from 1 so that the check after the load can see the camera being reset.
    root->Get<KS::CameraManager>()->SetZoom(3.0f);

    ASSERT_TRUE(LoadScene((mFolder / "Level.sne").c_str()));
    KS::Handle<KS::Scene> scene = root->Get<KS::SceneManager>()->GetCurrentScene();
    ASSERT_TRUE(scene.Valid());
    EXPECT_EQ(scene->GetObjectCount(), 2);
    EXPECT_FLOAT_EQ(root->Get<KS::CameraManager>()->GetZoom(), 1.0f);
    EnableDebugTools(true);
    EXPECT_TRUE(scene->GetDebugToolsEnabled());
    RunFrame();

    // A file that cannot be read is no scene, and the current one stays.
    EXPECT_FALSE(LoadScene((mFolder / "Missing.sne").c_str()));
    EXPECT_FALSE(LoadScene(nullptr));
    // Compared with the handle taken earlier, so a failed load that put an empty scene in place of
    // the current one would be noticed.
    EXPECT_TRUE(root->Get<KS::SceneManager>()->GetCurrentScene().Equal(scene));
    EXPECT_EQ(GetCurrentSceneObjectCount(), 2);
}

// A host learns from the path whether a play-mode instance's load succeeded:
// a fresh player root names no scene until one is built in it.
TEST_F(HostInterfaceTest, TheCurrentScenesPathIsNamedOnlyOnceItsSceneIsBuilt)
{
    ASSERT_TRUE(LoadProject(mProjectPath.c_str()));
    EXPECT_EQ(GetCurrentSceneFilePath(), nullptr);
    KS::Handle<KS::Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(KS::GetAppRoot()->GetPool()));
    const uint8_t record = 0;
    archive->Add('GOBJ', -1, &record, sizeof(record), true);
    KS::ByteBuffer bytes;
    ASSERT_TRUE(archive->EncodeBuffer(bytes));
    const std::string good = mFolder / "Level.sne";
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(bytes.Data()), long(bytes.Size()));
    const std::string damaged = mFolder / "Damaged.sne";
    // This file exists and can be read but is no archive, so it fails at a later point than the
    // missing one does.
    std::ofstream(damaged, std::ios::binary) << std::string(64, '\x5a');
    const struct {
        const char* name;
        std::string path;
        bool loads;
    } cases[] = {{"a scene", good, true}, {"a missing file", mFolder / "Missing.sne", false}, {"garbage", damaged, false}};
    for (const auto& test : cases) {
        StartPlayerInstance(0, test.path.c_str());
        // The player root is started and current even when its scene fails to load. The mode
        // therefore tells a host nothing about the load, and the path below has to.
        ASSERT_EQ(KS::GetAppRoot()->GetMode(), KS::AppRoot::kModePlayer) << test.name;
        const char* path = GetCurrentSceneFilePath();
        EXPECT_EQ(path != nullptr, test.loads) << test.name;
        if (path != nullptr) {
            // The instance was started with a full path. What comes back is relative to the folder
            // of the project loaded at the top of the test.
            EXPECT_EQ(std::string(path), "Level.sne") << test.name << ": relative to the project folder";
        }
        EXPECT_EQ(GetCurrentSceneObjectCount(), test.loads ? 1 : 0) << test.name;
        DisposePlayerInstance(0);
        EXPECT_EQ(GetCurrentSceneFilePath(), nullptr) << test.name << ": the editor root has loaded nothing";
    }
}

// A host that waits for the loads a scene queued draws its first frame with
// all of them done, a file that could not be read included.
TEST_F(HostInterfaceTest, WaitingForAssetLoadsEndsWithEveryQueuedLoadDone)
{
    ASSERT_TRUE(LoadProject(mProjectPath.c_str()));
    KS::Handle<KS::AssetDatabase> database = KS::GetAppRoot()->Get<KS::AssetDatabase>();
    ASSERT_TRUE(database.Valid());
    // Finishes whatever loads are already queued, so the second wait concerns just the texts
    // requested below.
    WaitForAssetLoads();
    std::vector<KS::Handle<KS::TextAsset>> texts;
    for (int n = 0; n < 24; ++n) {
        const std::string name = "Text" + std::to_string(n) + ".txt";
        // Every eighth is missing.
        if (n % 8 != 7) {
            std::ofstream(mFolder / name) << std::string(size_t(4096 * n), 'x');
        }
        texts.push_back(database->LoadAsset<KS::TextAsset>(name.c_str(), false));
        // The asset is handed out before its file has been read, so even a missing file gives a
        // valid handle here. The failure shows only after the wait.
        ASSERT_TRUE(texts.back().Valid());
    }
    WaitForAssetLoads();
    EXPECT_FALSE(database->LoadingInProgress());
    for (size_t n = 0; n < texts.size(); ++n) {
        // Loaded means that the load is over, not that it went well; a missing file ends up both
        // loaded and failed.
        EXPECT_TRUE(texts[n]->Loaded()) << n;
        EXPECT_EQ(texts[n]->IsLoadFailed(), n % 8 == 7) << n;
    }
}

TEST_F(HostInterfaceTest, AHostReadsTheSceneAndTheDebugLogThroughTheInterface)
{
    DebugLogInfo log{};
    ASSERT_TRUE(LoadProject(mProjectPath.c_str()));
    EXPECT_EQ(GetCurrentSceneObjectCount(), 0);
    EXPECT_FALSE(GetDebugLogInfo(nullptr));
    EXPECT_FALSE(SetDebugLogFile(nullptr));

    const std::string base = mFolder / "run";
    // The host passes a path without an extension, and the log and its index are named by adding
    // .log and .idx to it.
    ASSERT_TRUE(SetDebugLogFile(base.c_str()));
    KS::DebugManager::ReportDesignerError(KS::GetAppRoot()->GetPool(), "first");
    ASSERT_TRUE(GetDebugLogInfo(&log));
    EXPECT_EQ(std::string(log.logPath), base + ".log");
    EXPECT_EQ(std::string(log.indexPath), base + ".idx");
    EXPECT_EQ(log.lineCount, 1);

    // A root without a debug manager keeps no log to point or report.
    KS::GetAppRoot()->Release<KS::DebugManager>();
    EXPECT_FALSE(SetDebugLogFile(base.c_str()));
    EXPECT_FALSE(GetDebugLogInfo(&log));
}

TEST_F(HostInterfaceTest, TheRenderContextIdIsThePoolOfTheCurrentRootThatDraws)
{
    ASSERT_TRUE(LoadProject(mProjectPath.c_str()));
    EXPECT_EQ(GetRenderContextID(), 0);
    KS::Handle<KS::AppRoot> game = KS::GetEditorPlayerRoot(true, 0);
    EXPECT_EQ(GetRenderContextID(), game->GetPool());
    EXPECT_NE(GetRenderContextID(), 0);

    // A root without a render context draws nothing.
    game->Release<KS::RenderContext>();
    EXPECT_EQ(GetRenderContextID(), -1);
}

// A host plays a project by starting play-mode instance 0 on a scene: a
// player root beside the editor root, current while it runs, which ends with
// its sounds and jobs when disposed.
TEST_F(HostInterfaceTest, APlayModeInstancePlaysTheSceneInAPlayerRoot)
{
    ASSERT_TRUE(LoadProject(mProjectPath.c_str()));
    KS::Handle<KS::AppRoot> editor = KS::GetAppRoot();
    ASSERT_EQ(editor->GetMode(), KS::AppRoot::kModeEditor);
    KS::Handle<KS::Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(editor->GetPool()));
    const uint8_t record = 0;
    for (int i = 0; i < 3; ++i) {
        archive->Add('GOBJ', -1, &record, sizeof(record), true);
    }
    KS::ByteBuffer bytes;
    ASSERT_TRUE(archive->EncodeBuffer(bytes));
    const std::string scene = mFolder / "Level.sne";
    std::ofstream(scene, std::ios::binary).write(reinterpret_cast<const char*>(bytes.Data()), long(bytes.Size()));
    // Set while the editor root is current. The game started below is expected to report this same
    // file without being told of it.
    ASSERT_TRUE(SetDebugLogFile((mFolder / "run").c_str()));

    StartPlayerInstance(0, scene.c_str());
    KS::Handle<KS::AppRoot> game = KS::GetAppRoot();
    ASSERT_FALSE(game.Equal(editor));
    EXPECT_EQ(game->GetPool(), KS::GetPlayerPool(0));
    EXPECT_EQ(game->GetMode(), KS::AppRoot::kModePlayer);
    EXPECT_EQ(GetCurrentSceneObjectCount(), 3);
    EXPECT_FALSE(editor->Get<KS::SceneManager>()->GetCurrentScene().Valid()) << "the editor's own scene is untouched";
    EXPECT_EQ(GetRenderContextID(), game->GetPool());
    DebugLogInfo log{};
    ASSERT_TRUE(GetDebugLogInfo(&log)) << "the game writes the editor's debug log";
    EXPECT_EQ(std::string(log.logPath), mFolder / "run.log");
    // Noted before the frame and not assumed to be 0. The editor's number must stay put while the
    // game's goes to 1, which shows that one RunFrame runs the current game and not the editor.
    const int32_t editorFrame = editor->Get<KS::TimeManager>()->GetFrameNumber();
    RunFrame();
    EXPECT_EQ(game->Get<KS::TimeManager>()->GetFrameNumber(), 1) << "the frame runs the game";
    EXPECT_EQ(editor->Get<KS::TimeManager>()->GetFrameNumber(), editorFrame);

    // Starting it again keeps the root and loads the scene anew; a missing file leaves the root running.
    StartPlayerInstance(0, scene.c_str());
    EXPECT_TRUE(KS::GetAppRoot().Equal(game));
    // The failed load must not end the instance or hand control back to the editor, so a host can
    // start another scene in the same root.
    StartPlayerInstance(0, (mFolder / "Missing.sne").c_str());
    EXPECT_TRUE(KS::GetAppRoot().Equal(game));
    // Instances outside 0 to 3 are none.
    StartPlayerInstance(4, scene.c_str());
    StartPlayerInstance(-1, scene.c_str());
    DisposePlayerInstance(4);
    EXPECT_TRUE(KS::GetAppRoot().Equal(game));

    // The test's own handle is dropped before the instance is disposed, so from here on the root
    // is looked up by its pool.
    game.Clear();
    DisposePlayerInstance(0);
    EXPECT_FALSE(KS::AppRoot::IsInstanceValid(KS::GetPlayerPool(0)));
    EXPECT_TRUE(KS::GetAppRoot().Equal(editor));
    DisposePlayerInstance(0);  // nothing left to end
    EXPECT_TRUE(KS::GetAppRoot().Equal(editor));
}

} // namespace
