/*
 * Drives a scene manager through loading, building and selecting scene files, and checks when each
 * switch takes effect and who is told. The tests write small files into a temporary folder,
 * preload them as assets, construct a scene from the asset and then select it. Listeners, host
 * callbacks and recorder components write to shared logs, so the order of events can be compared
 * as a list. The later tests cover reference monitors, background loading, the project's origin
 * setting and the lookup of managers by pool.
 */
#include <gtest/gtest.h>

#include "input/CameraManager.h"

#include <string>
#include <thread>
#include <vector>

#include "core/HostCallbacks.h"
#include "core/Archive.h"
#include "core/EventManager.h"
#include "core/JobManager.h"
#include "core/TempFolder.h"
#include "input/CameraManager.h"
#include "scene/ReferenceMonitor.h"
#include "scene/SceneAsset.h"
#include "scene/SceneChangedEvent.h"
#include "scene/SceneTestSupport.h"

using namespace SceneTest;

namespace {

using KS::SceneAsset;
using Names = std::vector<std::string>;

// Notes every 'SCET' it hears: the scene it carried, and a line in a log.
class SceneChangeListener : public KS::EventManager::EventReceiver {
public:
    uint64_t GetEventIdentifier() const override { return KS::SceneChangedEvent::kIdentifier; }
    void ReceiveEvent(const Handle<KS::Event>& event) override
    {
        // The cast relies on the identifier above, by which this receiver asks for scene change
        // events alone. A cleared scene is stored as an empty handle, so the size of the list
        // still counts the events.
        mScenes.push_back(static_cast<KS::SceneChangedEvent*>(event.Get())->GetScene());
        if (mLog != nullptr) {
            mLog->push_back("SCET");
        }
    }
    std::vector<Handle<Scene>> mScenes;
    // Not owned, and null when no log is wanted. The fixture points it at its own log.
    Names* mLog = nullptr;
};

// The host callbacks are plain function pointers with no room for a context argument, so what they
// note has to live outside the fixture. Being static, the lists outlast a test and must be cleared
// before use.
Names sLoadCalls;
std::vector<int> sClearedContexts;

void NoteContextCleared(int pool)
{
    sClearedContexts.push_back(pool);
}

void NoteLoadStart(const char* path)
{
    // Building a string from a null pointer is undefined, so a null path is written as a word that
    // a comparison can show.
    sLoadCalls.push_back(std::string("start ") + (path != nullptr ? path : "(null)"));
}

void NoteLoadEnd(const char* path)
{
    sLoadCalls.push_back(std::string("end ") + (path != nullptr ? path : "(null)"));
}

// Owns the folder, a player root working in it, and a listener for scene changes. Events and
// recorder steps go to the same log, which is what lets a test check their order against each
// other.
class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing below makes sense without a folder to write scenes to, so a failure here stops
        // the test before its body runs.
        ASSERT_TRUE(mFolder.Valid());
        mListener->mLog = &mLog;
        mRoot.Root().Get<KS::EventManager>()->Subscribe(mListener);
        sLoadCalls.clear();
    }
    // The listener points at mLog, which is declared after it and so destroyed before it.
    // Unsubscribing here keeps a late event from writing to a dead log.
    void TearDown() override
    {
        mRoot.Root().Get<KS::EventManager>()->Unsubscribe(mListener);
        // The load callbacks are set on the class, not on this root, so they would otherwise stay
        // in place for the next test.
        KS::SceneManager::SetSceneLoadCallbacks(nullptr, nullptr);
    }

    // A scene file holding objectCount object records, made with the engine's archive writer.
    void WriteScene(const std::string& name, int32_t objectCount) const
    {
        // Each object is an entry with a single zero byte, enough for the loader to count it.
        // Tests that ask for two objects find two in the built scene.
        Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
        const uint8_t record = 0;
        for (int32_t i = 0; i < objectCount; ++i) {
            archive->Add('GOBJ', -1, &record, sizeof(record), true);
        }
        const uint8_t version[4] = {1, 0, 0, 0};
        archive->Add('SVER', -1, version, sizeof(version), true);
        KS::ByteBuffer bytes;
        // A failed ASSERT returns from this function only. The calling test goes on and then fails
        // where it expects the scene.
        ASSERT_TRUE(archive->EncodeBuffer(bytes));
        // The size is passed explicitly because the encoded bytes may contain zeros, at which a
        // string built from the pointer alone would end.
        std::string content(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
        ASSERT_TRUE(AssetTest::WriteFile(mFolder / name, content));
    }
    // Loaded, built and made current, as a host's LoadScene does.
    Handle<SceneAsset> Switch(const std::string& name, int32_t objectCount)
    {
        // The order is fixed: the file must exist before the preload, and the asset must be built
        // before it is selected, since selecting an unbuilt one is ignored. Called outside a
        // frame, each step takes effect at once.
        WriteScene(name, objectCount);
        Handle<SceneAsset> asset = Manager().PreloadScene(name.c_str(), true);
        Manager().ConstructScene(asset);
        Manager().SelectScene(asset);
        return asset;
    }
    KS::SceneManager& Manager() const { return mRoot.Manager(); }

    // Declared before the root, which is given this path when it is constructed. The root is also
    // destroyed first, while the folder still exists.
    TempFolder mFolder;
    SceneTestRoot mRoot{KS::AppRoot::kModePlayer, mFolder.Path()};
    Handle<SceneChangeListener> mListener = mRoot.Make<SceneChangeListener>();
    Names mLog;
};

