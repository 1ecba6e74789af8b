/*
 * Drives whole scenes in a test root and checks frames, membership, layers, lookups, colour
 * channels and saving. Tests get inside a frame through recorders: processors registered for a
 * phase and priority that log a label or run a step the test supplies. Objects added or removed
 * from such a step join or leave when the frame ends, while the same calls between frames act at
 * once, so many tests compare what is seen during a frame with what is left after it. The later
 * tests serialize a scene into an archive and read it into a second scene of the same root. Object
 * lifetimes are checked by unique id, because a handle kept for the check would itself keep the
 * object alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/ClickProcessor.h"
#include "components/DragProcessor.h"
#include "core/ArchiveTestSupport.h"
#include "core/DebugManager.h"
#include "input/InputManager.h"
#include "core/ProfileSample.h"
#include "core/Region.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "data/GameObjectReference.h"
#include "scene/SceneFile.h"
#include "scene/SceneTestSupport.h"

using namespace SceneTest;

namespace {

using Names = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so every TEST_F starts with an empty player scene
// and an empty log. Members are built in the order declared and destroyed in reverse: the scene
// needs the root to be made, and its handle goes before the root does.
class SceneTest : public ::testing::Test {
protected:
    // Turns handles into unique ids so that whole lists can be compared with one EXPECT_EQ, order
    // included. These ids belong to the object instance; they are not the identifiers that
    // SetIdentifier changes and that a loaded object shares with the saved one.
    std::vector<uint64_t> Identifiers(const std::vector<Handle<GameObject>>& objects) const
    {
        std::vector<uint64_t> ids;
        for (const Handle<GameObject>& object : objects) {
            ids.push_back(object.GetUniqueID());
        }
        return ids;
    }
    std::vector<int32_t> Layers() const
    {
        std::vector<int32_t> layers;
        for (const Handle<GameObject>& object : mScene->GetObjects()) {
            layers.push_back(object->GetLayer());
        }
        return layers;
    }

    SceneTestRoot mRoot{KS::AppRoot::kModePlayer};
    Handle<Scene> mScene = mRoot.Make<Scene>();
    Names mLog;
};

// One expected row: in a root of this mode, the processors of this phase, in the order they run.
// An empty list of names means the phase has none.
struct PhaseCase {
    int32_t mode;
    ComponentProcessor::ProcessPhase phase;
    Names names;
};

// The names are compared as ordered lists, so a processor that is added, dropped or given another
// priority makes its row fail. The rows cover both modes and all five phases.
TEST_F(SceneTest, TheRootsModeDecidesTheProcessorsAndTheirOrder)
{
    const PhaseCase cases[] = {
        {KS::AppRoot::kModeEditor, ComponentProcessor::kPhaseLogic, {"SnippetProcessor", "TagProcessor"}},
        {KS::AppRoot::kModeEditor, ComponentProcessor::kPhaseSimulation,
         {"FrameAnimationProcessor", "FlipbookProcessor", "FadeScreenProcessor"}},
        {KS::AppRoot::kModeEditor, ComponentProcessor::kPhaseFollow, {"BoundsEditorProcessor", "PathProcessor"}},
        {KS::AppRoot::kModeEditor, ComponentProcessor::kPhaseDraw,
         {"RenderImageProcessor", "TextProcessor", "DebugRenderMousePositionProcessor", "RenderEffectProcessor",
          "RenderPathProcessor", "ParticleProcessor", "OutlineProcessor", "RenderBoundsProcessor",
          "RenderHitRegionProcessor", "RulerProcessor", "RenderPhysicsShapeProcessor",
          "RenderPhysicsConstraintProcessor", "ClipViewProcessor"}},
        {KS::AppRoot::kModeEditor, ComponentProcessor::kPhaseAfterDraw, {}},
        {KS::AppRoot::kModePlayer, ComponentProcessor::kPhaseLogic,
         {"TimeScaleProcessor", "ClipViewInputProcessor", "SnippetProcessor", "TagProcessor", "DragProcessor",
          "ClickProcessor", "ActionProcessor", "EventProcessor", "DialogFlowProcessor", "FocusProcessor"}},
        {KS::AppRoot::kModePlayer, ComponentProcessor::kPhaseSimulation,
         {"FrameAnimationProcessor", "FlipbookProcessor", "FadeScreenProcessor", "AnimationProcessor",
          "ButtonProcessor", "FollowPathProcessor", "NavigationProcessor", "PhysicsProcessor",
          "PhysicsConstraintProcessor"}},
        {KS::AppRoot::kModePlayer, ComponentProcessor::kPhaseFollow,
         {"CameraAnimationProcessor", "ScreenShakeProcessor"}},
        {KS::AppRoot::kModePlayer, ComponentProcessor::kPhaseDraw,
         {"RenderImageProcessor", "TextProcessor", "DebugRenderMousePositionProcessor", "RenderEffectProcessor",
          "RenderPathProcessor", "ParticleProcessor", "OutlineProcessor", "ClipViewProcessor"}},
        {KS::AppRoot::kModePlayer, ComponentProcessor::kPhaseAfterDraw, {"SoundProcessor", "NetworkProcessor"}},
    };
    // The mode belongs to the root, so the editor rows need a root and a scene of their own; the
    // player rows use the fixture's scene.
    SceneTestRoot editor(KS::AppRoot::kModeEditor);
    Handle<Scene> editorScene = editor.Make<Scene>();
    for (const PhaseCase& test : cases) {
        Scene& scene = test.mode == KS::AppRoot::kModeEditor ? *editorScene : *mScene;
        EXPECT_EQ(PhaseNames(scene, test.phase), test.names) << "mode " << test.mode << " phase " << test.phase;
    }
    // Phases run from 1 to 5. The numbers just outside, 0 and 6, must give a null list rather than
    // an empty one, so callers have to check the pointer before they iterate.
    EXPECT_EQ(mScene->GetProcessorsForPhase(ComponentProcessor::ProcessPhase(0)), nullptr);
    EXPECT_EQ(mScene->GetProcessorsForPhase(ComponentProcessor::ProcessPhase(6)), nullptr);

    // The click processor asks the scene's own drag processor.
    const Scene::ProcessorList* drags = mScene->GetProcessorsForType('DRAG');
    const Scene::ProcessorList* clicks = mScene->GetProcessorsForType('CLIK');
    // Both lists are dereferenced below, and a type that nothing serves gives null, so the test
    // has to stop here instead of reading through it.
    ASSERT_TRUE(drags != nullptr && clicks != nullptr);
    ASSERT_EQ(drags->size(), 1u);
    // Equal compares the objects behind the handles: the click processor must hold the very drag
    // processor registered in this scene, not merely one of the same type.
    EXPECT_TRUE(KS::HandleCast<KS::ClickProcessor>(clicks->front())->GetDragProcessor().Equal(drags->front()));
    // Two processors serve the clipped views in a player scene, none serves clicks in an editor scene.
    EXPECT_EQ(mScene->GetProcessorsForType('CLPV')->size(), 2u);
    EXPECT_EQ(editorScene->GetProcessorsForType('CLIK'), nullptr);
    EXPECT_TRUE(mScene->GetSnippetProcessor().Valid());
}

// ProcessorSort is a comparison for sorting, so it has to be a strict ordering: nothing comes
// before itself, and two empty handles are equivalent. An empty handle sorts after any valid one,
// whichever side it is passed on.
TEST_F(SceneTest, ProcessorSortPutsValidLowerPrioritiesFirst)
{
    Handle<RecordingProcessor> low = mRoot.Make<RecordingProcessor>();
    Handle<RecordingProcessor> high = mRoot.Make<RecordingProcessor>();
    low->mPriority = 10;
    high->mPriority = 20;
    Handle<ComponentProcessor> none;
    struct Case {
        Handle<ComponentProcessor> a;
        Handle<ComponentProcessor> b;
        bool before;
    };
    // With priorities 10 and 20, low comes before high and not the reverse. The pairs {low, low}
    // and {none, none} must both give false, since a comparison that answers true for equals
    // breaks the rules the standard sorts rely on.
    const Case cases[] = {
        {low, high, true}, {high, low, false}, {low, low, false}, {low, none, true}, {none, low, false},
        {none, none, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Scene::ProcessorSort(test.a, test.b), test.before);
    }
}

// The scene's built-in processors run in these frames too, but they know nothing of mLog, so the
// log holds the recorders' labels alone.
TEST_F(SceneTest, AFrameRunsThePhasesInOrderAndEachByPriority)
{
    // Registered out of order; equal priorities keep their registration order.
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseAfterDraw, 100, "5", &mLog);
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseDraw, 100, "4", &mLog);
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseLogic, 100, "1b", &mLog);
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseLogic, 100, "1c", &mLog);
    // Registered third in its phase, yet it has to run first: -5 is below the 100 of the other
    // two, and negative priorities are allowed.
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseLogic, -5, "1a", &mLog);
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseFollow, 100, "3", &mLog);
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseSimulation, 2000, "2b", &mLog);
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseSimulation, 0, "2a", &mLog);
    // Outside 1 to 5: reachable by its type, never run.
    Handle<RecordingProcessor> outside =
        mRoot.AddRecorder(*mScene, ComponentProcessor::ProcessPhase(7), 100, "7", &mLog, 'SEVN');
    // Without this check the missing "7" in the log would prove little, as the processor might
    // never have been registered at all.
    ASSERT_NE(mScene->GetProcessorsForType('SEVN'), nullptr);

    // IsInFrame is sampled from inside a step, because before and after RunFrame it is false. The
    // recorder that samples it has priority 50, so it also shows a later registration running
    // ahead of "4" at 100.
    bool inFrame = false;
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseDraw, 50, "4early", &mLog)->mStep = [&] {
        inFrame = mScene->IsInFrame();
    };
    mScene->RunFrame();
    // Logic gives 1a (-5), then 1b and 1c (both 100, in registration order); simulation gives 2a
    // (0) before 2b (2000); drawing gives 4early (50) before 4 (100). The label "7" must not
    // appear.
    EXPECT_EQ(mLog, (Names{"1a", "1b", "1c", "2a", "2b", "3", "4early", "4", "5"}));
    EXPECT_TRUE(inFrame);
    EXPECT_FALSE(mScene->IsInFrame());

    // A paused editor's frame draws and nothing else, with time standing still.
    mLog.clear();
    float seconds = mRoot.Root().Get<KS::TimeManager>()->SecondsSinceStart();
    int32_t frame = mRoot.Root().Get<KS::TimeManager>()->GetFrameNumber();
    mScene->RunFrameRenderingOnly();
    EXPECT_EQ(mLog, (Names{"4early", "4"}));
    EXPECT_FLOAT_EQ(mRoot.Root().Get<KS::TimeManager>()->SecondsSinceStart(), seconds);
    // The frame number still goes up by one although the seconds stand still, so anything stamped
    // with frame numbers can tell a rendering-only frame from the one before it.
    EXPECT_EQ(mRoot.Root().Get<KS::TimeManager>()->GetFrameNumber(), frame + 1);
}

// The phase's list grows while the scene is walking through it. The walk must survive that growth
// and reach the newcomer in the same pass, so it cannot rest on iterators or a length taken at the
// start.
TEST_F(SceneTest, AProcessorRegisteredDuringItsPhaseRunsInThatFrame)
{
    Handle<RecordingProcessor> late;
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseFollow, 100, "first", &mLog)->mStep = [&] {
        // The handle doubles as a flag: once it is set, running the step again registers nothing
        // more.
        if (!late.Valid()) {
            late = mRoot.Make<RecordingProcessor>();
            late->mPhase = ComponentProcessor::kPhaseFollow;
            late->mLabel = "late";
            late->mLog = &mLog;
            mScene->RegisterProcessor(late);
        }
    };
    mScene->RunFrame();
    EXPECT_EQ(mLog, (Names{"first", "late"}));
}

// The same two recorders run through four frames, and only the idle one's entries or the debug
// manager change between them. "busy" runs each time, which shows that the phase itself was never
// skipped.
TEST_F(SceneTest, AProcessorIdleWithoutEntriesIsPassedOverWhileItHasNone)
{
    mRoot.AddRecorder<IdleRecordingProcessor>(*mScene, ComponentProcessor::kPhaseSimulation, 100, "idle", &mLog,
                                              kMarkerType);
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseSimulation, 200, "busy", &mLog);
    mScene->RunFrame();
    EXPECT_EQ(mLog, (Names{"busy"}));

    mLog.clear();
    Handle<GameObject> marked = mRoot.AddObject(*mScene, true);
    mScene->RunFrame();
    EXPECT_EQ(mLog, (Names{"idle", "busy"}));

    mLog.clear();
    // Called between frames, so the object and its entry are gone before the next RunFrame starts,
    // and the idle processor is passed over again.
    mScene->RemoveObject(marked);
    mScene->RunFrame();
    EXPECT_EQ(mLog, (Names{"busy"}));

    // A profiled frame shows every processor.
    mLog.clear();
    // The marked object has already left, so the idle processor has no entries here. It runs
    // solely because a debug manager is now present, which keeps profiles complete.
    mRoot.GiveDebugManager();
    mScene->RunFrame();
    EXPECT_EQ(mLog, (Names{"idle", "busy"}));
}

// Samples come in running order, so the first is the first logic processor of a player scene and
// the last is the recorder, the final one of the last phase.
TEST_F(SceneTest, EveryProcessorIsProfiledUnderItsName)
{
    mRoot.GiveDebugManager();
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseAfterDraw, 100, "Recorder", &mLog);
    mScene->RunFrame();
    KS::DebugManager& debug = *mRoot.Root().Get<KS::DebugManager>();
    // One frame was run with the debug manager in place, so one frame is kept and index 0 below
    // must be it.
    ASSERT_EQ(debug.GetKeptFrameCount(), 1);
    std::vector<KS::ProfileSample>* samples = nullptr;
    ASSERT_TRUE(debug.GetSamples(0, &samples));
    Names names;
    for (const KS::ProfileSample& sample : *samples) {
        names.emplace_back(sample.name);
    }
    EXPECT_EQ(names.front(), "TimeScaleProcessor");
    EXPECT_EQ(names.back(), "Recorder");
    // The player rows of the phase table list 10 + 9 + 2 + 8 + 2 = 31 processors, and the recorder
    // makes 32. Adding a built-in processor to player scenes means changing both this number and
    // that table.
    EXPECT_EQ(names.size(), 32u);
}

// The change is asked for in phase 1 and observed in phase 5, the last one, so whatever the
// observer sees has held throughout the frame's phases; the checks after RunFrame see the result.
TEST_F(SceneTest, ObjectsAddedAndRemovedDuringAFrameChangeTheSceneAtItsEnd)
{
    // This recorder has no log; it serves the marker type, and its entries show when components
    // reach and leave a processor.
    Handle<RecordingProcessor> markers =
        mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseSimulation, 100, "markers", nullptr, kMarkerType);
    Handle<GameObject> parent = mRoot.AddObject(*mScene);
    Handle<GameObject> child = mRoot.AddObject(*mScene);
    Handle<GameObject> other = mRoot.AddObject(*mScene);
    ASSERT_TRUE(mScene->ChangeParent(child, parent, 0));
    Handle<GameObject> spawned = mRoot.Make<GameObject>();
    spawned->AddComponent<Marker>();
    // Layer 7 lies above other's layer, so when the two remaining objects are renumbered from 0,
    // other gets 0 and the spawned object gets 1.
    spawned->SetLayer(7);

    // An action in phase 1 spawns one object and destroys another with its child.
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseLogic, 100, "action", nullptr)->mStep = [&] {
        mScene->AddObject(spawned);
        mScene->RemoveObject(parent);
    };
    // The starting values of -1 cannot come from a real count, so an observer that never ran would
    // fail the checks instead of passing them by accident.
    int32_t countSeen = -1;
    int32_t entriesSeen = -1;
    bool spawnedFound = false;
    bool destroyedFound = false;
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseAfterDraw, 100, "observer", nullptr)->mStep = [&] {
        countSeen = mScene->GetObjectCount();
        entriesSeen = markers->GetCount();
        spawnedFound = mScene->FindObjectByIdentifier(spawned->GetIdentifier()).Equal(spawned);
        destroyedFound = mScene->FindObjectByIdentifier(parent->GetIdentifier()).Equal(parent);
    };
    mScene->RunFrame();

    // Meanwhile the set was unchanged, yet both objects could be found.
    EXPECT_EQ(countSeen, 3);
    EXPECT_EQ(entriesSeen, 0);
    EXPECT_TRUE(spawnedFound);
    EXPECT_TRUE(destroyedFound);
    // Afterwards the subtree is gone, the spawned object is in with its component, and layers are 0 to n - 1.
    EXPECT_EQ(Identifiers({mScene->GetObjects().begin(), mScene->GetObjects().end()}),
              Identifiers({other, spawned}));
    EXPECT_EQ(markers->GetCount(), 1);
    EXPECT_TRUE(markers->GetObjectAt(0).Equal(spawned));
    EXPECT_EQ(spawned->GetLayer(), 1);
    EXPECT_EQ(other->GetLayer(), 0);
    // The child was never named in a removal; it left because its parent did. Leaving also breaks
    // its link to the parent and resets its scene identifier, although this test still holds a
    // handle to it.
    EXPECT_FALSE(child->GetParent().Valid());
    EXPECT_EQ(child->GetSceneIdentifier(), KS::kNullObjectID);
}

// Pairs 0, 3, 6 and 9 go, which is 8 objects and 8 components; 8 pairs stay, so 16 objects and 16
// entries remain. Taking many entries out together must not disturb the order of those that stay.
TEST_F(SceneTest, ManyObjectsDestroyedInOneFrameLeaveTheProcessorsTogether)
{
    Handle<RecordingProcessor> markers =
        mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseSimulation, 100, "markers", nullptr, kMarkerType);
    // Pairs of a marked parent and a marked child; every third pair is destroyed, one parent twice.
    constexpr int kPairs = 12;
    std::vector<Handle<GameObject>> parents;
    std::vector<uint64_t> survivorEntries;  // component ids, in the order of registration
    // Ids rather than handles: the last check asks whether these objects are gone, and a handle
    // stored here would hold them.
    std::vector<uint64_t> destroyed;        // object ids
    std::vector<uint64_t> destroyedComponents;
    for (int i = 0; i < kPairs; ++i) {
        Handle<GameObject> parent = mRoot.AddObject(*mScene, true);
        Handle<GameObject> child = mRoot.AddObject(*mScene, true);
        ASSERT_TRUE(mScene->ChangeParent(child, parent, 0));
        parents.push_back(parent);
        const bool goes = i % 3 == 0;
        // Parent before child, the order in which they were added to the scene, so survivorEntries
        // lists the components just as the processor registered them.
        for (const Handle<GameObject>& object : {parent, child}) {
            if (goes) {
                destroyed.push_back(object.GetUniqueID());
                destroyedComponents.push_back(object->GetComponentList().front().GetUniqueID());
            } else {
                survivorEntries.push_back(object->GetComponentList().front().GetUniqueID());
            }
        }
    }
    ASSERT_EQ(markers->GetCount(), 2 * kPairs);
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseLogic, 100, "action", nullptr)->mStep = [&] {
        for (int i = 0; i < kPairs; i += 3) {
            mScene->RemoveObject(parents[size_t(i)]);
        }
        // The second request for the same parent must have no further effect, neither on the
        // counts nor on the entries of other objects.
        mScene->RemoveObject(parents[0]);
        // Drops the test's own handles while the removals are still waiting. From here to the end
        // of the frame the objects live through the scene, and afterwards nothing may hold them.
        parents.clear();
    };
    mScene->RunFrame();

    std::vector<uint64_t> entries;
    for (const ComponentProcessor::Entry& entry : markers->GetEntries()) {
        entries.push_back(entry.component.GetUniqueID());
    }
    // Compares order as well as content: closing the gaps by moving the last entry into a free
    // place would keep the right set and still fail here.
    EXPECT_EQ(entries, survivorEntries);
    EXPECT_EQ(mScene->GetObjectCount(), int32_t(survivorEntries.size()));
    // Nothing holds the destroyed objects any more, by the end of their frame.
    for (const std::vector<uint64_t>* ids : {&destroyed, &destroyedComponents}) {
        for (uint64_t id : *ids) {
            EXPECT_FALSE(KS::ObjectTracker::GetInstance()->IsValid(id)) << id;
        }
    }
}

TEST_F(SceneTest, AnObjectRemovedThroughTheScenesOwnHandleLeavesWhole)
{
    Handle<RecordingProcessor> markers =
        mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseSimulation, 100, "markers", nullptr, kMarkerType);
    Handle<GameObject> object = mRoot.AddObject(*mScene, true);
    const uint64_t id = object.GetUniqueID();
    object.Clear();  // the scene's set holds the only handle
    // Dereferencing the iterator gives the handle stored inside the set, the very element this
    // call takes out. The removal must therefore not rely on its argument once the set has dropped
    // it, or the processor would keep its entry.
    mScene->RemoveObject(*mScene->GetObjects().begin());
    EXPECT_EQ(mScene->GetObjectCount(), 0);
    EXPECT_EQ(markers->GetCount(), 0);
    EXPECT_FALSE(KS::ObjectTracker::GetInstance()->IsValid(id));
}

// Covers both orders for one object: fleeting is added and then removed, so it never joins; kept
// is removed and then added, so it never leaves.
TEST_F(SceneTest, TheLastRequestForAnObjectInAFrameWins)
{
    Handle<GameObject> kept = mRoot.AddObject(*mScene);
    Handle<GameObject> fleeting = mRoot.Make<GameObject>();
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseLogic, 100, "action", nullptr)->mStep = [&] {
        mScene->AddObject(fleeting);
        mScene->RemoveObject(fleeting);
        mScene->RemoveObject(kept);
        mScene->AddObject(kept);
    };
    mScene->RunFrame();
    EXPECT_EQ(Identifiers({mScene->GetObjects().begin(), mScene->GetObjects().end()}), Identifiers({kept}));
    EXPECT_EQ(fleeting->GetSceneIdentifier(), KS::kNullObjectID);
}

// Longer runs of requests for one object in a frame ('A' add, 'R' remove),
// with additions of other objects asked for between them.
TEST_F(SceneTest, TheLastOfManyRequestsForAnObjectInAFrameWins)
{
    // One run of requests. In each row the last letter alone decides staysIn, whether or not the
    // object was a member before: "RAR" ends outside and "RARA" ends inside.
    struct Case {
        bool member;  // in the scene before the frame
        const char* requests;
        bool staysIn;
    };
    const Case cases[] = {
        {true, "RR", false},    {true, "RA", true},     {true, "RAR", false},  {true, "RARA", true},
        {true, "RAAR", false},  {true, "ARR", false},   {false, "A", true},    {false, "AR", false},
        {false, "ARA", true},   {false, "RAR", false},  {false, "RRA", true},  {false, "AARRA", true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.requests);
        // A member is in the scene before the frame begins; otherwise the object exists but
        // belongs to no scene, so its first 'R' asks to remove something that is not there.
        Handle<GameObject> object = each.member ? mRoot.AddObject(*mScene) : mRoot.Make<GameObject>();
        std::vector<Handle<GameObject>> others;
        Handle<RecordingProcessor> host =
            mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseLogic, 100, "action", nullptr);
        host->mStep = [&] {
            for (const char* request = each.requests; *request != '\0'; ++request) {
                // A new object is queued before each request, so the requests for the tested
                // object are never next to each other. For "RA" the scene is asked: add one,
                // remove the object, add another, add the object.
                others.push_back(mRoot.Make<GameObject>());
                mScene->AddObject(others.back());
                if (*request == 'A') {
                    mScene->AddObject(object);
                } else {
                    mScene->RemoveObject(object);
                }
            }
        };
        mScene->RunFrame();
        // The recorder stays registered and runs again in the frames of later cases. Its step
        // refers to this iteration's locals, which end with the loop body, so the step has to be
        // cleared before then.
        host->mStep = nullptr;
        // Membership is checked from both sides: the scene identifier kept by the object and the
        // set kept by the scene must agree.
        EXPECT_EQ(object->GetSceneIdentifier() != KS::kNullObjectID, each.staysIn);
        EXPECT_EQ(mScene->GetObjects().count(object), each.staysIn ? 1u : 0u);
        for (const Handle<GameObject>& other : others) {
            EXPECT_EQ(mScene->GetObjects().count(other), 1u);
        }
    }
}

// Additions wait in the order asked, repeats and all; they join each once, in creation order.
TEST_F(SceneTest, ObjectsAddedTwiceOrOutOfOrderInAFrameJoinOnceInCreationOrder)
{
    Handle<RecordingProcessor> markers =
        mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseSimulation, 100, "markers", nullptr, kMarkerType);
    // Made in this order but asked for as second, first, second. The set, the processor's entries
    // and the new layers must all follow the order of creation, and the repeated request must not
    // give a third entry.
    Handle<GameObject> first = mRoot.Make<GameObject>();
    Handle<GameObject> second = mRoot.Make<GameObject>();
    for (const Handle<GameObject>& object : {first, second}) {
        object->AddComponent<Marker>();
    }
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseLogic, 100, "action", nullptr)->mStep = [&] {
        mScene->AddObject(second);
        mScene->AddObject(first);
        mScene->AddObject(second);
    };
    mScene->RunFrame();
    EXPECT_EQ(Identifiers({mScene->GetObjects().begin(), mScene->GetObjects().end()}), Identifiers({first, second}));
    ASSERT_EQ(markers->GetCount(), 2);
    EXPECT_TRUE(markers->GetObjectAt(0).Equal(first));
    EXPECT_TRUE(markers->GetObjectAt(1).Equal(second));
    EXPECT_EQ(first->GetLayer(), 0);
    EXPECT_EQ(second->GetLayer(), 1);
}

TEST_F(SceneTest, LayersAreRenumberedOnlyAfterFramesThatChangedTheObjects)
{
    for (int32_t i = 0; i < 9; ++i) {
        mRoot.AddObject(*mScene);
    }
    // A negative layer becomes the object count.
    Handle<GameObject> tenth = mRoot.AddObject(*mScene);
    EXPECT_EQ(tenth->GetLayer(), 10);
    // Adding an object that is already a member changes nothing: the count stays at 10.
    mScene->AddObject(tenth);
    EXPECT_EQ(mScene->GetObjectCount(), 10);

    // A layer far out of sequence marks whether renumbering took place. The next frame neither
    // adds nor removes an object, so 40 has to survive it.
    mScene->GetObject(0)->SetLayer(40);
    mScene->RunFrame();
    EXPECT_EQ(mScene->GetObject(0)->GetLayer(), 40);

    // An editor guide keeps its layer and sorts above all; its coming leaves
    // the saved objects' layers as they are.
    Handle<GameObject> guide = mRoot.Make<GameObject>();
    guide->GetName()->Set("__Guideline");
    guide->SetSaved(false);
    guide->SetLayer(3);
    Handle<GameObject> eleventh = mRoot.Make<GameObject>();
    // The step uses the object count to tell the frames apart: at 10 it adds the guide, at 11 the
    // eleventh saved object, and after that nothing.
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseLogic, 100, "action", nullptr)->mStep = [&] {
        if (mScene->GetObjectCount() == 10) {
            mScene->AddObject(guide);
        } else if (mScene->GetObjectCount() == 11) {
            mScene->AddObject(eleventh);
        }
    };
    mScene->RunFrame();
    EXPECT_EQ(mScene->GetObject(0)->GetLayer(), 40);
    EXPECT_EQ(tenth->GetLayer(), 10);
    EXPECT_EQ(guide->GetLayer(), 3);
    // A saved object joining in a frame renumbers the saved ones.
    mScene->RunFrame();
    // Before this frame the first object has layer 40 and the other nine have 2 to 10, with the
    // newcomer between 10 and 40. Renumbered from 0, the nine get 0 to 8, the newcomer 9 and the
    // first object 10; the guide is not counted.
    EXPECT_EQ(mScene->GetObject(0)->GetLayer(), 10);
    EXPECT_EQ(tenth->GetLayer(), 8);  // below the newcomer
    EXPECT_EQ(guide->GetLayer(), 3);
    // The guide comes first although its layer is 3 against 10, so LayerSort does not go by the
    // layer number alone. The lines after this check that nothing sorts before itself and that
    // empty handles go last.
    EXPECT_TRUE(Scene::LayerSort(guide, mScene->GetObject(0)));
    EXPECT_FALSE(Scene::LayerSort(guide, guide));
    EXPECT_FALSE(Scene::LayerSort(Handle<GameObject>(), guide));
    EXPECT_TRUE(Scene::LayerSort(guide, Handle<GameObject>()));
}

// Asks for the maximum again after each kind of change, so an answer remembered from an earlier
// call and not brought up to date would show.
TEST_F(SceneTest, TheHighestLayerFollowsEveryChangeBetweenAsks)
{
    std::vector<Handle<GameObject>> objects;
    for (int32_t i = 0; i < 4; ++i) {
        objects.push_back(mRoot.AddObject(*mScene));
    }
    const int32_t start = mScene->GetMaxLayer();
    EXPECT_EQ(start, 4);
    // A member raised directly, as a peer's layer message does.
    objects[1]->SetLayer(70);
    EXPECT_EQ(mScene->GetMaxLayer(), 70);
    // The top member leaves.
    mScene->RemoveObject(objects[1]);
    // Back to 4, which the last object added still has. The maximum has to be found again among
    // the remaining members, since the one that held it is gone.
    EXPECT_EQ(mScene->GetMaxLayer(), start);
    // An object outside the scene changes nothing; pending additions count.
    Handle<GameObject> outside = mRoot.Make<GameObject>();
    outside->SetLayer(500);
    EXPECT_EQ(mScene->GetMaxLayer(), start);
    int32_t steps = 0;
    mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseLogic, 0, "spawn", nullptr)->mStep = [&] {
        if (steps++ == 0) {
            mScene->AddObject(outside);
            // The object is still waiting to join, yet its 500 already counts. Code that places a
            // new object on top during a frame thus also clears those spawned earlier in the same
            // frame.
            EXPECT_EQ(mScene->GetMaxLayer(), 500);
            objects[0]->SetLayer(900);
            EXPECT_EQ(mScene->GetMaxLayer(), 900);
        }
    };
    mScene->RunFrame();
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(mScene->GetObjects().count(outside), 1u);
}

TEST_F(SceneTest, ChangeParentRefusesCycles)
{
    Handle<GameObject> root = mRoot.AddObject(*mScene);
    Handle<GameObject> child = mRoot.AddObject(*mScene);
    Handle<GameObject> grandchild = mRoot.AddObject(*mScene);
    ASSERT_TRUE(mScene->ChangeParent(child, root, 0));
    ASSERT_TRUE(mScene->ChangeParent(grandchild, child, 0));

    EXPECT_FALSE(mScene->ChangeParent(root, root, 0));
    // The grandchild is two levels below, so comparing with the direct parent is not enough; the
    // whole chain above the proposed parent has to be searched. A refused call must leave all
    // links as they were.
    EXPECT_FALSE(mScene->ChangeParent(root, grandchild, 0));
    EXPECT_FALSE(root->GetParent().Valid());
    EXPECT_TRUE(grandchild->GetParent().Equal(child));

    std::vector<Handle<GameObject>> roots;
    mScene->GetRootObjects(roots);
    EXPECT_EQ(Identifiers(roots), Identifiers({root}));
    // An empty parent handle detaches the object and makes it a root; the call counts as a
    // success.
    EXPECT_TRUE(mScene->ChangeParent(grandchild, Handle<GameObject>(), 0));
    EXPECT_FALSE(grandchild->GetParent().Valid());
    // Emptied first, so the comparison holds whether GetRootObjects replaces the contents or
    // appends to them.
    roots.clear();
    mScene->GetRootObjects(roots);
    EXPECT_EQ(Identifiers(roots), Identifiers({root, grandchild}));
}

TEST_F(SceneTest, LookupByIdentifierFollowsTheObjectsAndTheirIdentifiers)
{
    Handle<GameObject> first = mRoot.AddObject(*mScene);
    Handle<GameObject> second = mRoot.AddObject(*mScene);
    Handle<GameObject> third = mRoot.AddObject(*mScene);
    EXPECT_TRUE(mScene->FindObjectByIdentifier(second->GetIdentifier()).Equal(second));

    const uint64_t old = first->GetIdentifier();
    // The object is renamed while it is a member, so the scene has to follow the change: the new
    // identifier finds it and the old one finds nothing.
    first->SetIdentifier(777);
    EXPECT_TRUE(mScene->FindObjectByIdentifier(777).Equal(first));
    EXPECT_FALSE(mScene->FindObjectByIdentifier(old).Valid());

    // Two objects under one identifier: the first in set order answers, then the other.
    third->SetIdentifier(777);
    EXPECT_TRUE(mScene->FindObjectByIdentifier(777).Equal(first));
    mScene->RemoveObject(first);
    EXPECT_TRUE(mScene->FindObjectByIdentifier(777).Equal(third));
    mScene->RemoveObject(third);
    EXPECT_FALSE(mScene->FindObjectByIdentifier(777).Valid());

    // Renamed while in no scene, then added: found under the new name only.
    const uint64_t before = first->GetIdentifier();
    // The object still carried 777 when it left, and the third object with that identifier has
    // left as well. After Individualize and the new AddObject, a hit on 777 could only come from a
    // stale index entry.
    first->Individualize();
    mScene->AddObject(first);
    EXPECT_TRUE(mScene->FindObjectByIdentifier(first->GetIdentifier()).Equal(first));
    EXPECT_FALSE(mScene->FindObjectByIdentifier(before).Valid());
}

// Many objects leaving and coming back, past several growths of the index:
// every one is found while in the scene and none after it left.
TEST_F(SceneTest, LookupByIdentifierHoldsThroughChurn)
{
    std::vector<Handle<GameObject>> objects;
    for (int32_t i = 0; i < 300; ++i) {
        objects.push_back(mRoot.AddObject(*mScene));
    }
    // Round r removes the objects at r, r + 2, r + 4 and so on, checks all 300, then adds the
    // removed ones back, so each round starts with a full scene.
    for (int32_t round = 0; round < 3; ++round) {
        for (size_t i = size_t(round); i < objects.size(); i += 2) {
            mScene->RemoveObject(objects[i]);
        }
        for (size_t i = 0; i < objects.size(); ++i) {
            // An object is still in if its index has the other parity or lies before the round's
            // starting index. The second part matters in round 2: index 0 is even like the removed
            // ones, but removal started at 2.
            const bool in = (i % 2) != size_t(round % 2) || i < size_t(round);
            ASSERT_EQ(mScene->FindObjectByIdentifier(objects[i]->GetIdentifier()).Equal(objects[i]), in)
                << "object " << i << " in round " << round;
        }
        for (size_t i = size_t(round); i < objects.size(); i += 2) {
            mScene->AddObject(objects[i]);
        }
    }
    for (const Handle<GameObject>& object : objects) {
        ASSERT_TRUE(mScene->FindObjectByIdentifier(object->GetIdentifier()).Equal(object));
    }
}

// Indexes are valid from 0 to the count minus 1, so with two objects both -1 and 2 give an empty
// handle. Identifier 0 and an empty reference likewise find nothing rather than failing.
TEST_F(SceneTest, LookupsAnswerNullWhenNothingMatches)
{
    Handle<GameObject> first = mRoot.AddObject(*mScene);
    Handle<GameObject> second = mRoot.AddObject(*mScene);
    EXPECT_TRUE(mScene->GetObject(1).Equal(second));
    EXPECT_FALSE(mScene->GetObject(-1).Valid());
    EXPECT_FALSE(mScene->GetObject(2).Valid());
    EXPECT_FALSE(mScene->FindObjectByIdentifier(0).Valid());
    EXPECT_FALSE(mScene->FindObjectByReference(Handle<KS::GameObjectReference>()).Valid());
    Handle<KS::GameObjectReference> reference =
        KS::GameObjectReference::CreateMonitoredReference(first->GetIdentifier(), mRoot.Pool());
    EXPECT_TRUE(mScene->FindObjectByReference(reference).Equal(first));
    // Special values are not interpreted here.
    reference->SetValue(KS::GameObjectReference::kThisObject);
    EXPECT_FALSE(mScene->FindObjectByReference(reference).Valid());
}

TEST_F(SceneTest, ColourChannelsNameObjectsOfTheScene)
{
    Handle<GameObject> object = mRoot.AddObject(*mScene);
    Handle<GameObject> other = mRoot.AddObject(*mScene);
    // These channels lie just outside the usable ranges or before them: 5 and 14 are accepted
    // below but 4 and 15 are not, and 1151 is accepted but 1152 is not. A refused channel ignores
    // the object and keeps answering with an empty handle.
    for (uint64_t channel : {uint64_t(0), uint64_t(4), uint64_t(15), uint64_t(1023), uint64_t(1152)}) {
        mScene->SetColorChannel(channel, object);
        EXPECT_FALSE(mScene->GetColorChannel(channel).Valid()) << channel;
    }
    mScene->SetColorChannel(5, Handle<GameObject>());
    EXPECT_FALSE(mScene->GetColorChannel(5).Valid());

    mScene->SetColorChannel(5, object);
    mScene->SetColorChannel(14, other);
    mScene->SetColorChannel(1151, other);
    EXPECT_TRUE(mScene->GetColorChannel(5).Equal(object));
    EXPECT_TRUE(mScene->GetColorChannel(14).Equal(other));
    EXPECT_TRUE(mScene->GetColorChannel(1151).Equal(other));

    // Assigning a channel that is already taken replaces its object, and assigning an empty handle
    // frees the channel.
    mScene->SetColorChannel(14, object);
    EXPECT_TRUE(mScene->GetColorChannel(14).Equal(object));
    mScene->SetColorChannel(14, Handle<GameObject>());
    EXPECT_FALSE(mScene->GetColorChannel(14).Valid());
    // The test still holds the object, so it stays alive; the channel must become empty because
    // the object left the scene, not because it was destroyed.
    mScene->RemoveObject(object);
    EXPECT_FALSE(mScene->GetColorChannel(5).Valid());
}

// An object is listed once however many components of the type it has. That holds for the scan
// (twice has two markers) and for the processor's entries (late has two of the two entries and
// appears once).
TEST_F(SceneTest, ObjectsByComponentComeFromTheProcessorOrFromAScan)
{
    Handle<GameObject> plain = mRoot.AddObject(*mScene);
    Handle<GameObject> twice = mRoot.AddObject(*mScene, true);
    twice->AddComponent<Marker>();
    Handle<GameObject> once = mRoot.AddObject(*mScene, true);
    // Starts with an object that does not match, to show that the call discards the old contents
    // of the result.
    std::vector<Handle<GameObject>> found{plain};
    mScene->FindObjectsByComponent(kMarkerType, found);
    EXPECT_EQ(Identifiers(found), Identifiers({twice, once}));

    // With a processor serving the type, its entries answer (so objects added
    // before it was registered are not listed).
    Handle<RecordingProcessor> markers =
        mRoot.AddRecorder(*mScene, ComponentProcessor::kPhaseSimulation, 100, "markers", nullptr, kMarkerType);
    Handle<GameObject> late = mRoot.Make<GameObject>();
    late->AddComponent<Marker>();
    late->AddComponent<Marker>();
    mScene->AddObject(late);
    mScene->FindObjectsByComponent(kMarkerType, found);
    EXPECT_EQ(Identifiers(found), Identifiers({late}));
    EXPECT_EQ(markers->GetCount(), 2);
}

// All five objects start at the origin, and the square reaches 1 unit each way. At (0.5, 0.5) the
// disabled object and the one without bounds are passed over, and far has been moved 10 to the
// right, so it covers x from 9 to 11.
TEST_F(SceneTest, ObjectsAtAPointAreEnabledObjectsWithBoundsTopmostFirst)
{
    KS::Region square{{{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}}};
    Handle<GameObject> low = mRoot.AddObject(*mScene);
    Handle<GameObject> high = mRoot.AddObject(*mScene);
    Handle<GameObject> disabled = mRoot.AddObject(*mScene);
    Handle<GameObject> far = mRoot.AddObject(*mScene);
    mRoot.AddObject(*mScene);  // no bounds
    for (const Handle<GameObject>& object : {low, high, disabled, far}) {
        object->SetBounds(square);
    }
    low->SetLayer(1);
    // High was made after low, so creation order would list low first. The expected order high,
    // low can therefore come only from the layers, 6 above 1.
    high->SetLayer(6);
    disabled->SetEnabledFlag(false);
    far->SetLocalPosition({10.0f, 0.0f});

    std::vector<Handle<GameObject>> found{far};
    mScene->FindObjectsByPoint({0.5f, 0.5f}, found);
    EXPECT_EQ(Identifiers(found), Identifiers({high, low}));
    mScene->FindObjectsByPoint({10.5f, 0.0f}, found);
    EXPECT_EQ(Identifiers(found), Identifiers({far}));
}

// The parameter is the mode of the root, so the same checks run once for an editor scene and once
// for a player scene.
class BuiltInVariablesTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(BuiltInVariablesTest, OnlyAPlayersFullFramesWriteThem)
{
    SceneTestRoot root(GetParam());
    Handle<Scene> scene = root.Make<Scene>();
    KS::VariableDatabase& system = root.SystemVariables();
    const char* names[] = {KS::TIME_VAR_NAME, KS::DELTA_TIME_VAR_NAME, KS::REAL_TIME_VAR_NAME,
                           KS::MOUSE_X_VAR_NAME, KS::MOUSE_Y_VAR_NAME};
    for (const char* name : names) {
        // No real time or mouse position here comes to -7, so a variable that still reads -7 was
        // not written.
        system.UpdateValue(system.GetIdentifier(name), -7.0);
    }
    KS::InputManager& input = *root.Root().Get<KS::InputManager>();
    input.MouseMoveEvent(30.0f, 40.0f, 0.0f, 0.0f);
    KS::TimeManager& time = *root.Root().Get<KS::TimeManager>();

    scene->RunFrame();
    scene->RunFrame();
    // The order matches names. For an editor the -7 values stay, even after two full frames.
    std::vector<double> expected(5, -7.0);
    if (GetParam() == KS::AppRoot::kModePlayer) {
        // After two frames the time is two fixed steps and the delta is one. Real time and mouse
        // position are read from their managers, so nothing is assumed about the clock or about
        // how a mouse event maps to a position.
        expected = {2 * kFixedDelta, kFixedDelta, double(time.RealTimeSecondsSinceStart()),
                    double(input.GetMousePosition().x), double(input.GetMousePosition().y)};
    }
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(system.Get(names[i]), expected[i]) << names[i];
    }

    // A rendering-only frame writes nothing.
    input.MouseMoveEvent(80.0f, 90.0f, 0.0f, 0.0f);
    scene->RunFrameRenderingOnly();
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(system.Get(names[i]), expected[i]) << names[i];
    }
    EXPECT_STREQ(Scene::TimeVarName(), "time");
    EXPECT_STREQ(Scene::DeltaTimeVarName(), "deltaTime");
}

INSTANTIATE_TEST_SUITE_P(Modes, BuiltInVariablesTest,
                         ::testing::Values(KS::AppRoot::kModeEditor, KS::AppRoot::kModePlayer));

// Parent and child refer to each other, so releasing the scene has to undo that link too;
// otherwise the pair could outlive it. The test's own handles are cleared first, leaving the scene
// as the sole owner.
TEST_F(SceneTest, ReleasingTheSceneReleasesItsObjects)
{
    Handle<GameObject> parent = mRoot.AddObject(*mScene, true);
    Handle<GameObject> child = mRoot.AddObject(*mScene);
    ASSERT_TRUE(mScene->ChangeParent(child, parent, 0));
    uint64_t parentID = parent.GetUniqueID();
    uint64_t childID = child.GetUniqueID();
    uint64_t sceneID = mScene.GetUniqueID();
    parent.Clear();
    child.Clear();
    mScene.Clear();
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    EXPECT_FALSE(tracker->IsValid(sceneID));
    EXPECT_FALSE(tracker->IsValid(parentID));
    EXPECT_FALSE(tracker->IsValid(childID));
}

} // namespace

namespace {

TEST_F(SceneTest, ASavedSceneLoadsBackWithItsObjectsAndHierarchy)
{
    Handle<GameObject> parent = mRoot.Make<GameObject>();
    parent->GetName()->Set("Parent");
    parent->SetLocalPosition(KS::Vector2{120.0f, -40.0f});
    Handle<GameObject> child = mRoot.Make<GameObject>();
    child->GetName()->Set("Child");
    mScene->AddObject(parent);
    mScene->AddObject(child);
    child->SetParent(parent, 0);
    child->SetLocalPosition(KS::Vector2{5.0f, 6.0f});

    Handle<KS::Archive> archive = mScene->Serialize(false);
    // Loaded beside the original in the same root. The loaded objects are new instances that carry
    // the saved identifiers, so the checks below compare identifiers and not handles across the
    // two scenes.
    Handle<Scene> loaded = mRoot.Make<Scene>();
    loaded->Deserialize(archive);

    ASSERT_EQ(loaded->GetObjects().size(), 2u);
    // The loop puts any object not named "Parent" into loadedChild, which is why the child's name
    // is checked separately afterwards.
    Handle<GameObject> loadedParent;
    Handle<GameObject> loadedChild;
    for (const Handle<GameObject>& object : loaded->GetObjects()) {
        (object->GetName()->Equals("Parent") ? loadedParent : loadedChild) = object;
    }
    ASSERT_TRUE(loadedParent.Valid());
    ASSERT_TRUE(loadedChild.Valid());
    EXPECT_TRUE(loadedChild->GetName()->Equals("Child"));
    EXPECT_EQ(loadedParent->GetIdentifier(), parent->GetIdentifier());
    EXPECT_TRUE(loadedChild->GetParent().Equal(loadedParent));
    EXPECT_EQ(loadedParent->GetLocalPosition().x, 120.0f);
    EXPECT_EQ(loadedParent->GetLocalPosition().y, -40.0f);
    // The child's position is relative to its parent and has to come back as 5 and 6, without the
    // parent's 120 and -40 added in.
    EXPECT_EQ(loadedChild->GetLocalPosition().x, 5.0f);
    EXPECT_EQ(loadedChild->GetLocalPosition().y, 6.0f);
}

} // namespace

namespace {

// The origin in force when the file is written, the one in force when it is read, and the position
// the root object should have afterwards.
struct OriginCase {
    int32_t savedOrigin;
    int32_t projectOrigin;
    float expectedX;
    float expectedY;
};

// A root object keeps its place on the stage when the file's origin differs
// from the project's: stage 1000 x 600, object saved at (100, 50).
TEST_F(SceneTest, LoadingMovesRootObjectsToTheProjectsOrigin)
{
    // The centre of the stage is at (500, 300) seen from the bottom left. Going to a centred
    // origin subtracts that: 100 - 500 = -400 and 50 - 300 = -250. Going back adds it: 600 and
    // 350. With equal origins nothing moves.
    const OriginCase cases[] = {
        {KS::Project::kOriginBottomLeft, KS::Project::kOriginBottomLeft, 100.0f, 50.0f},
        {KS::Project::kOriginBottomLeft, KS::Project::kOriginCenter, -400.0f, -250.0f},
        {KS::Project::kOriginCenter, KS::Project::kOriginBottomLeft, 600.0f, 350.0f},
    };
    KS::Project& project = *mRoot.Root().Get<KS::Project>();
    project.mStageWidth = 1000;
    project.mStageHeight = 600;
    for (const OriginCase& c : cases) {
        // The project's origin is set before the scene is made and saved, and changed again before
        // the second scene is made and loaded. That order is what gives the file and the project
        // different origins.
        project.mOriginLocation = c.savedOrigin;
        Handle<Scene> saved = mRoot.Make<Scene>();
        Handle<GameObject> object = mRoot.Make<GameObject>();
        saved->AddObject(object);
        object->SetLocalPosition(KS::Vector2{100.0f, 50.0f});
        Handle<KS::Archive> archive = saved->Serialize(false);

        project.mOriginLocation = c.projectOrigin;
        Handle<Scene> loaded = mRoot.Make<Scene>();
        loaded->Deserialize(archive);
        ASSERT_EQ(loaded->GetObjects().size(), 1u);
        const Handle<GameObject>& moved = *loaded->GetObjects().begin();
        EXPECT_EQ(moved->GetLocalPosition().x, c.expectedX) << c.savedOrigin << " -> " << c.projectOrigin;
        EXPECT_EQ(moved->GetLocalPosition().y, c.expectedY) << c.savedOrigin << " -> " << c.projectOrigin;
        // After loading, the scene reports the project's origin and not the file's, so saving it
        // again does not shift the objects a second time.
        EXPECT_EQ(loaded->GetOriginLocation(), c.projectOrigin);
    }
}

} // namespace

namespace {

// A list named `name` holding one number cell; its id.
uint64_t AddOneNumberList(KS::ListDatabase& lists, const char* name, double value)
{
    uint64_t id = lists.CreateList();
    lists.SetListName(id, name);
    // Pushing one item onto the new list gives one row, which the callers read back as row 0,
    // column 0.
    KS::ListDatabase::ListItem item;
    item.value = KS::ValueReference(value);
    lists.Push(id, item);
    return id;
}

TEST_F(SceneTest, SceneListsAreSavedWithTheScene)
{
    uint64_t id = AddOneNumberList(*mScene->GetListDatabase(), "Inventory", 7.0);

    Handle<Scene> loaded = mRoot.Make<Scene>();
    loaded->Deserialize(mScene->Serialize(false));
    const KS::ListDatabase& loadedLists = *loaded->GetListDatabase();
    uint64_t found = loadedLists.GetListByExactName("Inventory");
    // The list must return under its old id and not just under its name, so whatever refers to it
    // by id still finds it after loading.
    ASSERT_EQ(found, id);
    ASSERT_EQ(loadedLists.GetListRowCount(found), 1);
    EXPECT_EQ(loadedLists.Get(found, 0, 0).value.Get(loaded->GetPool()), 7.0);
}

} // namespace

namespace {

TEST_F(SceneTest, AnObjectsListsAreSavedInItsRecord)
{
    Handle<GameObject> object = mRoot.Make<GameObject>();
    mScene->AddObject(object);
    // The list belongs to the object and not to the scene, so it has to travel in the object's own
    // record and come back on the loaded object.
    uint64_t id = AddOneNumberList(*object->GetLists(), "Path", 3.5);

    Handle<Scene> loaded = mRoot.Make<Scene>();
    loaded->Deserialize(mScene->Serialize(false));
    ASSERT_EQ(loaded->GetObjects().size(), 1u);
    const KS::ListDatabase& loadedLists = *(*loaded->GetObjects().begin())->GetLists();
    uint64_t found = loadedLists.GetListByExactName("Path");
    ASSERT_EQ(found, id);
    ASSERT_EQ(loadedLists.GetListRowCount(found), 1);
    EXPECT_EQ(loadedLists.Get(found, 0, 0).value.Get(loaded->GetPool()), 3.5);
    // The scene's own lists stay apart from the object's.
    EXPECT_EQ(loaded->GetListDatabase()->GetListByExactName("Path"), 0u);
}

} // namespace

namespace {

TEST_F(SceneTest, ChannelAssignmentsAreSavedWithTheScene)
{
    Handle<GameObject> red = mRoot.AddObject(*mScene);
    Handle<GameObject> hero = mRoot.AddObject(*mScene);
    // Assigned in the order 5, 1030, 9 and expected in the file as 5, 9, 1030, so the saved order
    // does not depend on the order of assignment. Two of the channels name the same object.
    mScene->SetColorChannel(5, red);
    mScene->SetColorChannel(1030, hero);
    mScene->SetColorChannel(9, hero);

    Handle<KS::Archive> archive = mScene->Serialize(false);
    const std::vector<KS::SceneFile::ChannelAssignment> saved = KS::SceneFile::ReadColorChannels(*archive);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].channel, 5u) << "colours first, ascending";
    EXPECT_EQ(saved[1].channel, 9u);
    EXPECT_EQ(saved[2].channel, 1030u);

    Handle<Scene> loaded = mRoot.Make<Scene>();
    loaded->Deserialize(archive);
    ASSERT_TRUE(loaded->GetColorChannel(5).Valid());
    // The loaded object is a different instance from red, so the two are compared by identifier.
    // Channels 9 and 1030 of the loaded scene can be compared by handle, since both must lead to
    // one loaded object.
    EXPECT_EQ(loaded->GetColorChannel(5)->GetIdentifier(), red->GetIdentifier());
    ASSERT_TRUE(loaded->GetColorChannel(1030).Valid());
    EXPECT_EQ(loaded->GetColorChannel(1030)->GetIdentifier(), hero->GetIdentifier());
    EXPECT_TRUE(loaded->GetColorChannel(9).Equal(loaded->GetColorChannel(1030)));
    EXPECT_FALSE(loaded->GetColorChannel(6).Valid());
}

// The scene is saved with no channels assigned, and the entries are then appended by hand, so the
// pairs below are the only ones in the archive. A bad pair must be dropped alone, without shifting
// the pairing of those after it.
TEST_F(SceneTest, DamagedChannelPairsAreLeftOut)
{
    Handle<GameObject> object = mRoot.AddObject(*mScene);
    Handle<KS::Archive> archive = mScene->Serialize(false);
    // The length is the number of bytes the entry claims to hold: 4 is whole for a channel and 8
    // for an object identifier, so 2 and 4 below make entries that are too short.
    auto addChannel = [&archive](int32_t channel, size_t length) {
        AddInt32Entry(*archive, KS::SceneFile::kChannelTag, -1, channel, length);
    };
    auto addObject = [&archive](uint64_t identifier, size_t length) {
        AddUInt64Entry(*archive, KS::SceneFile::kChannelObjectTag, -1, identifier, length);
    };
    addChannel(5, 2);  // short channel
    addObject(object->GetIdentifier(), 8);
    addChannel(6, 4);
    addObject(object->GetIdentifier(), 4);  // short identifier
    addChannel(7, 4);
    addObject(object->GetIdentifier() + 1, 8);  // names nothing
    addChannel(-8, 4);                          // no such channel
    addObject(object->GetIdentifier(), 8);
    // The one sound pair comes after four damaged ones, so it is found only if reading goes on
    // past them and the channels and objects are still matched up.
    addChannel(8, 4);
    addObject(object->GetIdentifier(), 8);
    addChannel(10, 4);  // unpaired

    Handle<Scene> loaded = mRoot.Make<Scene>();
    loaded->Deserialize(archive);
    for (uint64_t channel : {5u, 6u, 7u, 10u}) {
        EXPECT_FALSE(loaded->GetColorChannel(channel).Valid()) << channel;
    }
    ASSERT_TRUE(loaded->GetColorChannel(8).Valid());
    EXPECT_EQ(loaded->GetColorChannel(8)->GetIdentifier(), object->GetIdentifier());
}

// The door's x is linked to a variable, so moving the door to the new origin means changing the
// variable. If objects were moved before the variables had been read, the shift would be lost or
// worked out from a wrong value.
TEST_F(SceneTest, APositionBoundToASceneVariableIsMovedAfterTheVariablesAreRead)
{
    KS::Project& project = *mRoot.Root().Get<KS::Project>();
    project.mStageWidth = 1000;
    project.mStageHeight = 600;
    project.mOriginLocation = KS::Project::kOriginBottomLeft;
    Handle<Scene> saved = mRoot.Make<Scene>();
    const uint64_t variable = saved->GetSceneVariables()->Create("Door X", 100.0);
    Handle<GameObject> door = mRoot.AddObject(*saved);
    door->GetTransformValue(KS::ObjectInfo::kX).LinkToVariable(variable, Handle<KS::GameObjectReference>());
    Handle<KS::Archive> archive = saved->Serialize(false);

    // Bound values resolve through the current scene, so the file is read into it.
    project.mOriginLocation = KS::Project::kOriginCenter;
    Handle<Scene> loaded = mRoot.MakeCurrentScene();
    ASSERT_TRUE(loaded.Valid());
    loaded->Deserialize(archive);
    // The stage is 1000 wide, so the shift from bottom left to centre is 500 and 100 becomes -400.
    // The variable is looked up by the id it had in the saved scene, which must therefore survive
    // loading.
    EXPECT_EQ(loaded->GetSceneVariables()->Get(variable), -400.0);
}

} // namespace