// Follows one asset through its three states: loaded, constructed and current. The scene change
// event belongs to the last step, so building alone tells nobody.
TEST_F(SceneManagerTest, AHostLoadBuildsAndSelectsTheScene)
{
    KS::SceneManager::SetSceneLoadCallbacks(&NoteLoadStart, &NoteLoadEnd);
    WriteScene("Level.sne", 2);
    Handle<SceneAsset> asset = Manager().PreloadScene("Level.sne", true);
    ASSERT_TRUE(asset.Valid());
    EXPECT_TRUE(asset->Loaded());
    EXPECT_FALSE(asset->Constructed());
    EXPECT_FALSE(asset->SharableAcrossPools());

    Manager().ConstructScene(asset);
    ASSERT_TRUE(asset->Constructed());
    // The asset gives up its decoded archive once the scene is built from it.
    EXPECT_FALSE(asset->GetArchive().Valid());
    Handle<Scene> scene = asset->GetScene();
    EXPECT_EQ(scene->GetObjectCount(), 2);
    // Built but not current: no object of it is in the current scene yet.
    EXPECT_FALSE(Manager().GetCurrentScene().Valid());
    EXPECT_TRUE(mListener->mScenes.empty());

    Manager().SelectScene(asset);
    EXPECT_TRUE(Manager().GetCurrentScene().Equal(scene));
    EXPECT_TRUE(Manager().GetCurrentSceneAsset().Equal(asset));
    EXPECT_TRUE(Manager().GetSceneByID(scene.GetUniqueID()).Equal(scene));
    // An identifier that is not the current scene's gives an empty handle.
    EXPECT_FALSE(Manager().GetSceneByID(scene.GetUniqueID() + 1).Valid());
    ASSERT_EQ(mListener->mScenes.size(), 1u);
    EXPECT_TRUE(mListener->mScenes[0].Equal(scene));
    // One load makes one pair of calls, both with the name as it was requested.
    EXPECT_EQ(sLoadCalls, (Names{"start Level.sne", "end Level.sne"}));
}

// Both requests come from a component while the frame is running. They have to wait, because
// carrying them out at once would drop the scene whose components are still being stepped.
TEST_F(SceneManagerTest, AnActionsSwitchTakesEffectAtTheEndOfItsFrame)
{
    Handle<SceneAsset> first = Switch("First.sne", 1);
    WriteScene("Second.sne", 3);
    Handle<SceneAsset> second = Manager().PreloadScene("Second.sne", true);
    mLog.clear();

    // Use this reference only up to the update, which makes the asset drop its scene.
    Scene& old = *first->GetScene();
    mRoot.AddRecorder(old, ComponentProcessor::kPhaseLogic, 100, "old 1", &mLog)->mStep = [&] {
        Manager().ConstructScene(second);
        Manager().SelectScene(second);
        // Asked for, not carried out.
        EXPECT_FALSE(second->Constructed());
    };
    mRoot.AddRecorder(old, ComponentProcessor::kPhaseSimulation, 100, "old 2", &mLog);
    mRoot.AddRecorder(old, ComponentProcessor::kPhaseAfterDraw, 100, "old 5", &mLog);
    Manager().Update();

    // The old scene runs its remaining phases after the request, and the event comes last.
    EXPECT_EQ(mLog, (Names{"old 1", "old 2", "old 5", "SCET"}));
    ASSERT_TRUE(second->Constructed());
    Handle<Scene> current = Manager().GetCurrentScene();
    EXPECT_TRUE(current.Equal(second->GetScene()));
    EXPECT_EQ(current->GetObjectCount(), 3);
    // The old asset was released through the database, which dropped its scene.
    EXPECT_FALSE(first->Constructed());

    mLog.clear();
    mRoot.AddRecorder(*current, ComponentProcessor::kPhaseLogic, 100, "new 1", &mLog);
    Manager().Update();
    // No old step and no second event may appear, so the switch was carried out once and the old
    // scene no longer runs.
    EXPECT_EQ(mLog, (Names{"new 1"}));
}

// A draw-only frame does not carry out a pending switch. The scene is built beforehand, outside a
// frame, so that only the selection is left waiting.
TEST_F(SceneManagerTest, APausedEditorKeepsTheSwitchPendingUntilAFullFrame)
{
    Handle<SceneAsset> first = Switch("First.sne", 0);
    WriteScene("Second.sne", 0);
    Handle<SceneAsset> second = Manager().PreloadScene("Second.sne", true);
    Manager().ConstructScene(second);
    ASSERT_TRUE(second->Constructed());
    mLog.clear();

    // The step runs in each drawn frame and so asks three times in total. Repeated requests for
    // one asset still end in a single switch and a single event.
    mRoot.AddRecorder(*first->GetScene(), ComponentProcessor::kPhaseDraw, 100, "draw", &mLog)->mStep = [&] {
        Manager().SelectScene(second);
    };
    Manager().RenderOnly();
    Manager().RenderOnly();
    EXPECT_EQ(mLog, (Names{"draw", "draw"}));
    EXPECT_TRUE(Manager().GetCurrentSceneAsset().Equal(first));
    EXPECT_FALSE(Manager().IsInUpdate());

    Manager().Update();
    EXPECT_TRUE(Manager().GetCurrentSceneAsset().Equal(second));
    // The full frame draws the old scene once more before it switches, hence the third "draw"
    // ahead of the event.
    EXPECT_EQ(mLog, (Names{"draw", "draw", "draw", "SCET"}));
}

// Covers the three selections that are not a plain switch. They run on one scene, so the number of
// events heard carries over from one step to the next.
TEST_F(SceneManagerTest, SelectionsOfTheCurrentAnUnbuiltAndNoAsset)
{
    Handle<SceneAsset> current = Switch("Current.sne", 1);
    Handle<Scene> scene = current->GetScene();
    WriteScene("Unbuilt.sne", 1);
    Handle<SceneAsset> unbuilt = Manager().PreloadScene("Unbuilt.sne", true);
    mListener->mScenes.clear();

    // Again: the frame's state is reset and everyone told again, but the asset is not released.
    sClearedContexts.clear();
    KS::HostCallbacks::Set(&KS::HostCallbacks::clearGraphicsContext, &NoteContextCleared);
    // Serves as a marker: if the receiver is gone afterwards, the selection has reset the input.
    mRoot.Root().Get<KS::InputManager>()->AddExclusiveMouseReceiver(77);
    Manager().SelectScene(current);
    KS::HostCallbacks::Set(&KS::HostCallbacks::clearGraphicsContext, nullptr);
    // Comparing the whole list checks both that there was one call and that it named this root's
    // pool.
    EXPECT_EQ(sClearedContexts, std::vector<int>{mRoot.Pool()});
    EXPECT_FALSE(mRoot.Root().Get<KS::InputManager>()->IsExclusiveReceiver(77));
    // The same scene object is still there, so selecting the current asset neither released nor
    // rebuilt it.
    EXPECT_TRUE(current->GetScene().Equal(scene));
    ASSERT_EQ(mListener->mScenes.size(), 1u);
    EXPECT_TRUE(mListener->mScenes[0].Equal(scene));

    // Not built: ignored, at once or at the end of a frame.
    Manager().SelectScene(unbuilt);
    // Asks again from inside a frame, because the deferred route has to turn down an unbuilt asset
    // just as the direct one does. No log is passed, as only the outcome matters.
    mRoot.AddRecorder(*scene, ComponentProcessor::kPhaseLogic, 100, "action", nullptr)->mStep = [&] {
        Manager().SelectScene(unbuilt);
    };
    Manager().Update();
    EXPECT_TRUE(Manager().GetCurrentSceneAsset().Equal(current));
    EXPECT_EQ(mListener->mScenes.size(), 1u);

    // None: the scene is cleared and the old asset released.
    Manager().SelectScene(Handle<SceneAsset>());
    EXPECT_FALSE(Manager().GetCurrentScene().Valid());
    EXPECT_FALSE(Manager().GetCurrentSceneAsset().Valid());
    EXPECT_FALSE(current->Constructed());
    ASSERT_EQ(mListener->mScenes.size(), 2u);
    // Clearing the scene is announced as well, with an empty handle in the event. Receivers must
    // expect that.
    EXPECT_FALSE(mListener->mScenes[1].Valid());
    // With no scene, a frame runs nothing.
    Manager().Update();
    Manager().RenderOnly();
}

// Gives the plain callback below a way to the test's log. It is used without a null check, so it
// must be set before the callback is installed.
Names* sSwitchLog = nullptr;

void LogContextCleared(int pool)
{
    (void)pool;
    sSwitchLog->push_back("render reset");
}

// Notes what a scene switch has done by the time 'SCET' is heard.
class SwitchProgressListener : public KS::EventManager::EventReceiver {
public:
    uint64_t GetEventIdentifier() const override { return KS::SceneChangedEvent::kIdentifier; }
    void ReceiveEvent(const Handle<KS::Event>& event) override
    {
        (void)event;
        // True means that receiver 77 was already gone when the event arrived. Checking after the
        // switch could not tell a reset before the event from one after it.
        mInputCleared.push_back(!mInput->IsExclusiveReceiver(77));
    }
    // Must be set before the listener is subscribed, since it is used without a check.
    Handle<KS::InputManager> mInput;
    std::vector<bool> mInputCleared;
};

// The first switch is made before the extra listener and the callback are in place, so only the
// second one is recorded.
TEST_F(SceneManagerTest, TheRootsManagersAreToldOnceEachAroundTheEvent)
{
    Switch("First.sne", 1);
    Handle<SwitchProgressListener> progress = mRoot.Make<SwitchProgressListener>();
    progress->mInput = mRoot.Root().Get<KS::InputManager>();
    mRoot.Root().Get<KS::EventManager>()->Subscribe(progress);
    mLog.clear();
    sSwitchLog = &mLog;
    KS::HostCallbacks::Set(&KS::HostCallbacks::clearGraphicsContext, &LogContextCleared);
    // Added after the first switch, because a selection removes exclusive receivers.
    progress->mInput->AddExclusiveMouseReceiver(77);

    Switch("Second.sne", 1);
    KS::HostCallbacks::Set(&KS::HostCallbacks::clearGraphicsContext, nullptr);
    mRoot.Root().Get<KS::EventManager>()->Unsubscribe(progress);
    // The render context and the input are reset before the event goes out.
    EXPECT_EQ(mLog, (Names{"render reset", "SCET"}));
    // A single entry also shows that the event went out once.
    EXPECT_EQ(progress->mInputCleared, std::vector<bool>{true});
}

// The manager keeps monitors as a stack. A construction swaps the top one for a new one, while
// explicit pushes and pops change the depth.
TEST_F(SceneManagerTest, EachConstructionStartsAFreshReferenceMonitor)
{
    EXPECT_FALSE(Manager().GetReferenceMonitor().Valid());
    Handle<SceneAsset> current = Switch("Current.sne", 1);
    Handle<KS::ReferenceMonitor> first = Manager().GetReferenceMonitor();
    ASSERT_TRUE(first.Valid());
    Handle<Scene> scene = current->GetScene();

    // Building the current asset again only replaces the top monitor.
    Manager().ConstructScene(current);
    Handle<KS::ReferenceMonitor> second = Manager().GetReferenceMonitor();
    ASSERT_TRUE(second.Valid());
    EXPECT_FALSE(second.Equal(first));
    EXPECT_TRUE(current->GetScene().Equal(scene));
    // One pop leaves the stack empty although two constructions ran, so the second did not add a
    // level.
    Manager().PopReferenceMonitor(true);
    EXPECT_FALSE(Manager().GetReferenceMonitor().Valid());

    // References made under a pushed monitor go to the one below on a merging pop.
    Manager().PushNewReferenceMonitor();
    Handle<KS::ReferenceMonitor> below = Manager().GetReferenceMonitor();
    Manager().PushNewReferenceMonitor();
    // The reference registers with the monitor on top at this moment, which is why the push has to
    // come first.
    Handle<KS::GameObjectReference> reference = KS::GameObjectReference::CreateMonitoredReference(42, mRoot.Pool());
    // The change is noted on the upper monitor but applied through the lower one after the pop.
    // The value turning from 42 to 43 shows that a merge passes on noted changes along with the
    // references.
    Manager().GetReferenceMonitor()->IdentifierChanged(42, 43);
    Manager().PopReferenceMonitor(true);
    ASSERT_TRUE(Manager().GetReferenceMonitor().Equal(below));
    ASSERT_EQ(below->GetReferences().size(), 1u);
    below->BringReferencesUpToDate();
    EXPECT_EQ(reference->GetValue(), 43u);
    // A pop without merge forgets.
    Manager().PushNewReferenceMonitor();
    KS::GameObjectReference::CreateMonitoredReference(7, mRoot.Pool());
    Manager().PopReferenceMonitor(false);
    // Still the one reference from the merge: the one made for 7 went away with its monitor.
    EXPECT_EQ(below->GetReferences().size(), 1u);
}

// Runs the same load twice, with two ways of running jobs, and expects the same scene of four
// objects from both.
TEST_F(SceneManagerTest, ABackgroundLoadDecodesOnAJobThenBuilds)
{
    WriteScene("Later.sne", 4);
    // Jobs inside Update first, then on worker threads.
    for (bool workers : {false, true}) {
        if (workers) {
            mRoot.Root().Set<KS::JobManager>(mRoot.Make<KS::JobManager>());
            // Lets go of the first pass's asset so that the second preload has to read the file
            // again instead of finding it loaded.
            Manager().SelectScene(Handle<SceneAsset>());
            mRoot.Root().Get<KS::AssetDatabase>()->FlushAssets();
        }
        Handle<SceneAsset> asset = Manager().PreloadScene("Later.sne", false);
        ASSERT_TRUE(asset.Valid());
        // Polls; never waits on the clock.
        while (!asset->Loaded()) {
            // Needed for the first pass, where jobs make progress only inside this call. The yield
            // gives the worker threads of the second pass a chance to run.
            mRoot.Root().Get<KS::JobManager>()->Update();
            std::this_thread::yield();
        }
        Manager().ConstructScene(asset);
        Manager().SelectScene(asset);
        ASSERT_TRUE(Manager().GetCurrentScene().Valid()) << workers;
        EXPECT_EQ(Manager().GetCurrentScene()->GetObjectCount(), 4) << workers;
    }
}

// A missing file still gives an asset, marked as failed, and the later steps ignore it without
// announcing anything. A string that names no file gives no asset at all, so callers have two
// outcomes to tell apart.
TEST_F(SceneManagerTest, AMissingFileGivesNoScene)
{
    AssetTest::LogCapture log;
    Handle<SceneAsset> missing = Manager().PreloadScene("Missing.sne", true);
    ASSERT_TRUE(missing.Valid());
    EXPECT_FALSE(missing->Loaded());
    EXPECT_TRUE(missing->IsLoadFailed());
    Manager().ConstructScene(missing);
    Manager().SelectScene(missing);
    EXPECT_FALSE(missing->Constructed());
    EXPECT_FALSE(Manager().GetCurrentSceneAsset().Valid());
    EXPECT_TRUE(mListener->mScenes.empty());
    // Addressable strings name no file.
    EXPECT_FALSE(Manager().PreloadScene("text:Level", true).Valid());
}

} // namespace

namespace {

// A scene file is written with its origin at the bottom left; built for a
// project centred there, its objects move, and the camera of the scene
// showing meanwhile stays put. Changing the origin setting moves the view with the objects.
TEST_F(SceneManagerTest, AFileJoiningACentredProjectMovesItsObjectsAndLeavesTheCamera)
{
    KS::Project& project = *mRoot.Root().Get<KS::Project>();
    project.mStageWidth = 1000;
    project.mStageHeight = 600;
    // Assigned directly, because the setter used further down would also move the camera.
    project.mOriginLocation = KS::Project::kOriginCenter;
    Handle<KS::CameraManager> camera = mRoot.Root().Get<KS::CameraManager>();
    ASSERT_TRUE(camera.Valid());
    camera->SetPan({40.0f, 30.0f});
    // The first scene joins with none showing and the second while the first is current. The
    // camera must stay put in both cases.
    for (const char* name : {"first.sne", "second.sne"}) {
        SCOPED_TRACE(name);
        Switch(name, 1);
        const Handle<KS::GameObject> object = *Manager().GetCurrentScene()->GetObjects().begin();
        // Half the stage is taken off each coordinate: 0 - 1000 / 2 is -500 and 0 - 600 / 2 is
        // -300.
        EXPECT_EQ(object->GetLocalPosition().x, -500.0f);
        EXPECT_EQ(object->GetLocalPosition().y, -300.0f);
        EXPECT_EQ(camera->GetPan(), (KS::Vector2{40.0f, 30.0f}));
    }
    project.SetOriginLocation(KS::Project::kOriginBottomLeft);
    // Going back to the corner adds the same half stage to the view: 40 + 500 is 540 and 30 + 300
    // is 330.
    EXPECT_EQ(camera->GetPan(), (KS::Vector2{540.0f, 330.0f}));
}

// Here the scene is already current when the setting changes, so the setter has to reach its
// objects. They end at the same -500 and -300 as when a file joins a centred project.
TEST_F(SceneManagerTest, ChangingTheProjectsOriginMovesTheCurrentScene)
{
    KS::Project& project = *mRoot.Root().Get<KS::Project>();
    project.mStageWidth = 1000;
    project.mStageHeight = 600;
    project.mOriginLocation = KS::Project::kOriginBottomLeft;
    Switch("origin.sne", 1);
    Handle<KS::Scene> scene = Manager().GetCurrentScene();
    ASSERT_TRUE(scene.Valid());
    ASSERT_EQ(scene->GetObjects().size(), 1u);
    const Handle<KS::GameObject> object = *scene->GetObjects().begin();

    project.SetOriginLocation(KS::Project::kOriginCenter);
    EXPECT_EQ(scene->GetOriginLocation(), KS::Project::kOriginCenter);
    EXPECT_EQ(object->GetLocalPosition().x, -500.0f);
    EXPECT_EQ(object->GetLocalPosition().y, -300.0f);

    project.SetOriginLocation(KS::Project::kOriginCenter);  // unchanged: nothing moves
    // A second shift would have given -1000.
    EXPECT_EQ(object->GetLocalPosition().x, -500.0f);
}

// The scene manager a pool's lookups keep is looked up again as the roots
// change: each pool gets its own, a replaced one gives way, an ended root has none.
TEST_F(SceneManagerTest, EachPoolFindsItsOwnSceneManagerAsTheRootsChange)
{
    Switch("Meadow.sne", 1);
    const int32_t pool = mRoot.Pool();
    // Kept outside the block so that the pool can still be asked about after its root has ended.
    int32_t otherPool = -1;
    {
        SceneTestRoot other(KS::AppRoot::kModePlayer);
        otherPool = other.Pool();
        ASSERT_NE(otherPool, pool);
        for (int round = 0; round < 2; ++round) {  // alternating, so no answer is the last pool's
            EXPECT_EQ(KS::SceneManager::FindForPool(pool), &Manager());
            EXPECT_EQ(KS::SceneManager::FindForPool(otherPool), &other.Manager());
        }
        EXPECT_TRUE(KS::SceneManager::GetCurrentSceneOfPool(pool).Valid());
        EXPECT_FALSE(KS::SceneManager::GetCurrentSceneOfPool(otherPool).Valid());
    }
    // The pool's number outlives its root, so the lookup has to notice the end and not return the
    // manager it found before.
    EXPECT_EQ(KS::SceneManager::FindForPool(otherPool), nullptr);

    Handle<KS::SceneManager> replacement = mRoot.Make<KS::SceneManager>();
    mRoot.Root().Set<KS::SceneManager>(replacement);
    EXPECT_EQ(KS::SceneManager::FindForPool(pool), replacement.Get());
    // The replaced manager had a current scene and the new one has none, so an empty answer shows
    // that the scene is looked up through the new manager.
    EXPECT_FALSE(KS::SceneManager::GetCurrentSceneOfPool(pool).Valid());
}

} // namespace
